/*
 * Checks the collection of up to ten profiles, in memory and in its file of 32-byte records.
 * Profiles come in through Add, through AddSaved from a file holding one profile, or through
 * OpenCollection, and they keep their order in the list and on disk. Names shows what a collection
 * holds in memory, while NamesInFile opens the file again to show what was really stored.
 * OpenCollection, AddSaved, SaveProfile and SaveFile answer with a text that is empty on success;
 * Add, Replace and Remove answer with a bool.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "profiles/ProfileCollection.h"
#include "support/TempDir.h"

namespace tk6200 {
namespace {

// Records made here differ only in the name, which is enough to follow each one through the list.
ProfileRec Named(const std::string& name) {
  ProfileRec record = DefaultProfile();
  SetProfileName(record, name);
  return record;
}

std::vector<std::string> Names(const ProfileCollection& collection) {
  std::vector<std::string> names;
  for (const ProfileRec& record : collection.Profiles()) names.push_back(ProfileName(record));
  return names;
}

// Reads through a collection of its own, so nothing held in memory by the tested one can hide a
// bad save. Profiles without a name are dropped by this reading.
std::vector<std::string> NamesInFile(const std::string& path) {
  ProfileCollection reread;
  EXPECT_EQ(reread.OpenCollection(path), "");
  return Names(reread);
}

class ProfileCollectionTest : public ::testing::Test {
 protected:
  test::TempDir dir_;
};

// A profile count and a selection, with the states expected for the five buttons.
struct ButtonCase {
  std::size_t count;
  std::optional<std::size_t> selected;
  CollectionButtonStates expected;  // addNew, addSaved, edit, remove, save
};

TEST(CollectionButtonsTest, SelectionEnablesEditingAndRoomEnablesAdding) {
  // Adding depends on the count alone and ends at 10. Edit, remove and save need a selection below
  // the count, so a full collection can still be edited.
  const ButtonCase cases[] = {
      {0, std::nullopt, {true, true, false, false, false}},
      {3, std::nullopt, {true, true, false, false, false}},
      {3, 0, {true, true, true, true, true}},
      {3, 3, {true, true, false, false, false}},  // stale selection past the end
      {9, 8, {true, true, true, true, true}},
      {10, std::nullopt, {false, false, false, false, false}},
      {10, 9, {false, false, true, true, true}},
  };
  for (const ButtonCase& c : cases)
    EXPECT_EQ(CollectionButtons(c.count, c.selected), c.expected)
        << c.count << " profiles, selected " << (c.selected ? int(*c.selected) : -1);
}

TEST_F(ProfileCollectionTest, NewCollectionIsEmptyWithoutFile) {
  ProfileCollection collection;
  EXPECT_TRUE(collection.IsNew());
  EXPECT_EQ(collection.FileName(), "");
  EXPECT_EQ(collection.Count(), 0u);
  // An empty path is no error; the collection stays new and without a file.
  EXPECT_EQ(collection.OpenCollection(""), "");
  EXPECT_TRUE(collection.IsNew());
}

TEST_F(ProfileCollectionTest, HoldsTenAndTakesOneMoreAfterADelete) {
  ProfileCollection collection;
  for (int i = 0; i < 10; ++i) ASSERT_TRUE(collection.Add(Named("P" + std::to_string(i))));
  EXPECT_FALSE(collection.CanAdd());
  // A full collection refuses in two ways: Add returns false, while AddSaved returns a message,
  // even for a file that is valid.
  EXPECT_FALSE(collection.Add(Named("ELEVEN")));

  const std::string single = dir_.File("one.kvspro");
  ASSERT_EQ(WriteSingleProfile(single, Named("SAVED")), "");
  EXPECT_EQ(collection.AddSaved(single), ProfileCollection::FullMessage());
  EXPECT_EQ(collection.Count(), 10u);

  // Index 4 is P4. The profiles behind it move up one place, and the saved one goes to the end
  // instead of into the gap.
  ASSERT_TRUE(collection.Remove(4));
  EXPECT_TRUE(collection.CanAdd());
  EXPECT_EQ(collection.AddSaved(single), "");
  EXPECT_EQ(Names(collection), (std::vector<std::string>{"P0", "P1", "P2", "P3", "P5", "P6", "P7",
                                                         "P8", "P9", "SAVED"}));
}

TEST_F(ProfileCollectionTest, EditKeepsThePositionInListAndFile) {
  ProfileCollection collection;
  for (const char* name : {"A", "B", "C", "D", "E"}) collection.Add(Named(name));
  // Replacing the same places again and again must neither append nor reorder. The last round
  // leaves RENAMED2 at index 2; at 8 characters it just fits the name field.
  for (int round = 0; round < 3; ++round) {
    ASSERT_TRUE(collection.Replace(2, Named("RENAMED" + std::to_string(round))));
    ASSERT_TRUE(collection.Replace(0, Named("A")));
  }
  // With five profiles, index 5 is one past the end. Replace refuses it and does not append.
  EXPECT_FALSE(collection.Replace(5, Named("X")));
  ASSERT_TRUE(collection.Add(Named("F")));

  collection.SetFileName(dir_.File("set.kvprof"));
  ASSERT_EQ(collection.SaveFile(), "");
  const std::vector<std::string> expected{"A", "B", "RENAMED2", "D", "E", "F"};
  EXPECT_EQ(Names(collection), expected);
  EXPECT_EQ(NamesInFile(collection.FileName()), expected);
  EXPECT_EQ(std::filesystem::file_size(collection.FileName()), 6u * 32u);
}

TEST_F(ProfileCollectionTest, DeleteMovesLaterProfilesUp) {
  ProfileCollection collection;
  for (const char* name : {"A", "B", "C"}) collection.Add(Named(name));
  EXPECT_FALSE(collection.Remove(3));
  // C moves from index 2 to 1, so an index kept from before a Remove may point to another profile
  // or past the end.
  ASSERT_TRUE(collection.Remove(0));
  EXPECT_EQ(Names(collection), (std::vector<std::string>{"B", "C"}));
  EXPECT_EQ(collection.FindByName("C"), 1u);
  EXPECT_EQ(collection.FindByName("A"), std::nullopt);
}

TEST_F(ProfileCollectionTest, WrongLengthOpensEmptyButKeepsTheFileToReplace) {
  const std::string path = dir_.File("bad.kvprof");
  // 100 bytes are three records and 4 bytes over, so no record is taken from the file.
  test::WriteBytes(path, std::vector<uint8_t>(100, 'x'));
  ProfileCollection collection;
  EXPECT_EQ(collection.OpenCollection(path), "Unable to read file " + path + " - wrong format!");
  EXPECT_EQ(collection.Count(), 0u);
  // The file exists, so the collection is not new and keeps the path. The next SaveFile replaces
  // the bad file.
  EXPECT_FALSE(collection.IsNew());
  EXPECT_EQ(collection.FileName(), path);

  collection.Add(Named("FRESH"));
  ASSERT_EQ(collection.SaveFile(), "");
  EXPECT_EQ(NamesInFile(path), std::vector<std::string>{"FRESH"});
}

// Saving does not check names: both records are written, 64 bytes in all. Reading skips the
// unnamed one, so the collection comes back one profile shorter.
TEST_F(ProfileCollectionTest, UnnamedSavedProfileIsAddedButGoneAfterSaveAndReopen) {
  const std::string single = dir_.File("blank.kvspro");
  ASSERT_EQ(WriteSingleProfile(single, DefaultProfile()), "");
  ProfileCollection collection;
  collection.Add(Named("KEEP"));
  ASSERT_EQ(collection.AddSaved(single), "");
  EXPECT_EQ(Names(collection), (std::vector<std::string>{"KEEP", ""}));

  collection.SetFileName(dir_.File("set.kvprof"));
  ASSERT_EQ(collection.SaveFile(), "");
  EXPECT_EQ(std::filesystem::file_size(collection.FileName()), 64u);
  EXPECT_EQ(NamesInFile(collection.FileName()), std::vector<std::string>{"KEEP"});
}

TEST_F(ProfileCollectionTest, AddSavedRefusalsAddNothing) {
  ProfileCollection collection;
  const std::string missing = dir_.File("missing.kvspro");
  EXPECT_EQ(collection.AddSaved(missing), "Can not read file " + missing + " !");
  const std::string empty = dir_.File("empty.kvspro");
  // A file for one profile must hold a record. A collection file, in contrast, may be empty.
  test::WriteBytes(empty, {});
  EXPECT_EQ(collection.AddSaved(empty), "Unable to read file " + empty + " - wrong format!");
  EXPECT_EQ(collection.Count(), 0u);
}

TEST_F(ProfileCollectionTest, SavingOneProfileLeavesTheCollectionsFileAlone) {
  const std::string path = dir_.File("set.kvprof");
  ASSERT_EQ(WriteProfileCollection(path, std::vector<ProfileRec>{Named("A"), Named("B")}), "");
  ProfileCollection collection;
  ASSERT_EQ(collection.OpenCollection(path), "");
  EXPECT_FALSE(collection.IsNew());

  const std::string single = dir_.File("b.kvspro");
  // Index 1 is B. Writing it to a file of its own must not change the collection's path.
  ASSERT_EQ(collection.SaveProfile(1, single), "");
  EXPECT_EQ(std::filesystem::file_size(single), 32u);
  // Starts zeroed, so the name found afterwards can only come from the file.
  ProfileRec back{};
  ASSERT_EQ(ReadSingleProfile(single, back), "");
  EXPECT_EQ(ProfileName(back), "B");
  EXPECT_EQ(collection.FileName(), path);

  // Proves where SaveFile writes after SaveProfile: the removal of A shows up in the collection's
  // file.
  ASSERT_TRUE(collection.Remove(0));
  ASSERT_EQ(collection.SaveFile(), "");
  EXPECT_EQ(NamesInFile(path), std::vector<std::string>{"B"});
}

TEST_F(ProfileCollectionTest, EmptyCollectionSavesAnEmptyFile) {
  ProfileCollection collection;
  collection.SetFileName(dir_.File("empty.kvprof"));
  ASSERT_EQ(collection.SaveFile(), "");
  // No profiles means no bytes, since the file has no header.
  EXPECT_EQ(std::filesystem::file_size(collection.FileName()), 0u);
  ProfileCollection reread;
  EXPECT_EQ(reread.OpenCollection(collection.FileName()), "");
  EXPECT_FALSE(reread.IsNew()) << "an empty file is still the collection's file";
}

TEST_F(ProfileCollectionTest, FailedSaveFileKeepsTheCollection) {
  ProfileCollection collection;
  collection.Add(Named("A"));
  const std::string path = dir_.File("gone/set.kvprof");
  collection.SetFileName(path);
  // The folder does not exist and is not created. Profiles and path both survive, so the save can
  // be repeated.
  EXPECT_EQ(collection.SaveFile(), "Can not write to file " + path + " !");
  EXPECT_EQ(Names(collection), std::vector<std::string>{"A"});
  EXPECT_EQ(collection.FileName(), path);
}

}  // namespace
}  // namespace tk6200
