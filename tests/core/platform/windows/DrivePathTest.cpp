// What the Windows platform layer takes for a whole drive: a wrong answer would send raw
// writes to a drive where a file was meant, or open a file where a card was meant.
#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <string>

#include "platform/CardTargetPolicy.h"
#include "platform/SystemErrorCode.h"
#include "platform/windows/DrivePath.h"
#include "platform/windows/SystemError.h"

namespace tk6200 {
namespace {

TEST(DrivePath, WholeDrivesByEverySpellingAndNothingElse) {
  struct Case {
    const char* path;
    std::optional<char> letter;
  };
  const Case cases[] = {
      {"E:", 'E'},
      {"e:", 'E'},
      {"E:\\", 'E'},
      {"E:/", 'E'},
      {"\\\\.\\E:", 'E'},
      {"//./f:", 'F'},
      {"E:\\card.img", {}},
      {"E:card.img", {}},
      {"card.img", {}},
      {"", {}},
      {"E", {}},
      {"1:", {}},
      {"\\\\.\\E:\\x", {}},
      {"\\\\?\\E:", {}},
      {"EE:", {}},
      {"E:\\\\", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(DriveLetterOf(c.path), c.letter) << c.path;
  EXPECT_EQ(VolumeDevicePath('E'), L"\\\\.\\E:");
  EXPECT_EQ(DriveRoot('E'), L"E:\\");
}

TEST(DrivePath, TheSystemDriveIsNeverACardTarget) {
  // C: holds Windows under Wine and on every ordinary installation.
  auto refusal = RefuseCardTarget("C:");
  ASSERT_TRUE(refusal.has_value());
  EXPECT_NE(refusal->find("C:"), std::string::npos);
}

TEST(SystemError, TheLogShowsTheWin32CodeBehindAnErrno) {
  EXPECT_EQ(ErrnoFromSystemError(5), EACCES);
  EXPECT_EQ(SystemErrorCode(EACCES), 5u);
  EXPECT_EQ(ErrnoFromSystemError(32), EBUSY);  // sharing violation
  EXPECT_EQ(SystemErrorCode(EBUSY), 32u);
  EXPECT_EQ(ErrnoFromSystemError(21), ENXIO);  // not ready: no medium
  EXPECT_EQ(SystemErrorCode(ENXIO), 21u);
  // Without a code behind it an errno shows as the first code that stands for it.
  EXPECT_EQ(ErrnoFromSystemError(19), EROFS);  // write protected
  EXPECT_EQ(SystemErrorCode(EACCES), 5u);
}

}  // namespace
}  // namespace tk6200
