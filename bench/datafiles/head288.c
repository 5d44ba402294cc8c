/* Baseline of the list benchmark: the least any lister must do, reading the first 288
   bytes of every entry of a folder with open, read and close. */
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  DIR* dir = opendir(argv[1]);
  if (!dir) return 1;
  int dfd = dirfd(dir);
  char buffer[288];
  long total = 0;
  struct dirent* entry;
  while ((entry = readdir(dir)) != NULL) {
    if (entry->d_type != DT_REG) continue;
    int fd = openat(dfd, entry->d_name, O_RDONLY);
    if (fd < 0) continue;
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n > 0) total += n;
    close(fd);
  }
  closedir(dir);
  printf("%ld\n", total);
  return 0;
}
