/*
 * Turns an errno value into one line for the user, the cause and then advice, joined by a
 * semicolon.
 */
#include "platform/FileErrorText.h"

#include <cerrno>
#include <cstring>

namespace tk6200 {
namespace {

const char* Advice(int error) {
  switch (error) {
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
    case EFBIG:
      return "free space on that disk (or choose another folder) and try again";
    case EACCES:
    case EPERM:
      return "choose a folder you may write to, or change its permissions";
    case EROFS:
      return "the disk is read only; choose another folder";
    case EEXIST:
      return "nothing was overwritten; choose another folder or name";
    case ENOENT:
    case ENOTDIR:
      return "check the path";
    case EISDIR:
    case EINVAL:
      return "name a regular file";
    case EIO:
      return "the disk or card may be failing; check it and try again";
    // Unlisted values still get a string, so the caller can append the result without a null
    // check.
    default:
      return "try again";
  }
}

}  // namespace

std::string FileErrorText(int error) {
  // The system's text for EINVAL speaks of an invalid argument, which tells a user nothing about
  // the path; EISDIR shares the advice but keeps its system text.
  if (error == EINVAL) return std::string("not a regular file; ") + Advice(error);
  return std::string(std::strerror(error)) + "; " + Advice(error);
}

}  // namespace tk6200
