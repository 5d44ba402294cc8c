#include "platform/CardAccess.h"

#include <cerrno>
#include <cstring>

#include "platform/OpenCardDevice.h"
#include "platform/SystemErrorCode.h"

namespace tk6200 {

int CheckCardAccess(const std::string& path, bool readWrite) {
  OpenResult opened = OpenCardDevice(path, readWrite);
  if (opened.device == nullptr) return opened.error != 0 ? opened.error : ENODEV;
  opened.device->Close();
  return 0;
}

std::string DescribeCardAccessFailure(const std::string& path, int error) {
  std::string text = "Can not open memory card " + path + ": " + std::strerror(error) + " (" +
                     std::to_string(SystemErrorCode(error)) + ").";
  switch (error) {
    case EACCES:
    case EPERM:
      text += " Raw card access needs a program run as administrator.";
      break;
    case ENOENT:
    case ENXIO:
    case ENODEV:
      text += " Check that the card is inserted and the drive is right.";
      break;
    case EROFS:
      text += " The card or image is read-only (write-protect switch, or a read-only file).";
      break;
    case EBUSY:
      text += " Another program is using it; close that program, such as Windows Explorer.";
      break;
    default:
      break;
  }
  return text;
}

}  // namespace tk6200
