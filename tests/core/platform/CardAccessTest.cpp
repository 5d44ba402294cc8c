/*
 * Checks the two halves of reporting a card that can not be opened: the access check returns a
 * plain errno value, 0 for success, and the description turns such a value into text for the user.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "PlatformTestSupport.h"
#include "platform/CardAccess.h"

namespace tk6200 {
namespace {

TEST(CardAccessTest, MissingCardIsReportedByItsOwnError) {
  test::TempDir dir;
  EXPECT_EQ(CheckCardAccess(dir.File("none.img"), false), ENOENT);
  std::string image = dir.File("card.img");
  test::WriteText(image, "x");
  EXPECT_EQ(CheckCardAccess(image, true), 0);
}

TEST(CardAccessTest, DescriptionNamesThePathTheErrorAndTheWayOut) {
  struct Case {
    int error;
    const char* advice;
  };
  for (const Case& c : std::vector<Case>{{EACCES, "'disk'"},
                                         {EPERM, "root"},
                                         {ENOENT, "card is inserted"},
                                         {ENOMEDIUM, "card is inserted"},
                                         {EROFS, "write-protect"},
                                         {EBUSY, "unmount"},
                                         {EIO, ""}}) {
    SCOPED_TRACE(c.error);
    std::string text = DescribeCardAccessFailure("/dev/sdz1", c.error);
    // Searching backwards from position 0 can match only at the start, so this tests the prefix.
    EXPECT_EQ(text.rfind("Can not open memory card /dev/sdz1: ", 0), 0u) << text;
    EXPECT_NE(text.find(std::strerror(c.error)), std::string::npos) << text;
    // EIO has no advice of its own: its empty text is found in any string, and the other checks
    // carry that case.
    EXPECT_NE(text.find(c.advice), std::string::npos) << text;
    EXPECT_EQ(text.find("FAT32"), std::string::npos) << text;
  }
}

}  // namespace
}  // namespace tk6200
