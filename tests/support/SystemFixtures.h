#pragma once

// Fixtures not every system makes. Windows (and Wine) makes no FIFOs or symbolic links for
// an ordinary user, and its files and folders carry no permission bits but read-only: the
// tests that need them leave those cases out there, or skip from that point on. Its null
// device is NUL, its paths are joined with backslashes.

#include <gtest/gtest.h>

namespace tk6200::test {

#ifdef _WIN32
inline constexpr bool kWindows = true;
inline constexpr char kPathSeparator = '\\';
inline constexpr const char* kNullDevice = "NUL";
inline constexpr bool kFifosAndLinksAvailable = false;
inline constexpr bool kPermissionBitsAvailable = false;
#else
inline constexpr bool kWindows = false;
inline constexpr char kPathSeparator = '/';
inline constexpr const char* kNullDevice = "/dev/null";
inline constexpr bool kFifosAndLinksAvailable = true;
inline constexpr bool kPermissionBitsAvailable = true;
#endif

}  // namespace tk6200::test

#define SKIP_WITHOUT_FIFOS_AND_LINKS()          \
  if (!::tk6200::test::kFifosAndLinksAvailable) \
  GTEST_SKIP() << "no FIFOs or symbolic links on this system"

#define SKIP_WITHOUT_PERMISSION_BITS()           \
  if (!::tk6200::test::kPermissionBitsAvailable) \
  GTEST_SKIP() << "no permission bits but read-only on this system"
