/*
 * Checks the editable play list and the rules for its buttons, from adding names to saving and
 * reopening. Add, OpenPlayList and SaveFile answer with a text that is empty on success, the moves
 * with the line's new index or nothing, and Remove with a bool. Add strips the folder and converts
 * the name to Windows-1252, so Lines holds the recorder's bytes and not the typed text. The file
 * tests give the list its path through SetFileName or OpenPlayList before they save.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "playlist/PlayList.h"
#include "support/TempDir.h"

namespace tk6200 {
namespace {

using Lines = std::vector<std::string>;

// Adds each name with a folder in front, so the lists built here rely on Add to strip it. A
// refused name is reported but does not stop the test.
PlayList ListOf(const Lines& names) {
  PlayList list;
  for (const std::string& name : names) EXPECT_EQ(list.Add("/music/" + name), "") << name;
  return list;
}

TEST(PlayListButtonsTest, MovesOnlyWherePossibleAndAddsBelow250) {
  struct Case {
    std::size_t lines;
    std::optional<std::size_t> selected;
    PlayListButtonStates expected;  // add, remove, moveUp, moveDown
  };
  // A selection past the end, as in {3, 3}, counts as none. Adding depends on the line count
  // alone: 249 lines still take one more, 250 do not, whatever is selected.
  const Case cases[] = {
      {0, std::nullopt, {true, false, false, false}},
      {1, 0, {true, true, false, false}},
      {3, 0, {true, true, false, true}},
      {3, 1, {true, true, true, true}},
      {3, 2, {true, true, true, false}},
      {3, std::nullopt, {true, false, false, false}},
      {3, 3, {true, false, false, false}},
      {249, 248, {true, true, true, false}},
      {250, 0, {false, true, false, true}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PlayListButtons(c.lines, c.selected), c.expected)
        << c.lines << " lines, selected " << (c.selected ? int(*c.selected) : -1);
}

TEST(BareFileNameTest, StripsTheFolder) {
  EXPECT_EQ(BareFileName("/home/user/rec/A.WAV"), "A.WAV");
  EXPECT_EQ(BareFileName("A.WAV"), "A.WAV");
  // A path ending in a slash leaves an empty name, which Add refuses as naming no file.
  EXPECT_EQ(BareFileName("rec/"), "");
  EXPECT_EQ(BareFileName("./B.WAV"), "B.WAV");
}

TEST(PlayListTest, AddTakesTheBareNameAndRefusesNamesThatDoNotFit) {
  PlayList list;
  EXPECT_EQ(list.Add("/data/FIFTEEN_CHARS.W"), "");  // 15 characters and the zero fill 16
  // This name has 16 characters. Add is stricter than WritePlayListFile, which takes a 16-byte
  // name read from a file and writes it back.
  EXPECT_EQ(list.Add("/data/SIXTEEN_CHARS.WA"),
            "File name 'SIXTEEN_CHARS.WA' is too long for a play list (at most 15 characters)!");
  EXPECT_EQ(list.Add("/data/"), "'/data/' does not name a file!");
  EXPECT_EQ(list.Lines(), Lines{"FIFTEEN_CHARS.W"});
}

// No more lines than a play list file may hold when it is read back.
TEST(PlayListTest, HoldsAt250LinesUntilOneIsDeleted) {
  PlayList list;
  for (int i = 0; i < 250; ++i) ASSERT_EQ(list.Add(std::to_string(i) + ".WAV"), "");
  EXPECT_FALSE(list.CanAdd());
  // The limit is reported as a message and the list stays at 250; CanAdd tells the same
  // beforehand.
  EXPECT_EQ(list.Add("MORE.WAV"), "A play list holds at most 250 files!");
  EXPECT_EQ(list.Count(), 250u);
  ASSERT_TRUE(list.Remove(0));
  EXPECT_TRUE(list.CanAdd());
  EXPECT_EQ(list.Add("MORE.WAV"), "");
  EXPECT_EQ(list.Lines().back(), "MORE.WAV");
}

// Names are stored as the recorder reads them: one Windows-1252 byte per character.
TEST(PlayListTest, NamesAreStoredInTheRecordersCodePage) {
  PlayList list;
  EXPECT_EQ(list.Add("/data/Grüße_übr_Ä.WAV"), "");  // 19 bytes of UTF-8, 15 characters
  // The literal is split because a hex escape takes in every hex digit that follows: "\xDFe" would
  // be read as one escape, and so would "\xFCb".
  EXPECT_EQ(list.Lines(), Lines{"Gr\xFC\xDF"
                                "e_\xFC"
                                "br_\xC4.WAV"});
  EXPECT_EQ(PlayListDisplayName(list.Lines()[0]), "Grüße_übr_Ä.WAV");
  // FindText is given the name as shown on screen, although the line holds other bytes.
  EXPECT_EQ(list.FindText("Grüße_übr_Ä.WAV"), 0u);

  // The message names the first character without a Windows-1252 code, not the whole name.
  EXPECT_EQ(list.Add("/data/日本.WAV"),
            "File name '日本.WAV' can not hold the character '日' (the recorder stores names in "
            "Windows-1252)!");
  // 17 characters, so it stays too long even at one byte each.
  EXPECT_EQ(list.Add("/data/Grüße_über_Äb.WAV"),
            "File name 'Grüße_über_Äb.WAV' is too long for a play list (at most 15 characters)!");
  EXPECT_EQ(list.Count(), 1u);
}

TEST(PlayListTest, MovesSwapNeighboursAndReportTheNewIndex) {
  PlayList list = ListOf({"A", "B", "C"});
  EXPECT_EQ(list.MoveUp(0), std::nullopt);
  EXPECT_EQ(list.MoveDown(2), std::nullopt);
  EXPECT_EQ(list.MoveDown(3), std::nullopt);
  EXPECT_EQ(list.MoveUp(3), std::nullopt);
  // Adding 1 to SIZE_MAX wraps to 0, so a bounds check written as index + 1 < count would let this
  // index through.
  EXPECT_EQ(list.MoveDown(SIZE_MAX), std::nullopt);
  EXPECT_EQ(list.Lines(), (Lines{"A", "B", "C"}));

  // The returned index follows the moved line: A goes from 0 to 1 and then to 2, and a caller can
  // keep it selected that way.
  EXPECT_EQ(list.MoveDown(0), 1u);
  EXPECT_EQ(list.Lines(), (Lines{"B", "A", "C"}));
  EXPECT_EQ(list.MoveDown(1), 2u);
  EXPECT_EQ(list.Lines(), (Lines{"B", "C", "A"}));
  EXPECT_EQ(list.MoveUp(2), 1u);
  EXPECT_EQ(list.Lines(), (Lines{"B", "A", "C"}));
}

TEST(PlayListTest, RemoveAndFind) {
  // The same name may stand in a list twice, and Find gives the first. Once that one is removed,
  // the second "A" remains.
  PlayList list = ListOf({"A", "B", "A"});
  EXPECT_EQ(list.Find("A"), 0u);
  EXPECT_EQ(list.Find("Z"), std::nullopt);
  EXPECT_FALSE(list.Remove(3));
  ASSERT_TRUE(list.Remove(0));
  EXPECT_EQ(list.Lines(), (Lines{"B", "A"}));
}

class PlayListFilesTest : public ::testing::Test {
 protected:
  test::TempDir dir_;
};

TEST_F(PlayListFilesTest, ThreeAddedOneDeletedSavesTwoEntries) {
  PlayList list = ListOf({"ONE.WAV", "TWO.WAV", "THREE.WAV"});
  EXPECT_TRUE(list.IsNew());
  ASSERT_TRUE(list.Remove(1));
  list.SetFileName(dir_.File("list.LST"));
  ASSERT_EQ(list.SaveFile(), "");
  // Two entries of 16 bytes.
  EXPECT_EQ(std::filesystem::file_size(list.FileName()), 32u);

  // A second object reads the file, so the lines compared must come from the disk.
  PlayList reopened;
  EXPECT_EQ(reopened.OpenPlayList(list.FileName()), "");
  EXPECT_FALSE(reopened.IsNew());
  EXPECT_EQ(reopened.Lines(), (Lines{"ONE.WAV", "THREE.WAV"}));
}

TEST_F(PlayListFilesTest, WrongLengthOpensEmptyAndSaveReplacesTheFile) {
  const std::string path = dir_.File("bad.LST");
  // 24 bytes are one and a half entries.
  test::WriteBytes(path, std::vector<uint8_t>(24, 'x'));
  PlayList list;
  EXPECT_EQ(list.OpenPlayList(path), "Unable to read file " + path + " - wrong format!");
  EXPECT_TRUE(list.Lines().empty());
  // The file exists, so the list is not new and keeps its path; the save below therefore replaces
  // the bad file without another SetFileName.
  EXPECT_FALSE(list.IsNew());
  ASSERT_EQ(list.Add("NEW.WAV"), "");
  ASSERT_EQ(list.SaveFile(), "");
  EXPECT_EQ(std::filesystem::file_size(path), 16u);
}

TEST_F(PlayListFilesTest, MissingFileOpensNewUnderItsPath) {
  const std::string path = dir_.File("fresh.LST");
  PlayList list = ListOf({"OLD.WAV"});
  // A missing file gives no message. The list takes the path and drops its old lines.
  EXPECT_EQ(list.OpenPlayList(path), "");
  EXPECT_TRUE(list.IsNew());
  EXPECT_EQ(list.FileName(), path);
  EXPECT_TRUE(list.Lines().empty()) << "opening clears what was there";
}

TEST_F(PlayListFilesTest, FailedSaveKeepsTheLines) {
  PlayList list = ListOf({"A.WAV"});
  const std::string path = dir_.File("gone/list.LST");
  list.SetFileName(path);
  EXPECT_EQ(list.SaveFile(), "Can not write to file " + path + " !");
  // The lines must outlive a failed save, or the user could not try again under another path.
  EXPECT_EQ(list.Lines(), Lines{"A.WAV"});
}

}  // namespace
}  // namespace tk6200
