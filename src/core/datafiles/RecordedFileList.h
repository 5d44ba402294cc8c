#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "datafiles/DataFileHeader.h"
#include "datafiles/Guano.h"

namespace tk6200 {

// One row of the file management list: the name in the folder and its header. A
// cleaned copy (a WAV file with a "guan" chunk and no recorder block) is listed too: its
// header is filled from its GUANO fields, which it keeps in `guano`.
struct ListedFile {
  std::string name;
  DataFileHeader header;
  GuanoFields guano = {};  // empty for a recording with its recorder block
};

// One column of the list: heading and width in pixels.
struct ListColumn {
  const char* heading;
  int width;
};

inline constexpr std::size_t kListColumnCount = 7;
inline constexpr std::array<ListColumn, kListColumnCount> kListColumns{{
    {"File name", 100},
    {"Recorded date", 120},
    {"GPS Latitude", 100},
    {"GPS Longitude", 100},
    {"Original file name", 90},
    {"Firmware", 90},
    {"Path", 400},
}};
inline constexpr int kListPathColumn = 6;

// Save dialog of "Export": comma-separated output is offered under both extensions.
inline constexpr const char* kExportFilter =
    "Text Files (*.txt)|*.txt|Comma Separated Files (*.csv)|*.csv|"
    "Comma Separated Files (*.cvs)|*.cvs|Tab Separated Files (*.tsv)|*.tsv|"
    "JSON Files (*.json)|*.json|GeoJSON Files (*.geojson)|*.geojson|"
    "GPX Files (*.gpx)|*.gpx|KML Files (*.kml)|*.kml||";
inline constexpr const char* kExportDefaultExtension = "txt";
inline constexpr const char* kNoFilesSelectedMessage = "No files selected!";
inline constexpr const char* kFolderNameFailedMessage = "Getting directory name failed";

// The folder a list is made for: at most 519 characters; a path naming an existing file
// gives that file's folder.
std::string ResolveListFolder(const std::string& path);

// The folder listed when the folder picker gives nothing usable.
std::string ListFallbackFolder();

// Every file (not folder) directly in `folder` whose header is present or that carries
// GUANO fields, in the order the directory enumeration gives them; hidden files included.
std::vector<ListedFile> ListRecordedFiles(const std::string& folder);

// Sorts rows ascending by file name (letter case ignored first, then byte order).
void SortByFileName(std::vector<ListedFile>& files);

// The rows of ListRecordedFiles in SortByFileName's order, handed to `visit` one at a
// time (the row is valid only during the call): a listing of thousands of files holds
// their names, not their rows.
void ForEachRecordedFileByName(const std::string& folder,
                               const std::function<void(const ListedFile&)>& visit);

// The headings of the seven columns.
std::vector<std::string> ListHeadingRow();

// The seven cell texts of one row.
std::vector<std::string> ListRowCells(const ListedFile& file);

// Exported tables have four columns more, for tools: the ISO date and time, the UTC
// offset, and latitude and longitude in decimal degrees (empty where unknown).
std::vector<std::string> ExportHeadingRow();
std::vector<std::string> ExportRowCells(const ListedFile& file);

// The export table: the heading row, then the selected rows (indices into `files`, in
// the order given) or every row when `selected` is empty.
std::vector<std::vector<std::string>> BuildExportRows(const std::vector<ListedFile>& files,
                                                      const std::vector<std::size_t>& selected);

// What an export extension asks for.
enum class ExportKind { kTab, kComma, kJson, kGeoJson, kGpx, kKml, kNothing, kUnknown };
struct ExportFormat {
  ExportKind kind = ExportKind::kUnknown;
  char separator = '\t';  // for Tab and Comma
  std::string message;    // "Unknown file type " + extension for Unknown
};

// "txt" or "tsv" -> tab, "csv" or "cvs" -> comma, "json" -> JSON, "geojson", "gpx" and
// "kml" -> map points, "xls" -> nothing, else unknown; case ignored.
ExportFormat ExportFormatForExtension(const std::string& extension);

// One line of the table without its line end; a tab or line break inside a cell becomes
// a blank, so a row is always one line; comma output quotes cells that hold a comma or a
// double quote.
std::string FormatExportLine(const std::vector<std::string>& cells, char separator);

// The line of ExportRowCells(file) as FormatExportLine makes it, appended to out: for
// lists of thousands of rows, without a copy of every cell.
void AppendListRow(std::string& out, const ListedFile& file, char separator);

// Writes one line per row with "\r\n" line ends to a new file renamed over an existing
// one only with replaceExisting; empty on success, else "Unable to create " with the path,
// the reason and what to do (an existing file is then unchanged).
std::string WriteExportTable(const std::string& path,
                             const std::vector<std::vector<std::string>>& rows, char separator,
                             bool replaceExisting = true);

// The whole "Export": picks the format by extension and writes; returns the message to
// show (empty when nothing is to be shown). A path naming one of the listed recordings
// is refused with "Unable to create " and the reason.
std::string ExportList(const std::string& path, const std::string& extension,
                       const std::vector<ListedFile>& files,
                       const std::vector<std::size_t>& selected, bool replaceExisting = true);

}  // namespace tk6200
