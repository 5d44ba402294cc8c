/*
 * Tests the list of a folder's recordings: reading, sorting, selecting, exporting and changing
 * metadata. The fixture writes three recordings and one text file into a temporary folder, and
 * Read fills the rows that every later step works on. Row numbers mean positions in the order
 * shown at that moment, so a test that sorts first must pick its rows by the new order. Results
 * come back through the cells, the exported files, and the boxes and status lines that the
 * scripted person collects.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/datafiles/RecordingFixture.h"
#include "datafiles/Guano.h"
#include "support/ScriptedInteraction.h"
#include "support/TempDir.h"
#include "ui/FileManagementLogic.h"

namespace tk6200::test {
namespace {

using Names = std::vector<std::string>;
namespace fs = std::filesystem;

// The scripted person, who also reads the status line.
class StatusReader : public ScriptedInteraction {
 public:
  // Boxes are logged by the base class and status lines here, so a test can demand one and rule
  // out the other.
  std::vector<std::string> statuses;
  void ShowStatus(const std::string& line) override { statuses.push_back(line); }
};

class FileManagementLogicTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Name order a, B, C; date order B, a, C; recorder names in another order again.
    Write("C.WAV", "100316080000", "rec-a");
    // The upper-case recorder name separates the two ways of comparing: by bytes REC-C would come
    // before rec-a, without letter case it comes last.
    Write("a.wav", "100315123456", "REC-C");
    Write("B.WAV", "090101000000", "rec-b");
    // Must not appear in the list: the tests expect exactly three rows.
    WriteText(dir_.File("notes.txt"), "not a recording");
    logic_.Read();
  }
  // Sets only the fields that the sorting tests tell apart; the rest keep their defaults, so the
  // firmware is equal in all three.
  void Write(const std::string& name, const std::string& date, const std::string& recorder) {
    BlockFields fields;
    fields.date = date;
    fields.recorderName = recorder;
    WriteBytes(dir_.File(name), MakeRecording(fields));
  }
  // Column 0 holds the file name, so this gives the current order of the rows.
  Names ShownNames() const {
    Names names;
    for (size_t row = 0; row < logic_.RowCount(); ++row) names.push_back(logic_.Cells(row)[0]);
    return names;
  }
  // The file names of an exported table's rows.
  Names ExportedNames(const std::string& path) const {
    Names names;
    const std::string text = ReadText(path);
    size_t at = text.find("\r\n") + 2;  // after the heading row
    // Takes one row per turn: the name is the text up to the first tab, and the next row starts 2
    // characters after the end found, past the CRLF. Each row must therefore end in CRLF, the last
    // one too.
    while (at < text.size()) {
      const size_t end = text.find("\r\n", at);
      names.push_back(text.substr(at, text.find('\t', at) - at));
      at = end + 2;
    }
    return names;
  }

  TempDir dir_;
  StatusReader person_;
  // Has to stay below dir_ and person_: members are built in the order of declaration, and this
  // one is built from both.
  ui::FileManagementLogic logic_{dir_.Path().string(), person_};
};

TEST_F(FileManagementLogicTest, ListsTheFoldersRecordingsInNameOrder) {
  EXPECT_EQ(logic_.Title(), "File management - " + logic_.Folder());
  EXPECT_EQ(ShownNames(), (Names{"a.wav", "B.WAV", "C.WAV"}));
  EXPECT_EQ(logic_.Cells(1).size(), kListColumns.size());
  EXPECT_EQ(logic_.Cells(1)[kListPathColumn], dir_.File("B.WAV"));
  EXPECT_EQ(logic_.SortColumn(), 0);
  EXPECT_TRUE(logic_.SortAscending());
  EXPECT_FALSE(logic_.SelectionButtonsEnabled());
  // With nothing selected, the pane has no recording and its path is empty.
  EXPECT_EQ(logic_.PaneRecording(), "");
}

TEST_F(FileManagementLogicTest, SortsByAColumnEitherWay) {
  struct Case {
    int column;
    bool ascending;
    Names order;
  };
  // The cases run on the same list one after another, so each also shows that the order left by
  // the case before has no influence.
  const Case cases[] = {
      {0, false, {"C.WAV", "B.WAV", "a.wav"}},
      {1, true, {"B.WAV", "a.wav", "C.WAV"}},
      {1, false, {"C.WAV", "a.wav", "B.WAV"}},
      {4, true, {"C.WAV", "B.WAV", "a.wav"}},  // letter case ignored
      {0, true, {"a.wav", "B.WAV", "C.WAV"}},
  };
  for (const Case& c : cases) {
    logic_.SortBy(c.column, c.ascending);
    EXPECT_EQ(ShownNames(), c.order) << "column " << c.column << (c.ascending ? " up" : " down");
    EXPECT_EQ(logic_.SortColumn(), c.column);
    EXPECT_EQ(logic_.SortAscending(), c.ascending);
  }
}

TEST_F(FileManagementLogicTest, HeadingClicksTurnTheOrderRoundOrKeepIt) {
  struct Click {
    int column;
    bool ascending;  // afterwards
  };
  // From column 0 ascending, a click on the current column turns the direction round, and a click
  // on another column keeps it: 0 down, 0 up, 0 down, then 1 still down, 1 up, and 4 still up.
  const Click clicks[] = {{0, false}, {0, true}, {0, false}, {1, false}, {1, true}, {4, true}};
  for (const Click& click : clicks) {
    logic_.ClickHeading(click.column);
    EXPECT_EQ(logic_.SortColumn(), click.column);
    EXPECT_EQ(logic_.SortAscending(), click.ascending) << "column " << click.column;
  }
  EXPECT_EQ(ShownNames(), (Names{"C.WAV", "B.WAV", "a.wav"}));
}

TEST_F(FileManagementLogicTest, EqualKeysKeepTheirNameOrderEitherWay) {
  // Every recording has the same firmware: the name order decides, both ways round.
  logic_.SortBy(5, false);
  EXPECT_EQ(ShownNames(), (Names{"a.wav", "B.WAV", "C.WAV"}));
  logic_.SortBy(5, true);
  EXPECT_EQ(ShownNames(), (Names{"a.wav", "B.WAV", "C.WAV"}));
}

TEST_F(FileManagementLogicTest, TheSelectionStaysWithItsFilesAndIsShownInListOrder) {
  logic_.SelectionChanged({2, 0}, size_t{2});  // C and a, C clicked last
  EXPECT_TRUE(logic_.SelectionButtonsEnabled());
  EXPECT_EQ(logic_.PaneRecording(), dir_.File("C.WAV"));
  EXPECT_EQ(logic_.SelectedPaths(), (Names{dir_.File("a.wav"), dir_.File("C.WAV")}));
  logic_.SortBy(0, false);
  // The same two files, now in rows 0 and 2 of the order C, B, a: the selection follows the files
  // and not the row numbers.
  EXPECT_EQ(logic_.SelectedPaths(), (Names{dir_.File("C.WAV"), dir_.File("a.wav")}));

  // The row clicked last is not selected (ctrl-click took it out): the first selected one.
  logic_.SelectionChanged({2}, size_t{1});
  // Row 2 is a.wav since the list was turned round.
  EXPECT_EQ(logic_.PaneRecording(), dir_.File("a.wav"));
  logic_.SelectionChanged({}, size_t{1});
  EXPECT_FALSE(logic_.SelectionButtonsEnabled());
  EXPECT_EQ(logic_.PaneRecording(), "");
  // The box comes from SelectedPaths: emptying the selection shows nothing, and only asking for
  // the paths brings the message.
  EXPECT_TRUE(person_.shown.empty());
  EXPECT_TRUE(logic_.SelectedPaths().empty());
  EXPECT_EQ(person_.Texts(), Names{kNoFilesSelectedMessage});
}

TEST_F(FileManagementLogicTest, ExportWritesTheSelectedRowsOrAllInTheShownOrder) {
  const std::string all = dir_.File("all.txt");
  const std::string some = dir_.File("some.txt");
  logic_.SortBy(1, true);
  person_.files.push_back(all);
  logic_.Export();
  // Without a selection the whole table is written, in date order as shown.
  EXPECT_EQ(ExportedNames(all), (Names{"B.WAV", "a.wav", "C.WAV"}));
  EXPECT_EQ(person_.fileRequests.at(0).title, "");
  EXPECT_TRUE(person_.fileRequests.at(0).save);
  EXPECT_EQ(person_.fileRequests.at(0).options, unsigned(kHideReadOnly | kOverwritePrompt));

  // In date order row 2 is C.WAV and row 0 is B.WAV. They are given in reverse to show that the
  // export follows the list and not the order of selecting.
  logic_.SelectionChanged({2, 0}, std::nullopt);
  person_.files.push_back(some);
  logic_.Export();
  EXPECT_EQ(ExportedNames(some), (Names{"B.WAV", "C.WAV"}));
  // A partial export tells its extent in the dialog title and again on the status line; a full one
  // has an empty title.
  EXPECT_EQ(person_.fileRequests.at(1).title, "Export the 2 selected of 3 recordings");
  EXPECT_EQ(person_.statuses, (Names{"List exported to " + all,
                                     "Export the 2 selected of 3 recordings: written to " + some}));
  EXPECT_TRUE(person_.shown.empty());
}

TEST_F(FileManagementLogicTest, ExportThatWritesNothing) {
  struct Case {
    std::optional<std::string> file;
    Names messages;
  };
  const Case cases[] = {
      {std::nullopt, {}},             // cancelled
      {std::string("list.xls"), {}},  // nothing to write
      {std::string("list.dat"), {"Unknown file type dat"}},
  };
  for (const Case& c : cases) {
    // A new person and logic for each case, so that messages from one do not count in the next.
    StatusReader person;
    ui::FileManagementLogic logic(dir_.Path().string(), person);
    logic.Read();
    // A cancel is passed on as no value; a name is placed in the temporary folder, where the check
    // below looks for it.
    person.files.push_back(c.file ? std::optional<std::string>(dir_.File(*c.file)) : std::nullopt);
    logic.Export();
    EXPECT_EQ(person.Texts(), c.messages);
    EXPECT_TRUE(person.statuses.empty());
    if (c.file) {
      EXPECT_FALSE(fs::exists(dir_.File(*c.file))) << *c.file;
    }
  }
}

TEST_F(FileManagementLogicTest, MetadataCountsTheChangedFilesAndNamesTheFailures) {
  // Never created, so one of the two changes must fail while the other still goes through.
  const std::string missing = dir_.File("gone.WAV");
  logic_.ChangeMetadata({dir_.File("a.wav"), missing},
                        ui::MetadataChanges{{{"NABat|Site Name", "Pond 4"}}, {}});
  EXPECT_EQ(person_.statuses, Names{"Metadata changed in 1 of 2 files"});
  ASSERT_EQ(person_.Texts().size(), 1u);
  // A partial failure is told twice: the count goes to the status line and also into the box.
  EXPECT_NE(person_.Texts()[0].find("Metadata changed in 1 of 2 files"), std::string::npos);
  // Read back from the file, to show that the failure of the other one did not undo or prevent
  // this change.
  const std::optional<GuanoFields> fields = ReadGuanoFields(dir_.File("a.wav"));
  ASSERT_TRUE(fields.has_value());
  EXPECT_NE(std::find(fields->begin(), fields->end(), GuanoField{"NABat|Site Name", "Pond 4"}),
            fields->end());
}

}  // namespace
}  // namespace tk6200::test
