/*
 * Tests access to a card by really opening it in the wanted mode and closing it at once, and words
 * an errno value as advice for the user. The description looks at the path again, because a
 * permission error needs different advice for an image file than for a device.
 */
#include "platform/CardAccess.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tk6200 {

int CheckCardAccess(const std::string& path, bool readWrite) {
  int fd = ::open(path.c_str(), (readWrite ? O_RDWR : O_RDONLY) | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno;
  ::close(fd);
  return 0;
}

std::string DescribeCardAccessFailure(const std::string& path, int error) {
  std::string text = "Can not open memory card " + path + ": " + std::strerror(error) + ".";
  struct stat st {};
  const bool imageFile = ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
  switch (error) {
    case EACCES:
    case EPERM:
      if (imageFile) {
        // The read test tells which right is missing: a file with mode 0444 opened read-write by
        // an ordinary user fails with EACCES but passes R_OK, so the text says "write".
        text += " The image file's permissions do not let you " +
                std::string(::access(path.c_str(), R_OK) == 0 ? "write" : "read") +
                " it: change them (chmod u+rw " + path + ") or ask its owner.";
        break;
      }
      text +=
          " Raw card access needs root, or membership of the group that owns the device "
          "(usually 'disk': sudo usermod -aG disk $USER, then log in again).";
      break;
    case ENOENT:
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM:
      text += " Check that the card is inserted and the path is right.";
      break;
    case EROFS:
      text += " The card or image is read-only (write-protect switch, or a read-only file).";
      break;
    case EBUSY:
      text += " Another program is using it; close that program or unmount the card.";
      break;
    case EAGAIN:
      text += " Another run of this program is using it; wait until it has finished.";
      break;
    default:
      break;
  }
  return text;
}

}  // namespace tk6200
