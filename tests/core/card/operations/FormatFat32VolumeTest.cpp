/*
 * Runs FormatFat32Volume on sparse image files and judges the result with fsck.fat, mtools and raw
 * directory bytes. Each test creates its card, calls Run, and compares the pane text with lines
 * composed by Head. The cases cover the label kept or defaulted, the optional profile copied after
 * the format, and the failures before, during and after formatting.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "card/operations/FormatFat32Volume.h"
#include "support/AllocatedBytes.h"
#include "support/FatImage.h"
#include "support/TempDir.h"

namespace tk6200 {
namespace {

using namespace tk6200::test;

constexpr uint64_t kMiB = 1024ull * 1024;

class FormatStep : public ::testing::Test {
 protected:
  // The card is merely named here; tests create the file themselves, since size and existing label
  // differ and one needs it missing.
  void SetUp() override {
    if (!FatToolsAvailable()) GTEST_SKIP() << "dosfstools or mtools missing";
    card = dir.File("card.img");
    profile = dir.File("Lab profiles.kvprof");
    WriteText(profile, std::string(320, '\x5A'));
  }

  // Runs the step with a log file of the test's own; keeps what the file received.
  bool Run(const std::string& root, const std::string& profilePath) {
    std::string logPath = dir.File("log.txt");
    std::FILE* file = std::fopen(logPath.c_str(), "w");
    bool result;
    {
      // The inner scope ends the log's life before its file is closed, and closing flushes the
      // text that ReadText then loads.
      OperationLog log(&pane, file);
      result = FormatFat32Volume(log, root, profilePath);
    }
    std::fclose(file);
    logFile = ReadText(logPath);
    return result;
  }

  std::string Head(const std::string& root, const std::string& label) {
    return "\nFormating disk/memory card in " + root + " started\n\n" + "Drive letter : " + root +
           "\n" + "Label : " + label + "\n";
  }

  TempDir dir;
  std::string card;
  std::string profile;
  StringPane pane;
  std::string logFile;
};

TEST_F(FormatStep, FormatWithoutProfileLogsTheLinesAndGivesTheDefaultLabel) {
  MakeSparseFile(card, 64 * kMiB);
  ASSERT_TRUE(Run(card, ""));
  EXPECT_EQ(pane.Text(), Head(card, "") + "\nFormat success on disk: " + card + "\n ");
  // The file gets one newline more per message than the pane: "Label : \n" is stored as "Label :
  // \n\n".
  EXPECT_EQ(logFile, "\n\nFormating disk/memory card in " + card + " started\n\n\n" +
                         "Drive letter : " + card + "\n\n" + "Label : \n\n" +
                         "\nFormat success on disk: " + card + "\n \n");
  EXPECT_EQ(FsckProblems(card), "");
  // The label shown beforehand was empty, so this name comes from the format itself.
  EXPECT_NE(Mtools("mdir", card, "::").find("Volume in drive : is KORVANEL"), std::string::npos);
  EXPECT_NE(Mtools("mdir", card, "::").find("No files"), std::string::npos);
}

TEST_F(FormatStep, TransferFileSeedsProfileIniAfterTheFormatAndKeepsTheLabel) {
  MakeSparseFile(card, 100 * kMiB);
  ASSERT_EQ(MakeFat(card, "-F 32 -n REC01"), 0);
  ASSERT_TRUE(Run(card, profile));
  EXPECT_EQ(pane.Text(), Head(card, "REC01") + "\nFormat success on disk: " + card + "\n " +
                             "\nPROFILE.INI created from " + profile + ".");
  EXPECT_EQ(FsckProblems(card), "");
  EXPECT_EQ(Mtools("mtype", card, "::PROFILE.INI"), ReadText(profile));
  EXPECT_NE(Mtools("mdir", card, "::").find("Volume in drive : is REC01"), std::string::npos);
  // The profile is the first entry after the label and starts in the lowest free cluster.
  ImageLayout g = ReadImageLayout(card);
  // Cluster 2 holds the root directory. Its entries take 32 bytes each, so 64 bytes cover the
  // label and the profile.
  auto root = ReadImage(card, g.ClusterOffset(2), 64);
  EXPECT_EQ(std::string(root.begin() + 32, root.begin() + 43), "PROFILE INI");
  // Bytes 26 and 27 of an entry hold the low half of its start cluster; 3 is the first one after
  // the root.
  EXPECT_EQ(root[32 + 26] | (root[32 + 27] << 8), 3);
}

// The result is false although the format succeeded: the card is left valid and empty, without a
// partial PROFILE.INI.
TEST_F(FormatStep, ProfileThatVanishedFailsAfterTheFormat) {
  MakeSparseFile(card, 64 * kMiB);
  std::string gone = dir.File("deleted.kvprof");
  EXPECT_FALSE(Run(card, gone));
  EXPECT_EQ(pane.Text(), Head(card, "") + "\nFormat success on disk: " + card + "\n " +
                             "\nPROFILE.INI creation from " + gone + " FAILED.");
  EXPECT_EQ(FsckProblems(card), "");
  EXPECT_EQ(Mtools("mdir", card, "::").find("PROFILE"), std::string::npos);
}

// The query fails with ENOENT before the drive and label lines, and the path must not be created
// as a side effect.
TEST_F(FormatStep, MissingCardIsAFailedQuery) {
  std::string missing = dir.File("no-card.img");
  EXPECT_FALSE(Run(missing, profile));
  EXPECT_EQ(pane.Text(), "\nFormating disk/memory card in " + missing + " started\n\n" +
                             "\nQuery for volumes failed. Error code = 2\n");
  EXPECT_FALSE(std::filesystem::exists(missing));
}

TEST_F(FormatStep, NonZeroReturnValueIsLoggedAndFailsWithoutSeedingTheProfile) {
  // Even at one 512-byte sector per cluster, 16 MiB gives at most 32768 clusters, below the 65525
  // that FAT32 needs.
  MakeSparseFile(card, 16 * kMiB);  // too small for FAT32
  EXPECT_FALSE(Run(card, profile));
  EXPECT_EQ(pane.Text(),
            Head(card, "") + "\nFormat result code: 1 (volume too small for FAT32)\n ");
  // The sparse file still owns no blocks, so the refusal came before anything was written.
  EXPECT_EQ(FileAllocatedBytes(card), 0u);
}

// Eleven characters fill the label field completely, leaving no padding or terminator to mark its
// end.
TEST_F(FormatStep, ElevenCharacterLabelIsShownAndKeptWhole) {
  MakeSparseFile(card, 64 * kMiB);
  ASSERT_EQ(MakeFat(card, "-F 32 -n ABCDEFGHIJK"), 0);
  ASSERT_TRUE(Run(card, ""));
  EXPECT_EQ(pane.Text(), Head(card, "ABCDEFGHIJK") + "\nFormat success on disk: " + card + "\n ");
  EXPECT_NE(Mtools("mdir", card, "::").find("Volume in drive : is ABCDEFGHIJK"), std::string::npos);
}

}  // namespace
}  // namespace tk6200
