/*
 * Follows a recording's information from its header through FileInfoLogic to the screen texts and
 * the saved text file. Each test writes a made-up recording, or leaves the file out, and calls
 * Load; the tests of saving then pass Save a function that gives the text for each field. Load
 * reports its failures in a box, while Save first asks for a target and then reports success on
 * the status line or failure in a box. The scripted person records all of these.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/datafiles/RecordingFixture.h"
#include "support/ScriptedInteraction.h"
#include "support/TempDir.h"
#include "ui/FileInfoLogic.h"

namespace tk6200::test {
namespace {

using ui::InfoField;

// The script that also keeps the status lines.
struct StatusInteraction : ScriptedInteraction {
  // Kept apart from the boxes in shown, so a test can tell on which of the two ways a message
  // came.
  std::vector<std::string> status;
  void ShowStatus(const std::string& line) override { status.push_back(line); }
};

TEST(FileInfoLogicTest, EachFieldShowsItsTextOfTheRecording) {
  TempDir dir;
  const std::string path = dir.File("REC001.WAV");
  BlockFields f;
  f.recorderName = "R0042.WAV";
  // Two digits each for year, month, day, hour, minute and second: 100315123456 is shown as
  // 2010-03-15 12:34:56.
  f.date = "100315123456";
  f.gpsTime = "01:02:03";
  f.latitude = "N 47 22.000";
  f.longitude = "E 008 41.000";
  WriteBytes(path, MakeRecording(f));
  ScriptedInteraction person;
  ui::FileInfoLogic logic(path, person);
  ASSERT_TRUE(logic.Load());
  EXPECT_TRUE(person.shown.empty());
  const std::vector<std::pair<InfoField, std::string>> expected{
      {InfoField::kPath, path},
      {InfoField::kRecorderFileName, "R0042.WAV"},
      {InfoField::kRecordingDate, "2010-03-15 12:34:56"},
      {InfoField::kGpsTime, "01:02:03"},
      {InfoField::kGpsLatitude, "N 47 22.000"},
      {InfoField::kGpsLongitude, "E 008 41.000"},
      {InfoField::kFirmware, kTk6200Id}};
  // Fails when a field is added to kInfoFields without a row here, which the loop below would not
  // notice.
  ASSERT_EQ(expected.size(), ui::kInfoFields.size());
  for (const auto& [field, text] : expected) {
    SCOPED_TRACE(text);
    EXPECT_EQ(logic.Text(field), text);
  }
}

TEST(FileInfoLogicTest, AFileThatIsNoRecordingIsRefusedInABox) {
  TempDir dir;
  struct Case {
    const char* name;
    std::string path;
    std::string message;
  };
  const std::string foreign = dir.File("TK310.WAV");
  // Only the firmware differs from the default recording, so the refusal rests on that field.
  BlockFields f;
  f.firmware = kTk310Id;
  WriteBytes(foreign, MakeRecording(f));
  const std::string missing = dir.File("missing.WAV");
  for (const Case& c : {Case{"foreign", foreign,
                             "File '" + foreign + "' has NOT the format of a TK6200 data file!"},
                        Case{"missing", missing, "Unable to read file '" + missing + "'!"}}) {
    SCOPED_TRACE(c.name);
    ScriptedInteraction person;
    ui::FileInfoLogic logic(c.path, person);
    EXPECT_FALSE(logic.Load());
    EXPECT_EQ(person.Texts(), std::vector<std::string>{c.message});
    EXPECT_EQ(person.shown.at(0).buttons, MsgButtons::kOk);
  }
}

TEST(FileInfoLogicTest, SaveWritesWhatTheFieldsShowInTheLinesOrder) {
  TempDir dir;
  const std::string path = dir.File("REC001.WAV");
  WriteBytes(path, MakeRecording(BlockFields{}));
  const std::string target = dir.File("info.txt");
  StatusInteraction person;
  person.files = {target};
  ui::FileInfoLogic logic(path, person);
  ASSERT_TRUE(logic.Load());
  // Each field tells its own name: the lines show which field went where.
  logic.Save([](InfoField field) { return "field" + std::to_string(static_cast<int>(field)); });
  // The target must be asked for exactly once, and as a save request.
  ASSERT_EQ(person.fileRequests.size(), 1u);
  const FileDialogRequest& request = person.fileRequests[0];
  EXPECT_TRUE(request.save);
  // The suggested name is the recording's own with the extension replaced: REC001.WAV gives
  // REC001.txt.
  EXPECT_EQ(request.initialName, "REC001.txt");
  EXPECT_EQ(request.defaultExtension, "txt");
  EXPECT_EQ(request.options, unsigned(kHideReadOnly | kOverwritePrompt));
  // The field numbers rise from 0 to 6 down the lines, so two swapped fields would show. The text
  // starts with an empty line, ends with another, and uses CRLF throughout.
  EXPECT_EQ(ReadText(target),
            "\r\nFile name:          field0\r\n"
            "TK6200 File name:   field1\r\n"
            "TK6200 Date:        field2\r\n"
            "GPS Time:           field3\r\n"
            "GPS Latitude:       field4\r\n"
            "GPS Longitude:      field5\r\n"
            "Firmware:           field6\r\n"
            "\r\n");
  EXPECT_TRUE(person.shown.empty());
  EXPECT_EQ(person.status, std::vector<std::string>{"Information saved to " + target});
}

TEST(FileInfoLogicTest, SaveFailureAndCancel) {
  TempDir dir;
  const std::string path = dir.File("REC001.WAV");
  WriteBytes(path, MakeRecording(BlockFields{}));
  const std::string bad = dir.File("no-folder/info.txt");
  StatusInteraction person;
  // The answers are used in order: the first save gets a path in a folder that was not made, the
  // second a cancel.
  person.files = {bad, std::nullopt};
  ui::FileInfoLogic logic(path, person);
  ASSERT_TRUE(logic.Load());
  logic.Save(logic.Texts());
  EXPECT_EQ(person.Texts(), std::vector<std::string>{"Unable to create file '" + bad + "'!"});
  logic.Save(logic.Texts());  // cancelled: nothing written, nothing said
  // Both saves asked for a file, yet there is still just the one box from the first.
  EXPECT_EQ(person.fileRequests.size(), 2u);
  EXPECT_EQ(person.shown.size(), 1u);
  EXPECT_TRUE(person.status.empty());
}

}  // namespace
}  // namespace tk6200::test
