// A folder of recordings (or a card the system mounted), walked to any depth.
#include <algorithm>
#include <filesystem>
#include <system_error>

#include "card/offload/OffloadSource.h"
#include "datafiles/FileIo.h"
#include "platform/FileSystemCalls.h"
#include "platform/RegularFileReader.h"

namespace tk6200 {
namespace {

namespace fs = std::filesystem;

// u8string gives UTF-8 whatever the platform's narrow encoding is, and its char8_t units are
// copied one by one into a plain string.
std::string Utf8(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

fs::path PathOf(const std::string& utf8) {
  return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

class FolderSource : public OffloadSource {
 public:
  explicit FolderSource(std::string folder) : folder_(std::move(folder)) {}

  // The folder's own name stands for a label ("/media/KORVANEL/" gives "KORVANEL").
  std::string Label() const override {
    // Making the path absolute gives "." a name too: in /data/night it becomes /data/night/ once
    // normalized, whose filename is empty, so the parent path supplies "night". The root folder
    // keeps an empty label.
    fs::path path = fs::absolute(PathOf(folder_)).lexically_normal();
    if (path.filename().empty()) path = path.parent_path();
    return Utf8(path.filename());
  }
  std::string Serial() const override { return {}; }
  const std::vector<SourceFile>& Files() const override { return files_; }
  const std::vector<std::string>& Problems() const override { return problems_; }

  // Fills files_ and problems_ before the source is handed out. A file whose size cannot be read
  // becomes a problem line and the walk goes on; a failed increment ends it but keeps the files
  // found so far.
  void Walk() {
    std::error_code error;
    const fs::path root = PathOf(folder_);
    fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, error);
    if (error) problems_.push_back(folder_ + ": the folder cannot be read");
    for (; !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
      // Only regular files: a pipe or device would block the read, a link could lead out.
      if (!it->is_regular_file(error) || it->is_symlink(error)) continue;
      SourceFile file;
      // Kept relative to the root with a leading slash: /mnt/a/x/1.wav under /mnt/a becomes
      // "/x/1.wav".
      file.path = "/" + Utf8(it->path().lexically_relative(root).generic_u8string());
      file.name = Utf8(it->path().filename());
      file.size = it->file_size(error);
      file.readableBytes = file.size;
      if (error) {
        problems_.push_back(file.path + ": cannot be read");
        error.clear();
        continue;
      }
      files_.push_back(std::move(file));
    }
    if (error) problems_.push_back(folder_ + ": the folder cannot be read whole");
  }

  SourceRead Read(const SourceFile& file, const SourceSink& sink) override {
    SourceRead result;
    RegularFileReader in;
    // substr(1) drops the leading slash, because joining an absolute path with operator/ would
    // discard folder_.
    if (int rc = in.Open(Utf8(PathOf(folder_) / PathOf(file.path.substr(1)))); rc != 0) {
      result.error = "cannot be opened";
      return result;
    }
    buffer_.resize(1u << 20);
    while (result.bytes < file.readableBytes) {
      const size_t n = ReadUpTo(in.Fd(), buffer_.data(), buffer_.size());
      if (n == 0) break;
      // A file that grew since the walk is cut at the size seen then: with 10 bytes left and 50
      // read, only 10 go to the sink.
      const size_t take =
          static_cast<size_t>(std::min<uint64_t>(n, file.readableBytes - result.bytes));
      // A sink that returns false stops the read without an error, and the refused chunk is not
      // counted in bytes.
      if (!sink(buffer_.data(), take)) return result;
      result.bytes += take;
      if (n < buffer_.size()) break;
    }
    if (result.bytes < file.readableBytes) result.error = "the file ended early";
    return result;
  }

 private:
  std::string folder_;
  std::vector<SourceFile> files_;
  std::vector<std::string> problems_;
  std::vector<uint8_t> buffer_;
};

}  // namespace

std::unique_ptr<OffloadSource> OpenFolderSource(const std::string& folder, std::string* error) {
  std::error_code code;
  if (!fs::is_directory(PathOf(folder), code)) {
    *error = "Folder '" + folder + "' not found!";
    return nullptr;
  }
  auto source = std::make_unique<FolderSource>(folder);
  source->Walk();
  return source;
}

std::unique_ptr<OffloadSource> OpenOffloadSource(const std::string& path, bool recover,
                                                 std::string* error, const DeviceOpener& opener) {
  std::error_code code;
  // A path that is no directory, a missing one included, goes to OpenCardSource; recover and
  // opener play no part for folders.
  if (fs::is_directory(PathOf(path), code)) return OpenFolderSource(path, error);
  return OpenCardSource(path, recover, error, opener);
}

}  // namespace tk6200
