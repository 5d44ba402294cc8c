#include "card/operations/InputFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "platform/FileErrorText.h"
#include "playlist/PlayListFile.h"
#include "profiles/ProfileFiles.h"

namespace tk6200 {

int InputFile::Open(const std::string& path) {
  // The reader opens without blocking and takes only regular files.
  if (int error = reader_.Open(path); error != 0) return error;
  struct stat st {};
  if (::fstat(reader_.Fd(), &st) != 0) return errno;
  // FAT sizes are 32-bit.
  if (reader_.Size() > 0xFFFFFFFFull) return EFBIG;
  size_ = static_cast<uint32_t>(reader_.Size());
  modified_ = st.st_mtime;
  return 0;
}

int InputFile::Read(uint64_t offset, void* buffer, size_t length) const {
  auto* out = static_cast<char*>(buffer);
  size_t done = 0;
  while (done < length) {
    ssize_t n = ::pread(reader_.Fd(), out + done, length - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return EIO;
    done += static_cast<size_t>(n);
  }
  return 0;
}

long InputFile::ReadSome(uint64_t offset, void* buffer, size_t length) const {
  auto* out = static_cast<char*>(buffer);
  size_t done = 0;
  while (done < length) {
    ssize_t n = ::pread(reader_.Fd(), out + done, length - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return static_cast<long>(done);
}

int CheckInputFile(const std::string& path) {
  InputFile file;
  return file.Open(path);
}

namespace {

// Larger than any profile collection or play list: enough to tell that a file is none.
constexpr uint32_t kMostInputBytes = 8192;

// The whole file when it is a readable regular file of at most kMostInputBytes; else the
// reason it is not read.
std::string ReadSmallInput(const std::string& path, std::vector<uint8_t>& bytes) {
  InputFile file;
  if (int error = file.Open(path); error != 0)
    return "Unable to read file '" + path + "'! " + FileErrorText(error) + ".";
  // A larger file is none of ours: its size alone (unread bytes) makes the decoders say so.
  bytes.resize(std::min(file.Size(), kMostInputBytes + 1));
  if (bytes.size() > kMostInputBytes) return {};
  if (int error = file.Read(0, bytes.data(), bytes.size()); error != 0)
    return "Unable to read file '" + path + "'! " + FileErrorText(error) + ".";
  return {};
}

}  // namespace

std::string CheckProfileCollectionInput(const std::string& path) {
  std::vector<uint8_t> bytes;
  if (std::string message = ReadSmallInput(path, bytes); !message.empty()) return message;
  if (IsWellFormedCollection(bytes)) return {};
  return "'" + path +
         "' is no profile collection (one to ten profiles of 32 bytes each): nothing was "
         "written to the card. Choose a collection made with Edit file or New file.";
}

std::string CheckPlayListInput(const std::string& path) {
  std::vector<uint8_t> bytes;
  if (std::string message = ReadSmallInput(path, bytes); !message.empty()) return message;
  std::vector<std::string> names;
  if (DecodePlayList(bytes, names)) return {};
  return "'" + path +
         "' is no play list (entries of 16 bytes, at most 250): nothing was written to the "
         "card. Choose a list made with Edit list or New list.";
}

}  // namespace tk6200
