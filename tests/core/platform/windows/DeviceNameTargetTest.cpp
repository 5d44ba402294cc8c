// Windows' reserved device names name a device in every folder: a copy or a saved list
// written "to NUL" must be refused before any temporary file appears beside it.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "platform/AtomicFileWriter.h"
#include "support/TempDir.h"

namespace tk6200 {
namespace {

TEST(AtomicFileWriterOnWindows, DeviceNamesAreNoTargetsButLookalikesAre) {
  test::TempDir dir;
  struct Case {
    std::string name;
    int error;
  };
  const Case cases[] = {
      {"NUL", EINVAL},  {"nul.txt", EINVAL},  {"CON", EINVAL},    {"aux.LST", EINVAL},
      {"COM1", EINVAL}, {"lpt9.log", EINVAL}, {"CONSOLE.txt", 0}, {"COM0.txt", 0},
      {"NULL", 0},      {"PRN1", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AtomicFileWriter writer(dir.File(c.name));
    EXPECT_EQ(writer.Open(), c.error);
    if (c.error == 0) {
      EXPECT_EQ(writer.Write("x"), 0);
      EXPECT_EQ(writer.Commit(AtomicFileWriter::Existing::kKeep), 0);
    }
  }
  // Only the lookalikes were written, and no temporary file was left.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 4);
}

}  // namespace
}  // namespace tk6200
