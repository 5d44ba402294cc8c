#pragma once

#include <string>
#include <vector>

namespace tk6200 {

// The archives this program has offloaded cards to, remembered in a plain file in the
// user's settings folder ($XDG_CONFIG_HOME/tk6200/archives, else ~/.config/tk6200/archives;
// %APPDATA%\tk6200\archives on Windows), one absolute path a line.
std::string ArchiveRegistryPath();
std::vector<std::string> KnownArchives();
// Adds the archive when it is not listed yet; 0 or an errno value.
int RememberArchive(const std::string& archive);

}  // namespace tk6200
