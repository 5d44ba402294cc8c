#include "platform/OpenCardDevice.h"

#include <sys/stat.h>

#include <cerrno>

#include "platform/CardTargetPolicy.h"
#include "platform/LinuxBlockDevice.h"

namespace tk6200 {

OpenResult OpenCardDevice(const std::string& path, bool readWrite) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return OpenResult{nullptr, errno};
  if (S_ISREG(st.st_mode)) return OpenImageDevice(path, readWrite);
  if (S_ISBLK(st.st_mode)) {
    // Raw writes go to cards only, whoever asks: never to a fixed or system disk.
    if (readWrite && RefuseBlockDevice(path, st.st_rdev)) return OpenResult{nullptr, EPERM};
    return OpenLinuxBlockDevice(path, readWrite);
  }
  return OpenResult{nullptr, ENODEV};
}

}  // namespace tk6200
