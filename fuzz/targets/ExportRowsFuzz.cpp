// The export of the file management list: the rows built from the listed files and the
// selection, each row's line, and the file written. Cells come from recordings and file
// names, so they may hold anything but a zero byte.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/SafeText.h"
#include "datafiles/RecordedFileList.h"
#include "datafiles/RecordingJson.h"
#include "support/FuzzCheck.h"
#include "support/ScratchFolder.h"

using namespace tk6200;

namespace {

using Row = std::vector<std::string>;

std::string Cell(FuzzedDataProvider& input) {
  std::string text = input.ConsumeRandomLengthString(24);
  std::erase(text, '\0');
  return text;
}

ListedFile MakeFile(FuzzedDataProvider& input) {
  ListedFile file;
  file.name = Cell(input);
  file.header.present = true;
  file.header.path = "/recordings/" + file.name;
  file.header.recordingDateText = Cell(input);
  file.header.gpsLatitude = Cell(input);
  file.header.gpsLongitude = Cell(input);
  file.header.recorderFileName = Cell(input);
  file.header.firmware = Cell(input);
  return file;
}

bool IsBreak(char c) {
  return c == '\t' || c == '\r' || c == '\n';
}

// Reads one comma-separated record the way spreadsheet programs do: a quoted cell may
// hold separators and line breaks, and a doubled quote inside it stands for one.
Row ParseCommaLine(const std::string& line) {
  Row cells(1);
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
        cells.back() += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        cells.back() += c;
      }
    } else if (c == '"' && cells.back().empty()) {
      quoted = true;
    } else if (c == ',') {
      cells.emplace_back();
    } else {
      cells.back() += c;
    }
  }
  return cells;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static const fuzz::ScratchFolder folder;
  FuzzedDataProvider input(data, size);
  std::vector<ListedFile> files(input.ConsumeIntegralInRange<std::size_t>(0, 6));
  for (auto& file : files) file = MakeFile(input);
  for (const auto& file : files) {
    for (char separator : {',', '\t'}) {
      std::string appended = "before";
      AppendListRow(appended, file, separator);
      FUZZ_CHECK(appended == "before" + FormatExportLine(ExportRowCells(file), separator),
                 "a row appended in place is the line of its cells");
    }
  }
  std::vector<std::size_t> selected(input.ConsumeIntegralInRange<std::size_t>(0, 6));
  for (auto& index : selected) index = input.ConsumeIntegralInRange<std::size_t>(0, 7);

  const auto rows = BuildExportRows(files, selected);
  FUZZ_CHECK(!rows.empty() && rows.front() == ExportHeadingRow(),
             "the first row holds the headings");
  std::size_t expected = selected.empty() ? files.size() : 0;
  for (std::size_t index : selected) expected += index < files.size() ? 1 : 0;
  FUZZ_CHECK(rows.size() == 1 + expected,
             "one row per selected file, or per file without a selection");

  std::string content;
  for (const Row& row : rows) {
    FUZZ_CHECK(row.size() == ExportHeadingRow().size(), "every row has a cell per column");
    const std::string line = FormatExportLine(row, ',');
    // A tab or line break inside a value would split the row: it is exported as a blank.
    // Names and metadata of every byte value are shown as valid UTF-8 without control
    // characters.
    Row shown = row;
    for (std::string& cell : shown) {
      std::replace_if(cell.begin(), cell.end(), IsBreak, ' ');
      cell = PrintableText(cell);
    }
    FUZZ_CHECK(ParseCommaLine(line) == shown, "a comma-separated line reads back as its cells");
    FUZZ_CHECK(line.find_first_of("\t\r\n") == std::string::npos, "a row is one line");
    FUZZ_CHECK(IsValidUtf8(line), "a row is valid UTF-8");
    FUZZ_CHECK(
        std::none_of(line.begin(), line.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }),
        "a row holds no control character");
    for (const std::string& cell : row)
      FUZZ_CHECK(IsValidUtf8(JsonString(cell)), "a JSON string is valid UTF-8");
    content += line + "\r\n";
  }
  FUZZ_CHECK(WriteExportTable(folder.File("list.csv"), rows, ',').empty(), "the table is written");
  const auto bytes = folder.Read("list.csv");
  FUZZ_CHECK(std::string(bytes.begin(), bytes.end()) == content,
             "the file holds one line per row, each ending in CR LF");
  return 0;
}
