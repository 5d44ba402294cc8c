#include "datafiles/RecordedFileList.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "app/SafeText.h"
#include "datafiles/FileIo.h"
#include "datafiles/MapExport.h"
#include "datafiles/PathText.h"
#include "datafiles/RecordingJson.h"
#include "datafiles/RecordingPlace.h"
#include "platform/AtomicFileWriter.h"
#include "platform/FileErrorText.h"
#include "platform/FileSystemCalls.h"
#include "platform/FolderReader.h"

namespace tk6200 {
namespace {

constexpr std::size_t kMaxFolderLength = 519;

std::string LowerCase(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

std::string JoinFolder(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  if (IsPathSeparator(folder.back())) return folder + name;
  return folder + kPathSeparator + name;
}

// Reads a file's leading bytes; 0 when it cannot be opened.
std::size_t ReadLeading(const FolderReader& folder, const std::string& name, uint8_t* buffer) {
  FileDescriptor file(folder.OpenForReading(name));
  if (!file.IsOpen()) return 0;
  return ReadUpTo(file.Fd(), buffer, kLeadingBytes);
}

char AsciiLower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Names compared with letter case ignored first, then by their bytes, in one pass:
// negative, zero or positive.
int CompareNames(std::string_view a, std::string_view b) {
  const std::size_t common = std::min(a.size(), b.size());
  int byBytes = 0;  // the first difference in letter case only
  for (std::size_t i = 0; i < common; ++i) {
    const char x = a[i], y = b[i];
    if (x == y) continue;
    const auto lowerX = static_cast<unsigned char>(AsciiLower(x));
    const auto lowerY = static_cast<unsigned char>(AsciiLower(y));
    if (lowerX != lowerY) return lowerX < lowerY ? -1 : 1;
    if (byBytes == 0)
      byBytes = static_cast<unsigned char>(x) < static_cast<unsigned char>(y) ? -1 : 1;
  }
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  return byBytes;
}

// A name's first eight bytes in lower case as one number that orders as they do
// (a shorter name is padded with zeros, below every byte a name can hold).
std::uint64_t CaseBlindPrefix(std::string_view name) {
  std::uint64_t prefix = 0;
  for (std::size_t i = 0; i < 8; ++i)
    prefix =
        (prefix << 8) | (i < name.size() ? static_cast<unsigned char>(AsciiLower(name[i])) : 0u);
  return prefix;
}

// The order of `count` names (nameOf(i) gives the i-th) ascending by name, letter case
// ignored first, then byte order; equal names keep their order. Most names differ in
// their first eight bytes, so those are compared as numbers and only ties compare the
// whole names. The position decides the last ties, which makes the order total, so the
// plain sort gives the stable result without a merge buffer.
template <typename NameOf>
std::vector<std::size_t> NameOrder(std::size_t count, NameOf nameOf) {
  std::vector<std::uint64_t> prefixes(count);
  std::vector<std::size_t> order(count);
  for (std::size_t i = 0; i < count; ++i) {
    prefixes[i] = CaseBlindPrefix(nameOf(i));
    order[i] = i;
  }
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    if (prefixes[a] != prefixes[b]) return prefixes[a] < prefixes[b];
    const int byName = CompareNames(nameOf(a), nameOf(b));
    return byName != 0 ? byName < 0 : a < b;
  });
  return order;
}

// The row of a file without a recorder block that carries GUANO fields (a cleaned copy,
// or any detector's recording): the columns filled from its fields. False when it has
// none; only RIFF WAVE files are looked into.
bool ReadGuanoRow(const std::string& path, const uint8_t* leading, std::size_t count,
                  ListedFile& file) {
  if (count < 12 || std::memcmp(leading, "RIFF", 4) != 0 ||
      std::memcmp(leading + 8, "WAVE", 4) != 0)
    return false;
  std::optional<GuanoFields> fields = ReadGuanoFields(path);
  if (!fields || fields->empty()) return false;
  const auto value = [&](const char* key) {
    const std::string* found = FindGuanoValue(*fields, key);
    return found != nullptr ? *found : std::string();
  };
  DataFileHeader& h = file.header;
  h = DataFileHeader{};
  h.path = path;
  h.present = true;
  h.recorderFileName = value("Original Filename");
  // Shown as the recorder's dates are: "2010-03-15 12:34:56", the offset in its own column.
  h.recordingDateText = value("Timestamp").substr(0, 19);
  if (h.recordingDateText.size() > 10 && h.recordingDateText[10] == 'T')
    h.recordingDateText[10] = ' ';
  h.gpsTime = value("ORV|GPS Time");
  double latitude = 0, longitude = 0;
  if (ParseLocPosition(value("Loc Position"), latitude, longitude)) {
    h.gpsLatitude = DegreesText(latitude);
    h.gpsLongitude = DegreesText(longitude);
  } else {
    h.gpsLatitude = value("ORV|GPS Latitude");
    h.gpsLongitude = value("ORV|GPS Longitude");
  }
  h.firmware = value("Firmware Version");
  file.guano = std::move(*fields);
  return true;
}

// A row of the list from a file's leading bytes; false when the file is none.
bool ReadRow(const std::string& folder, const std::string& name, const uint8_t* leading,
             std::size_t count, ListedFile& file) {
  RecorderBlock block = LenientRecorderBlock(leading, count);
  file.name = name;
  if (block[kRecorderFileNameOffset] == 0)
    return ReadGuanoRow(JoinFolder(folder, name), leading, count, file);
  file.guano.clear();
  file.header = ParseRecorderBlock(JoinFolder(folder, file.name), block);
  return true;
}

}  // namespace

std::string ResolveListFolder(const std::string& path) {
  std::string folder = path.substr(0, std::min(path.size(), kMaxFolderLength));
  struct stat st {};
  if (StatPath(folder, &st) == 0 && !S_ISDIR(st.st_mode)) folder = FolderPart(folder);
  return folder;
}

std::string ListFallbackFolder() {
#ifdef _WIN32
  const char* drive = std::getenv("SystemDrive");
  return drive ? drive : "C:\\";
#else
  return "/";
#endif
}

std::vector<ListedFile> ListRecordedFiles(const std::string& folder) {
  std::vector<ListedFile> files;
  FolderReader reader(folder);
  uint8_t leading[kLeadingBytes];
  // The rows are taken in one allocation of the size the folder can need: growing the
  // list step by step moved every row and touched fresh memory each time, which cost
  // more than reading the files.
  files.reserve(reader.CountEntries());
  std::string name;
  while (reader.NextFile(name)) {
    std::size_t count = ReadLeading(reader, name, leading);
    // Built in place: a row is nine strings, and moving them costs more than reading.
    ListedFile& file = files.emplace_back();
    if (!ReadRow(folder, name, leading, count, file)) files.pop_back();
  }
  return files;
}

void SortByFileName(std::vector<ListedFile>& files) {
  std::vector<std::size_t> order =
      NameOrder(files.size(), [&](std::size_t i) -> std::string_view { return files[i].name; });
  // The rows are put in place by following the permutation's cycles, so no second
  // table is built.
  for (std::size_t start = 0; start < order.size(); ++start) {
    if (order[start] == start) continue;
    ListedFile held = std::move(files[start]);
    std::size_t at = start;
    while (order[at] != start) {
      std::size_t from = order[at];
      files[at] = std::move(files[from]);
      order[at] = at;
      at = from;
    }
    files[at] = std::move(held);
    order[at] = at;
  }
}

void ForEachRecordedFileByName(const std::string& folder,
                               const std::function<void(const ListedFile&)>& visit) {
  FolderReader reader(folder);
  // The names one after another in one buffer (a string each took a folder's worth of
  // fresh memory more), with room for names of 32 bytes, far more than the recorder
  // writes: pages of the room that are never written are never touched, and growing
  // would copy them all.
  const std::size_t entries = reader.CountEntries();
  std::string names;
  names.reserve(entries * 32);
  std::vector<std::size_t> ends;
  ends.reserve(entries);
  std::string name;
  while (reader.NextFile(name)) {
    names += name;
    ends.push_back(names.size());
  }
  const auto nameAt = [&](std::size_t i) -> std::string_view {
    const std::size_t begin = i == 0 ? 0 : ends[i - 1];
    return std::string_view(names).substr(begin, ends[i] - begin);
  };
  const std::vector<std::size_t> order = NameOrder(ends.size(), nameAt);
  uint8_t leading[kLeadingBytes];
  ListedFile file;
  for (std::size_t index : order) {
    name.assign(nameAt(index));
    std::size_t count = ReadLeading(reader, name, leading);
    if (ReadRow(folder, name, leading, count, file)) visit(file);
  }
}

std::vector<std::string> ListHeadingRow() {
  std::vector<std::string> row;
  for (const auto& column : kListColumns) row.emplace_back(column.heading);
  return row;
}

std::vector<std::string> ListRowCells(const ListedFile& file) {
  const DataFileHeader& h = file.header;
  return {file.name,          h.recordingDateText, h.gpsLatitude, h.gpsLongitude,
          h.recorderFileName, h.firmware,          h.path};
}

std::vector<std::string> ExportHeadingRow() {
  std::vector<std::string> row = ListHeadingRow();
  for (const char* heading : {"ISO time", "UTC offset", "Latitude", "Longitude"})
    row.emplace_back(heading);
  return row;
}

namespace {

// The four cells for tools after the list's seven.
std::array<std::string, 4> ToolCells(const ListedFile& file) {
  const RecordingPlace place = PlaceOf(file);
  return {place.timestamp.value_or(""), place.utcOffset ? OffsetText(*place.utcOffset) : "",
          place.latitude ? DegreesText(*place.latitude) : "",
          place.longitude ? DegreesText(*place.longitude) : ""};
}

}  // namespace

std::vector<std::string> ExportRowCells(const ListedFile& file) {
  std::vector<std::string> row = ListRowCells(file);
  for (std::string& cell : ToolCells(file)) row.push_back(std::move(cell));
  return row;
}

std::vector<std::vector<std::string>> BuildExportRows(const std::vector<ListedFile>& files,
                                                      const std::vector<std::size_t>& selected) {
  std::vector<std::vector<std::string>> rows;
  rows.push_back(ExportHeadingRow());
  if (selected.empty()) {
    for (const auto& file : files) rows.push_back(ExportRowCells(file));
  } else {
    for (std::size_t index : selected)
      if (index < files.size()) rows.push_back(ExportRowCells(files[index]));
  }
  return rows;
}

ExportFormat ExportFormatForExtension(const std::string& extension) {
  std::string lower = LowerCase(extension);
  if (lower == "txt" || lower == "tsv") return {ExportKind::kTab, '\t', {}};
  if (lower == "csv" || lower == "cvs") return {ExportKind::kComma, ',', {}};
  if (lower == "json") return {ExportKind::kJson, '\t', {}};
  if (lower == "geojson") return {ExportKind::kGeoJson, '\t', {}};
  if (lower == "gpx") return {ExportKind::kGpx, '\t', {}};
  if (lower == "kml") return {ExportKind::kKml, '\t', {}};
  if (lower == "xls") return {ExportKind::kNothing, '\t', {}};
  return {ExportKind::kUnknown, '\t', "Unknown file type " + extension};
}

namespace {

// Whether a cell holds control characters (other than tabs and line breaks, which become
// blanks) or bytes beyond ASCII: those go through PrintableText.
bool NeedsCleaning(std::string_view cell) {
  for (char c : cell) {
    const auto b = static_cast<uint8_t>(c);
    if (b >= 0x7F || (b < 0x20 && c != '\t' && c != '\r' && c != '\n')) return true;
  }
  return false;
}

void AppendPlainCell(std::string& line, std::string_view cell, char separator);

// One cell onto a line. Names and metadata may hold any bytes: every other control
// character is shown and every byte that is no UTF-8 becomes U+FFFD, so that a terminal
// or a reader of the file gets text only.
void AppendCell(std::string& line, std::string_view cell, char separator) {
  if (!NeedsCleaning(cell)) return AppendPlainCell(line, cell, separator);
  std::string blanked(cell);
  for (char& c : blanked)
    if (c == '\t' || c == '\r' || c == '\n') c = ' ';
  AppendPlainCell(line, PrintableText(blanked), separator);
}

void AppendPlainCell(std::string& line, std::string_view cell, char separator) {
  // One vectorised search per character that needs care (find_first_of searches its
  // set once per character of the cell: a third of the time of a long listing).
  const auto holds = [cell](char c) {
    return !cell.empty() && std::memchr(cell.data(), c, cell.size()) != nullptr;
  };
  const bool quote = separator == ',' && (holds(',') || holds('"'));
  if (!quote && !holds('\t') && !holds('\r') && !holds('\n')) {
    line += cell;
    return;
  }
  if (quote) line += '"';
  for (char c : cell) {
    if (c == '\t' || c == '\r' || c == '\n') c = ' ';
    if (quote && c == '"') line += '"';
    line += c;
  }
  if (quote) line += '"';
}

}  // namespace

std::string FormatExportLine(const std::vector<std::string>& cells, char separator) {
  std::string line;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (i > 0) line += separator;
    AppendCell(line, cells[i], separator);
  }
  return line;
}

void AppendListRow(std::string& out, const ListedFile& file, char separator) {
  const DataFileHeader& h = file.header;
  const std::string* cells[kListColumnCount] = {
      &file.name,          &h.recordingDateText, &h.gpsLatitude, &h.gpsLongitude,
      &h.recorderFileName, &h.firmware,          &h.path};
  for (std::size_t i = 0; i < kListColumnCount; ++i) {
    if (i > 0) out += separator;
    AppendCell(out, *cells[i], separator);
  }
  for (const std::string& cell : ToolCells(file)) {
    out += separator;
    AppendCell(out, cell, separator);
  }
}

namespace {

// Empty after a write that worked; else "Unable to create " with the file, why and what
// to do.
std::string CreateMessage(const std::string& path, int error) {
  if (error == 0) return {};
  return "Unable to create " + path + ": " + FileErrorText(error) + ".";
}

}  // namespace

std::string WriteExportTable(const std::string& path,
                             const std::vector<std::vector<std::string>>& rows, char separator,
                             bool replaceExisting) {
  std::string content;
  for (const auto& row : rows) {
    for (std::size_t i = 0; i < row.size(); ++i) {
      if (i > 0) content += separator;
      AppendCell(content, row[i], separator);
    }
    content += "\r\n";
  }
  return CreateMessage(path,
                       WriteFileAtomically(path, content,
                                           replaceExisting ? AtomicFileWriter::Existing::kReplace
                                                           : AtomicFileWriter::Existing::kKeep));
}

std::string ExportList(const std::string& path, const std::string& extension,
                       const std::vector<ListedFile>& files,
                       const std::vector<std::size_t>& selected, bool replaceExisting) {
  ExportFormat format = ExportFormatForExtension(extension);
  switch (format.kind) {
    case ExportKind::kNothing:
      return {};
    case ExportKind::kUnknown:
      return format.message;
    case ExportKind::kTab:
    case ExportKind::kComma:
    case ExportKind::kJson:
    case ExportKind::kGeoJson:
    case ExportKind::kGpx:
    case ExportKind::kKml:
      break;
  }
  struct stat target {};
  if (StatPath(path, &target) == 0) {
    // The list must never take the place of one of the recordings it lists.
    for (const auto& file : files)
      if (SameFile(path, file.header.path))
        return "Unable to create " + path +
               ": it is one of the listed recordings; choose another name.";
  }
  if (format.kind != ExportKind::kTab && format.kind != ExportKind::kComma) {
    std::vector<ListedFile> chosen;
    if (selected.empty()) chosen = files;
    for (std::size_t index : selected)
      if (index < files.size()) chosen.push_back(files[index]);
    return CreateMessage(path,
                         WriteFileAtomically(path, ListDocument(format.kind, chosen),
                                             replaceExisting ? AtomicFileWriter::Existing::kReplace
                                                             : AtomicFileWriter::Existing::kKeep));
  }
  return WriteExportTable(path, BuildExportRows(files, selected), format.separator,
                          replaceExisting);
}

}  // namespace tk6200
