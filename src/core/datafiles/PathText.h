#pragma once

// Path texts as the dialogs split them: Windows paths at backslashes and colons,
// Linux paths at slashes. Windows takes a slash for a backslash too (typed paths,
// command-line arguments), so there a slash splits as well.

#include <string>

namespace tk6200 {

#ifdef _WIN32
inline constexpr char kPathSeparator = '\\';
inline constexpr const char* kPathSeparators = "\\/";
#else
inline constexpr char kPathSeparator = '/';
inline constexpr const char* kPathSeparators = "/";
#endif

// Whether a character ends a folder name in a path text.
bool IsPathSeparator(char c);

// The name part used for suggested save names: after the last separator (on Windows,
// failing that, after the first colon); the whole path when there is none.
std::string SuggestionBaseName(const std::string& path);

// The name part used for copy targets: after the last separator (on Windows, the last
// backslash or colon, whichever comes later); the whole path when there is none.
std::string CopySourceName(const std::string& path);

// Whether `name`, built from what the user typed or a file holds, names an entry directly
// inside a folder: not empty, not "." or "..", no separator and no zero byte (on Windows
// no colon either, which would name a drive or a stream).
bool IsNameInFolder(const std::string& name);

// folder + separator + name when the name stays inside the folder, else empty: every path
// built from user text goes through here.
std::string PathInFolder(const std::string& folder, const std::string& name);

// The folder part: everything before the last separator; "." for a bare name and the
// separator itself for a name in the root.
std::string FolderPart(const std::string& path);

}  // namespace tk6200
