/*
 * Passes the error number through unchanged, merely as an unsigned value.
 */
#include "platform/SystemErrorCode.h"

namespace tk6200 {

unsigned SystemErrorCode(int error) {
  return static_cast<unsigned>(error);
}

}  // namespace tk6200
