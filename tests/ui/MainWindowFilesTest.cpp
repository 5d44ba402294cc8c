#include <gtest/gtest.h>

#include <string>

#include "support/ScriptedInteraction.h"
#include "ui/app/MainWindowFiles.h"

namespace tk6200::test {
namespace {

// What the open dialogs of "Edit file", "Edit list" and "Info" ask for: an editor may
// name a file that is not there yet (it starts empty), Info only an existing recording.
TEST(MainWindowFilesTest, EachButtonAsksForItsKindOfFile) {
  struct Case {
    const char* name;
    std::optional<std::string> (*choose)(UserInteraction&);
    const char* extension;
    const char* firstPattern;
    unsigned options;
  };
  for (const Case& c : {
           Case{"Edit file", ui::ChooseCollectionToEdit, "kvprof", "*.kvprof",
                kHideReadOnly | kCreatePrompt},
           Case{"Edit list", ui::ChoosePlayListToEdit, "LST", "*.LST",
                kHideReadOnly | kCreatePrompt},
           Case{"Info", ui::ChooseRecordingForInfo, "WAV", "*.WAV", kFileMustExist},
       }) {
    SCOPED_TRACE(c.name);
    ScriptedInteraction ui;
    ui.files = {std::string("/cards/chosen"), std::nullopt};
    EXPECT_EQ(c.choose(ui), std::optional<std::string>("/cards/chosen"));
    EXPECT_EQ(c.choose(ui), std::nullopt);  // cancelled
    ASSERT_EQ(ui.fileRequests.size(), 2u);
    const FileDialogRequest& request = ui.fileRequests[0];
    EXPECT_FALSE(request.save);
    EXPECT_EQ(request.defaultExtension, c.extension);
    ASSERT_FALSE(request.filters.empty());
    EXPECT_EQ(request.filters[0].second, c.firstPattern);
    EXPECT_EQ(request.options, c.options);
  }
}

}  // namespace
}  // namespace tk6200::test
