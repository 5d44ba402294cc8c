/*
 * Checks the list of recordings in a folder on its way from disk to export file. Small recordings
 * are written to temporary folders, scanned into ListedFile rows, sorted by name and turned into
 * cells, either as a whole table or one row at a time through a callback. The export tests mostly
 * start from rows made in memory and look at the chosen format, the quoting, the messages and what
 * is left on disk after a failure. The last tests cover the placing of the window's controls and
 * the column headings and widths.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "core/datafiles/RecordingFixture.h"
#include "datafiles/FileListLayout.h"
#include "datafiles/RecordedFileList.h"
#include "support/FileSizeLimit.h"
#include "support/SystemFixtures.h"
#include "support/TempDir.h"

namespace tk6200 {
namespace {

using test::BlockFields;
using test::MakeRecording;
using test::ReadText;
using test::TempDir;
using test::WriteBytes;
using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;
namespace fs = std::filesystem;

// The name stored inside the recording is kept apart from the name on disk, so a test can tell
// which of the two a cell shows.
BlockFields Named(const std::string& recorderName, const std::string& firmware = test::kTk6200Id) {
  BlockFields f;
  f.recorderName = recorderName;
  f.firmware = firmware;
  return f;
}

std::vector<std::string> Names(const std::vector<ListedFile>& files) {
  std::vector<std::string> names;
  for (const auto& f : files) names.push_back(f.name);
  return names;
}

// A file is listed for what it holds, not for its name: the hidden file and the one with a short
// block and no firmware text count, while a recording with an empty recorder name and a plain wave
// file do not.
TEST(ListRecordedFiles, KeepsRecordingsOfTheFolderOnly) {
  TempDir dir;
  WriteBytes(dir.File("A.WAV"), MakeRecording(Named("RA")));
  WriteBytes(dir.File("T310.WAV"), MakeRecording(Named("RT", test::kTk310Id)));
  BlockFields shortBlock = Named("RS", "");
  shortBlock.length = 176;
  WriteBytes(dir.File("short.wav"), MakeRecording(shortBlock));
  WriteBytes(dir.File(".hidden.wav"), MakeRecording(Named("RH")));
  WriteBytes(dir.File("noname.wav"), MakeRecording(Named("")));
  WriteBytes(dir.File("plain.wav"), test::MakeWave(test::MakeSamples(3000)));
  test::WriteText(dir.File("notes.txt"), "field notes\n");
  WriteBytes(dir.File("empty"), {});
  // A folder named like a recording must not become a row, and the recording inside it must not
  // appear either, whether reached directly or through the link made below.
  fs::create_directory(dir.Path() / "sub.WAV");
  WriteBytes(dir.File("sub.WAV/inner.WAV"), MakeRecording(Named("RI")));
  if (test::kFifosAndLinksAvailable) {
    fs::create_symlink(dir.Path() / "sub.WAV", dir.Path() / "linkdir");
    // Opening a FIFO for reading waits for a writer, and none ever comes here, so a scan that
    // opened it would hang the test.
    ASSERT_EQ(mkfifo(dir.File("pipe.wav").c_str(), 0600), 0);  // must not block the scan
  }

  // The scan promises no order, so the names are compared unordered; SortByFileName is a separate
  // step.
  auto files = ListRecordedFiles(dir.Path().string());
  EXPECT_THAT(Names(files), UnorderedElementsAre("A.WAV", "T310.WAV", "short.wav", ".hidden.wav"));
  for (const auto& f : files) {
    EXPECT_TRUE(f.header.present);
    EXPECT_EQ(f.header.path, dir.File(f.name));
  }
}

// The command line lists a folder one row at a time; it must give the rows of the
// table the desktop program builds, in the same order, and skip what the table skips.
TEST(ListRecordedFiles, OneAtATimeGivesTheSortedTable) {
  TempDir dir;
  // Names apart in more than letter case: Windows takes "b.wav" and "B.WAV" for one file.
  for (const char* name : {"c.wav", "B.WAV", "a10.wav", "A2.wav", "a1.wav", ".hidden.wav"})
    WriteBytes(dir.File(name), MakeRecording(Named(std::string("R") + name)));
  WriteBytes(dir.File("noname.wav"), MakeRecording(Named("")));
  WriteBytes(dir.File("plain.wav"), test::MakeWave(test::MakeSamples(300)));
  WriteBytes(dir.File("empty"), {});
  fs::create_directory(dir.Path() / "A0.WAV");
  WriteBytes(dir.File("A0.WAV/inner.WAV"), MakeRecording(Named("RI")));
  if (test::kFifosAndLinksAvailable) {
    ASSERT_EQ(mkfifo(dir.File("a3.wav").c_str(), 0600), 0);  // must not block the scan
  }

  // The same folder is read in two ways: as a table that is sorted afterwards, and row by row in
  // name order. Comparing the cells of both shows a difference in order, in selection or in
  // content.
  auto table = ListRecordedFiles(dir.Path().string());
  SortByFileName(table);
  std::vector<std::vector<std::string>> visited;
  ForEachRecordedFileByName(dir.Path().string(),
                            [&](const ListedFile& file) { visited.push_back(ListRowCells(file)); });
  // Stops the test before front() and back() are used on an empty list. Six are left of the ten
  // entries that do not depend on the system.
  ASSERT_EQ(visited.size(), 6u);
  // The dot sorts before the letters, so the hidden file comes first. Cell 4 is the name stored in
  // the recording, here R followed by the name on disk.
  EXPECT_EQ(visited.front()[0], ".hidden.wav");
  EXPECT_EQ(visited.back()[4], "Rc.wav");
  ASSERT_EQ(visited.size(), table.size());
  for (size_t i = 0; i < table.size(); ++i) EXPECT_EQ(visited[i], ListRowCells(table[i]));

  // A missing folder is no error for the caller; the callback is just not called.
  int calls = 0;
  ForEachRecordedFileByName(dir.File("missing"), [&](const ListedFile&) { ++calls; });
  EXPECT_EQ(calls, 0);
}

TEST(ListRecordedFiles, SecondModelRowCarriesItsFirmware) {
  TempDir dir;
  WriteBytes(dir.File("T310.WAV"), MakeRecording(Named("RT", test::kTk310Id)));
  // The slash at the end of the folder must not be doubled in the path cell, which is expected
  // with a single one.
  auto files = ListRecordedFiles(dir.Path().string() + "/");
  ASSERT_EQ(files.size(), 1u);
  EXPECT_THAT(ListRowCells(files[0]),
              ElementsAre("T310.WAV", "2010-03-15 12:34:56", "N 52 31.456", "E 013 24.123", "RT",
                          test::kTk310Id, dir.Path().string() + "/T310.WAV"));
}

TEST(ListRecordedFiles, EmptyOrMissingFolderGivesNoRows) {
  TempDir dir;
  test::WriteText(dir.File("notes.txt"), "x");
  EXPECT_TRUE(ListRecordedFiles(dir.Path().string()).empty());
  EXPECT_TRUE(ListRecordedFiles(dir.File("missing")).empty());
}

// A file is replaced by the folder that holds it and a folder stays as it is. A path that does not
// exist comes back unchanged, so the listing that follows simply finds nothing.
TEST(ResolveListFolder, FileGivesItsFolder) {
  TempDir dir;
  WriteBytes(dir.File("A.WAV"), MakeRecording(Named("RA")));
  EXPECT_EQ(ResolveListFolder(dir.File("A.WAV")), dir.Path().string());
  EXPECT_EQ(ResolveListFolder(dir.Path().string()), dir.Path().string());
  EXPECT_EQ(ResolveListFolder(dir.File("missing")), dir.File("missing"));
  // Overlong input is cut to 519 characters rather than refused.
  EXPECT_EQ(ResolveListFolder(std::string(600, 'x')).size(), 519u);
}

TEST(SortByFileName, AscendingIgnoringCaseFirst) {
  std::vector<ListedFile> files;
  for (const char* name : {"b.wav", "recording_a.WAV", "B.WAV", "a10.wav", "A2.wav", "a1.wav.bak",
                           "a1.wav", "a", "Recording_A.wav", "a1"})
    files.push_back({name, {}});
  // Digits are compared as characters, not as numbers, so a10.wav comes before A2.wav. The dot is
  // below the digits, which puts a1.wav.bak before a10.wav.
  SortByFileName(files);
  // A name before every longer name it begins; names alike but for letter case, even
  // past their eighth byte, by their bytes.
  EXPECT_THAT(Names(files), ElementsAre("a", "a1", "a1.wav", "a1.wav.bak", "a10.wav", "A2.wav",
                                        "B.WAV", "b.wav", "Recording_A.wav", "recording_a.WAV"));
}

// Compares SortByFileName with a plain two-step sort over generated names. The seed is fixed and
// unsigned arithmetic wraps, so each run sees the same names.
TEST(SortByFileName, AgreesWithAPlainSortOnManyNames) {
  std::vector<ListedFile> files;
  std::vector<std::string> expected;
  unsigned seed = 12345;
  for (int i = 0; i < 300; ++i) {
    seed = seed * 1103515245u + 12345u;
    // Short names, names alike in their first eight bytes but for letter case, and bytes
    // above ASCII (UTF-8), which sort after every ASCII letter.
    static const char* const kStarts[] = {"R", "REC_2015_03_", "rec_2015_03_", "\xC3\xA9t\xC3\xA9"};
    // Four starts, 97 numbers and two endings allow at most 776 different names, so 300 draws can
    // repeat some; the check of equal names below depends on that.
    std::string name =
        kStarts[(seed >> 12) % 4] + std::to_string(seed % 97) + ((seed >> 8) % 2 ? ".wav" : ".WAV");
    files.push_back({name, {}});
    files.back().header.path = "/p/" + std::to_string(i);  // tells equal names apart
    expected.push_back(name);
  }
  // tolower accepts only values of unsigned char or EOF, so the cast is needed for the UTF-8
  // bytes, which are negative where char is signed.
  auto lower = [](std::string t) {
    for (char& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return t;
  };
  // Letter case counts only when the lowered names are equal. std::string compares its bytes as
  // unsigned, so those above ASCII come last.
  std::stable_sort(expected.begin(), expected.end(), [&](const auto& a, const auto& b) {
    return lower(a) != lower(b) ? lower(a) < lower(b) : a < b;
  });
  // The unsorted copy is kept because the number in each path is an index into it.
  auto before = files;
  SortByFileName(files);
  EXPECT_EQ(Names(files), expected);
  // Equal names keep their order, and every row travels with its header.
  for (size_t i = 1; i < files.size(); ++i) {
    // After sorting, equal names are neighbours, so comparing each row with the one before it is
    // enough. substr(3) cuts off "/p/" and leaves the number: "/p/17" gives 17.
    if (files[i].name != files[i - 1].name) continue;
    EXPECT_LT(std::stoi(files[i - 1].header.path.substr(3)),
              std::stoi(files[i].header.path.substr(3)));
  }
  for (const auto& f : files)
    EXPECT_EQ(before[static_cast<size_t>(std::stoi(f.header.path.substr(3)))].name, f.name);
}

// Date, position and firmware are left unset, so their cells come out empty. No test creates the
// /rec paths; the export works from the rows alone.
std::vector<ListedFile> TenRows() {
  std::vector<ListedFile> files;
  for (int i = 0; i < 10; ++i) {
    ListedFile f;
    f.name = "REC" + std::to_string(i) + ".WAV";
    f.header.present = true;
    f.header.recorderFileName = "R" + std::to_string(i);
    f.header.path = "/rec/" + f.name;
    files.push_back(f);
  }
  return files;
}

// Counts CR LF pairs, stepping over both bytes of each; a lone LF or an unfinished last line is
// not counted.
size_t LineCount(const std::string& text) {
  size_t crlf = 0;
  for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2))
    ++crlf;
  return crlf;
}

TEST(Export, SelectedRowsOrAllRowsAfterTheHeadings) {
  TempDir dir;
  auto files = TenRows();
  const std::string selected = dir.File("sel.txt");
  // The rows are written in the order of the selection, not of the table, so REC2 follows REC7
  // below. Three rows and the headings make four lines.
  EXPECT_EQ(ExportList(selected, "txt", files, {7, 2, 4}), "");
  std::string text = ReadText(selected);
  EXPECT_EQ(LineCount(text), 4u);
  EXPECT_EQ(text.substr(0, text.find("\r\n")),
            "File name\tRecorded date\tGPS Latitude\tGPS Longitude\tOriginal file "
            "name\tFirmware\tPath\tISO time\tUTC offset\tLatitude\tLongitude");
  // The four tabs after the file name enclose the empty date, latitude and longitude; the four
  // after the path stand for the four columns that only the export has.
  EXPECT_NE(text.find("\r\nREC7.WAV\t\t\t\tR7\t\t/rec/REC7.WAV\t\t\t\t\r\nREC2.WAV"),
            std::string::npos);

  const std::string all = dir.File("all.txt");
  // An empty selection means all rows, giving ten lines and the headings.
  EXPECT_EQ(ExportList(all, "txt", files, {}), "");
  text = ReadText(all);
  EXPECT_EQ(LineCount(text), 11u);
  EXPECT_EQ(text.find('\n'), text.find("\r\n") + 1) << "every line ends in CR LF";
  EXPECT_EQ(text.find("\n\n"), std::string::npos);
}

// Letter case is ignored and cvs is taken for csv. The extension xls is known but writes nothing
// and gives no message, while an unknown one writes nothing and gives a message that repeats it.
TEST(Export, ExtensionChoosesTheFormat) {
  struct Case {
    const char* extension;
    ExportKind kind;
    const char* message;
  } cases[] = {
      {"txt", ExportKind::kTab, ""},
      {"TXT", ExportKind::kTab, ""},
      {"csv", ExportKind::kComma, ""},
      {"cvs", ExportKind::kComma, ""},
      {"CSV", ExportKind::kComma, ""},
      {"xls", ExportKind::kNothing, ""},
      {"Json", ExportKind::kJson, ""},
      {"tsv", ExportKind::kTab, ""},
      {"GeoJSON", ExportKind::kGeoJson, ""},
      {"gpx", ExportKind::kGpx, ""},
      {"KML", ExportKind::kKml, ""},
      {"doc", ExportKind::kUnknown, "Unknown file type doc"},
      {"", ExportKind::kUnknown, "Unknown file type "},
  };
  auto files = TenRows();
  for (const auto& c : cases) {
    // Each case gets its own folder, since report.txt and report.TXT would be one file where the
    // file system ignores letter case, and the check for a written file could then find an older
    // one.
    TempDir dir;
    const std::string path = dir.File(std::string("report.") + c.extension);
    EXPECT_EQ(ExportFormatForExtension(c.extension).kind, c.kind) << c.extension;
    EXPECT_EQ(ExportList(path, c.extension, files, {}), c.message) << c.extension;
    bool written = fs::exists(path);
    EXPECT_EQ(written, c.kind != ExportKind::kNothing && c.kind != ExportKind::kUnknown)
        << c.extension;
    if (c.kind == ExportKind::kComma) {
      EXPECT_EQ(ReadText(path).substr(0, 30), "File name,Recorded date,GPS La");
    }
  }
}

// With a comma as separator, a cell holding a comma or a quote is put in quotes and its own quotes
// are doubled. With a tab nothing is quoted. Tabs and line breaks become one blank per character,
// so CR LF leaves two.
TEST(Export, CommaCellsAreQuotedWhenTheyMustBe) {
  struct Case {
    std::vector<std::string> cells;
    char separator;
    const char* line;
  } cases[] = {
      {{"a", "b,c", "d"}, ',', "a,\"b,c\",d"},
      {{"say \"hi\"", ""}, ',', "\"say \"\"hi\"\"\","},
      // A tab or line break inside a value never splits a row.
      {{"two\nlines", "cr\r", "a\r\nb"}, ',', "two lines,cr ,a  b"},
      {{"two\nlines", "tab\there"}, '\t', "two lines\ttab here"},
      {{"plain", "N 52 31.4"}, ',', "plain,N 52 31.4"},
      {{"a,b", "q\"", "t\tx"}, '\t', "a,b\tq\"\tt x"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatExportLine(c.cells, c.separator), c.line);

  TempDir dir;
  std::vector<ListedFile> files(1);
  files[0].name = "A,B.WAV";
  files[0].header.gpsLatitude = "N 52,5";
  files[0].header.path = "/rec/A,B.WAV";
  EXPECT_EQ(ExportList(dir.File("r.csv"), "csv", files, {}), "");
  std::string text = ReadText(dir.File("r.csv"));
  // The decimal comma of a position is read too: the tools' columns give 52.5.
  EXPECT_EQ(text.substr(text.find("\r\n") + 2),
            "\"A,B.WAV\",,\"N 52,5\",,,,\"/rec/A,B.WAV\",,,52.5,\r\n");

  // The terminal's list appends each row in place: the same line, after what is there.
  files[0].header.firmware = "TK6200\tV1 \"b\"";
  files[0].header.recorderFileName = "two\nlines";
  // The row holds a tab, quotes and a line break, so both separators have something to replace and
  // the comma also has to quote. The appended row carries no line end of its own, just as
  // FormatExportLine gives none.
  for (char separator : {',', '\t'}) {
    std::string piece = "earlier rows\n";
    AppendListRow(piece, files[0], separator);
    EXPECT_EQ(piece, "earlier rows\n" + FormatExportLine(ExportRowCells(files[0]), separator));
  }
}

TEST(Export, FailuresSayUnableToCreate) {
  TempDir dir;
  auto files = TenRows();
  // The message names the file, the reason and what to do.
  EXPECT_EQ(ExportList(dir.File("none/r.txt"), "txt", files, {}),
            "Unable to create " + dir.File("none/r.txt") +
                ": No such file or directory; check the path.");
  // The device is not present on every system, so the check runs only where it can be opened for
  // writing. The refusal concerns the kind of file and comes before any failed write.
  if (access("/dev/full", W_OK) == 0) {
    EXPECT_EQ(WriteExportTable("/dev/full", BuildExportRows(files, {}), '\t'),
              "Unable to create /dev/full: not a regular file; name a regular file.");
  }
}

// An export never takes the place of a listed recording, and a failed write leaves an
// older export as it was.
TEST(Export, NeverDestroysAFile) {
  TempDir dir;
  std::vector<ListedFile> files(1);
  files[0].name = "REC.txt";
  files[0].header.path = dir.File("REC.txt");
  test::WriteText(files[0].header.path, "a recording named like a text");
  // The target is the path of a listed row, so the export must refuse it although overwriting is
  // otherwise allowed by default.
  EXPECT_EQ(ExportList(files[0].header.path, "txt", files, {}),
            "Unable to create " + files[0].header.path +
                ": it is one of the listed recordings; choose another name.");
  EXPECT_EQ(ReadText(files[0].header.path), "a recording named like a text");

  const std::string old = dir.File("old.txt");
  test::WriteText(old, "kept");
  // The last argument, false, forbids replacing a file that exists; the calls without it may
  // replace one.
  EXPECT_EQ(ExportList(old, "txt", files, {}, false),
            "Unable to create " + old +
                ": File exists; nothing was overwritten; choose another "
                "folder or name.");
  EXPECT_EQ(ReadText(old), "kept");
  if (!test::FileSizeLimitAvailable()) GTEST_SKIP() << "no file size limit on this system";
  // The heading line alone is longer than 64 bytes, so the export is bound to fail while writing.
  // rfind with position 0 tests whether the message starts with the given text, and true comes
  // back as 1; 255 is treated as a limit that could not be set.
  const int result = test::RunWithFileSizeLimit(64, [&] {
    return ExportList(old, "txt", files, {}).rfind("Unable to create " + old, 0) == 0;
  });
  if (result == 255) GTEST_SKIP() << "no file size limit here";
  EXPECT_EQ(result, 1);
  // The old text survives only if old.txt is neither emptied nor replaced before the new content
  // is completely written.
  EXPECT_EQ(ReadText(old), "kept");
}

// The list grows with the window, the copy and export buttons keep to the left and move down, and
// the close button keeps to the lower right corner. From 600 x 400 to 700 x 450 the list's right
// edge goes from 590 to 690 and its bottom from 350 to 400. A smaller window uses the same
// differences with a minus sign.
TEST(FileListLayout, ControlsFollowTheClientSize) {
  FileListLayout reference;
  reference.client = {0, 0, 600, 400};
  reference.list = {10, 10, 590, 350};
  reference.copyButton = {10, 360, 110, 385};
  reference.exportButton = {130, 360, 230, 385};
  reference.closeButton = {510, 362, 590, 385};
  FileListLayout placed = PlaceFileListControls(reference, 700, 450);
  auto same = [](const LayoutRect& r, int l, int t, int rr, int b) {
    return r.left == l && r.top == t && r.right == rr && r.bottom == b;
  };
  EXPECT_TRUE(same(placed.list, 10, 10, 690, 400));
  EXPECT_TRUE(same(placed.copyButton, 10, 410, 110, 435));
  EXPECT_TRUE(same(placed.exportButton, 130, 410, 230, 435));
  EXPECT_TRUE(same(placed.closeButton, 610, 412, 690, 435));
  placed = PlaceFileListControls(reference, 500, 300);  // smaller than the reference
  EXPECT_TRUE(same(placed.list, 10, 10, 490, 250));
  EXPECT_TRUE(same(placed.closeButton, 410, 262, 490, 285));
}

TEST(ListColumns, HeadingsAndWidths) {
  EXPECT_THAT(ListHeadingRow(),
              ElementsAre("File name", "Recorded date", "GPS Latitude", "GPS Longitude",
                          "Original file name", "Firmware", "Path"));
  int widths[] = {100, 120, 100, 100, 90, 90, 400};
  // The loop runs over kListColumns, so a new column there needs an entry in widths too, or the
  // loop reads past its end.
  for (size_t i = 0; i < kListColumns.size(); ++i) EXPECT_EQ(kListColumns[i].width, widths[i]);
  // kListPathColumn is a separate index and has to move along when columns are inserted before
  // Path.
  EXPECT_STREQ(kListColumns[kListPathColumn].heading, "Path");
}

}  // namespace
}  // namespace tk6200
