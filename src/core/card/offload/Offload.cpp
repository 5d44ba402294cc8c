/*
 * Copies the files of a source into night folders of an archive and reports what became of each.
 * Run sorts the files and passes them one by one to Handle, which reads the head for the date,
 * looks for a copy already there by hash, and otherwise writes a new one and hands it to the
 * commit group. A copy counts only once its group is committed: the callback then marks the item
 * and adds it to the folder's manifest, and CommitAndRecord saves the manifests that changed. The
 * summary is counted after the last commit and can be turned into JSON.
 */
#include "card/offload/Offload.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <system_error>

#include "app/Sha256.h"
#include "card/offload/NightManifest.h"
#include "datafiles/DataFileHeader.h"
#include "datafiles/FileIo.h"
#include "datafiles/GeoPosition.h"
#include "datafiles/Guano.h"
#include "datafiles/NameTemplate.h"
#include "datafiles/RecordingJson.h"
#include "datafiles/RecordingTime.h"
#include "platform/AtomicFileWriter.h"
#include "platform/CommitGroup.h"
#include "platform/FileSystemCalls.h"
#include "platform/RegularFileReader.h"

namespace tk6200 {
namespace {

namespace fs = std::filesystem;

fs::path PathOf(const std::string& utf8) {
  return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

// The size of a file in the archive; nothing when there is none.
std::optional<uint64_t> SizeOf(const std::string& path) {
  struct stat st {};
  if (LinkStatPath(path, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return static_cast<uint64_t>(st.st_size);
}

// The SHA-256 of a file on the disk; empty when it cannot be read whole.
std::string HashOfFile(const std::string& path) {
  RegularFileReader in;
  if (in.Open(path) != 0) return {};
  Sha256 hash;
  std::vector<uint8_t> buffer(1u << 20);
  uint64_t total = 0;
  while (true) {
    const size_t n = ReadUpTo(in.Fd(), buffer.data(), buffer.size());
    hash.Update(buffer.data(), n);
    total += n;
    if (n < buffer.size()) break;
  }
  // The loop takes a short read as the end, so the size has to tell a fault from the real end. The
  // empty result equals no digest, so a failed read never passes for a match.
  if (total != in.Size()) return {};
  return Sha256::Hex(hash.Finish());
}

bool IsRecordingName(const std::string& name) {
  if (name.size() < 4) return false;
  std::string ext = name.substr(name.size() - 4);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext == ".wav";
}

// Recordings first, then the other files, then the damaged ones and the recovered.
int Rank(const SourceFile& file) {
  // Tested first, so a recovered file that is also damaged ranks 3, not 2.
  if (file.recovered) return 3;
  if (!file.damage.empty()) return 2;
  return IsRecordingName(file.name) ? 0 : 1;
}

// Serves a single Run, which moves the summary out. The callbacks given to group_ hold this and an
// item's index, so the object must stay where it is until the last commit.
class Offloader {
 public:
  Offloader(OffloadSource& source, const OffloadOptions& options, const OffloadProgress& progress)
      : source_(source),
        options_(options),
        progress_(progress),
        template_{options.nameTemplate.empty() ? kDefaultOffloadName : options.nameTemplate},
        group_(options.archive),
        time_(UtcTimeText()) {
    const std::string top = options.site.empty() ? source.Label() : options.site;
    top_ = top.empty() ? "unlabelled" : SafeFileName(top);
  }

  OffloadSummary Run() {
    summary_.problems = source_.Problems();
    if (std::string problem = template_.Check(); !problem.empty()) {
      summary_.error = "Name template '" + template_.text + "': " + problem;
      return std::move(summary_);
    }
    std::error_code error;
    if (!options_.dryRun) fs::create_directories(PathOf(options_.archive), error);
    if (error || (!options_.dryRun && !fs::is_directory(PathOf(options_.archive), error))) {
      summary_.error = "Folder '" + options_.archive + "' cannot be made!";
      return std::move(summary_);
    }
    std::vector<const SourceFile*> files;
    for (const SourceFile& f : source_.Files()) {
      files.push_back(&f);
      info_.bytesTotal += f.readableBytes;
    }
    // Within a rank the path decides: /a/2.wav comes before /b/1.wav, and both come before
    // /a/note.txt, whose rank is 1.
    std::stable_sort(files.begin(), files.end(), [](const SourceFile* a, const SourceFile* b) {
      return Rank(*a) != Rank(*b) ? Rank(*a) < Rank(*b) : a->path < b->path;
    });
    info_.filesTotal = files.size();
    for (const SourceFile* file : files) {
      info_.current = file->path;
      // Asked before each file. False ends the loop, but the copies waiting in the group are still
      // committed and recorded below.
      if (progress_ && !progress_(info_)) {
        summary_.stopped = true;
        break;
      }
      Handle(*file);
      ++info_.filesDone;
    }
    // Must come before the counting: an item waiting in the group stays kFailed until its commit
    // callback says otherwise.
    CommitAndRecord();
    info_.current.clear();
    if (progress_) progress_(info_);
    for (const OffloadItem& item : summary_.items) {
      switch (item.result) {
        case OffloadResult::kCopied:
          ++summary_.copied;
          summary_.bytesCopied += item.file.readableBytes;
          // Both counts are parts of copied, and a file that is recovered and damaged counts as
          // recovered only.
          if (item.file.recovered)
            ++summary_.recovered;
          else if (!item.file.damage.empty())
            ++summary_.damaged;
          break;
        case OffloadResult::kAlreadyArchived:
          ++summary_.alreadyArchived;
          break;
        case OffloadResult::kFailed:
          ++summary_.failed;
          break;
        case OffloadResult::kWouldCopy:
          break;
      }
    }
    return std::move(summary_);
  }

 private:
  void Handle(const SourceFile& file) {
    const size_t index = summary_.items.size();
    // The item starts as kFailed, so a failing return needs to set only the message. It is
    // addressed by index, since later push_backs may move the items.
    summary_.items.push_back({file, {}, {}, OffloadResult::kFailed, {}});
    auto fail = [&](std::string message) {
      summary_.items[index].message = std::move(message);
      info_.bytesDone += file.readableBytes;
    };
    // The head tells the recording's date, and so its night.
    std::vector<uint8_t> head;
    // A chunk may be longer than the head, so the copy is cut at kLeadingBytes, and returning
    // false then ends this read early. The outcome is not checked; a short head just leaves the
    // parser less to work with.
    source_.Read(file, [&head](const uint8_t* bytes, size_t length) {
      head.insert(head.end(), bytes, bytes + std::min(length, kLeadingBytes - head.size()));
      return head.size() < kLeadingBytes;
    });
    const DataFileHeader header =
        ParseRecorderBlock({}, LenientRecorderBlock(head.data(), head.size()));
    const std::string rawDate = header.present ? header.recordingDate : std::string();
    std::string night = file.recovered         ? "recovered"
                        : !file.damage.empty() ? "damaged"
                                               : NightFolderName(rawDate);
    NameFields fields;
    fields.name = file.name;
    fields.rawDate = rawDate;
    fields.site = options_.site;
    fields.label = source_.Label();
    fields.serial = source_.Serial();
    const std::string wanted = template_.Expand(fields);
    const std::string relativeFolder = top_ + "/" + night;
    const std::string folder = options_.archive + "/" + relativeFolder;

    ManifestEntry entry;
    entry.size = file.readableBytes;
    entry.source = file.path;
    entry.clusters = file.clusters;
    entry.damage = file.damage;
    if (auto clock = ParseRecorderDate(rawDate)) entry.recorded = IsoDateTime(clock->local);
    auto latitude = ParseLatitude(header.gpsLatitude);
    auto longitude = ParseLongitude(header.gpsLongitude);
    if (header.present && latitude && longitude)
      entry.position = DegreesText(*latitude) + " " + DegreesText(*longitude);

    if (options_.dryRun) {
      // A dry run ends here with only the head read: it compares no hashes, makes no folder, and
      // uses the manifest just to find a free name.
      NightManifest& manifest = ManifestOf(folder);
      auto name = FirstFreeName(wanted, [&](const std::string& n) {
        return SizeOf(folder + "/" + n).has_value() || manifest.ByName(n) != nullptr;
      });
      summary_.items[index].target = relativeFolder + "/" + name.value_or(wanted);
      summary_.items[index].result = OffloadResult::kWouldCopy;
      info_.bytesDone += file.readableBytes;
      return;
    }
    std::error_code error;
    fs::create_directories(PathOf(folder), error);
    if (error) return fail("Folder '" + folder + "' cannot be made!");
    NightManifest& manifest = ManifestOf(folder);

    // A copy that may be there already (a second offload, or a stop after the rename and
    // before the record) is looked for by its hash, read from the card without writing.
    std::string cardHash;
    std::vector<std::string> sameSized;
    // Numbered names are tried up to the first one without a file, and those of the right size
    // become candidates. With files of 500, 800 and 500 bytes and a 500-byte source, the first and
    // third are kept.
    for (int n = 1; n <= 9999; ++n) {
      const std::string name = NumberedName(wanted, n);
      const std::optional<uint64_t> size = SizeOf(folder + "/" + name);
      if (!size) break;
      if (*size == file.readableBytes) sameSized.push_back(name);
    }
    // The same file of the same card listed already: a second offload.
    const bool listedBefore = std::any_of(
        manifest.Entries().begin(), manifest.Entries().end(), [&](const ManifestEntry& e) {
          return e.size == file.readableBytes && e.source == file.path;
        });
    // Only a hint of an earlier copy costs this extra read of the whole file; without one the file
    // goes straight to copying.
    if (listedBefore || !sameSized.empty()) {
      Sha256 hash;
      SourceRead read = source_.Read(file, [&hash](const uint8_t* bytes, size_t length) {
        hash.Update(bytes, length);
        return true;
      });
      if (read.bytes != file.readableBytes)
        return fail(file.path + ": " + (read.error.empty() ? "read error" : read.error));
      cardHash = Sha256::Hex(hash.Finish());
      // The listed file must also stand there with the right size. SizeOf gives an empty optional
      // for a missing file, which equals no number, so a deleted copy is not taken as archived.
      for (const ManifestEntry& e : manifest.Entries()) {
        if (e.sha256 == cardHash && SizeOf(folder + "/" + e.name) == file.readableBytes)
          return Already(index, relativeFolder + "/" + e.name, cardHash);
      }
      for (const std::string& name : sameSized) {
        const ManifestEntry* listed = manifest.ByName(name);
        // A listed name is judged by its recorded hash, without reading the disk. A listed match
        // has already returned above, so a match here is a file the manifest lacked; it is added
        // now and its folder marked for saving.
        const std::string there = listed ? listed->sha256 : HashOfFile(folder + "/" + name);
        if (there != cardHash) continue;
        entry.name = name;
        entry.sha256 = cardHash;
        manifest.Add(entry);
        dirty_.insert(folder);
        return Already(index, relativeFolder + "/" + name, cardHash);
      }
    }

    // A name is taken when a file stands under it, when the manifest lists it even though the file
    // is gone (Add would replace that entry), or when a copy waiting in the group holds it, which
    // the other two tests do not show yet.
    auto name = FirstFreeName(wanted, [&](const std::string& n) {
      return SizeOf(folder + "/" + n).has_value() || manifest.ByName(n) != nullptr ||
             group_.Holds(folder + "/" + n);
    });
    if (!name) return fail(file.path + ": no free name for " + wanted);
    auto writer = std::make_unique<AtomicFileWriter>(folder + "/" + *name);
    if (int rc = writer->Open(); rc != 0)
      return fail("Unable to create file '" + folder + "/" + *name + "': " + std::strerror(rc));
    Sha256 hash;
    int writeError = 0;
    SourceRead read = source_.Read(file, [&](const uint8_t* bytes, size_t length) {
      hash.Update(bytes, length);
      writeError = writer->Write(std::string_view(reinterpret_cast<const char*>(bytes), length));
      info_.bytesDone += length;
      return writeError == 0;
    });
    info_.bytesDone += file.readableBytes - std::min(read.bytes, file.readableBytes);
    // Checked before the byte count: a refused chunk also leaves the read short, and the fault
    // would then be put on the source.
    if (writeError != 0)
      return fail("Unable to write file '" + folder + "/" + *name +
                  "': " + std::strerror(writeError));
    if (read.bytes != file.readableBytes)
      return fail(file.path + ": " + (read.error.empty() ? "read error" : read.error));
    const std::string digest = Sha256::Hex(hash.Finish());
    if (!cardHash.empty() && cardHash != digest)
      return fail(file.path + ": the card gave other bytes on a second read");
    // The same bytes under another name of the folder (another path on the card): the
    // copy is not kept twice.
    for (const ManifestEntry& e : manifest.Entries()) {
      if (e.sha256 == digest && SizeOf(folder + "/" + e.name) == file.readableBytes) {
        writer.reset();
        return Already(index, relativeFolder + "/" + e.name, digest);
      }
    }
    entry.name = *name;
    entry.sha256 = digest;
    summary_.items[index].target = relativeFolder + "/" + *name;
    summary_.items[index].sha256 = digest;
    // The last callback rereads the temporary file and answers EIO when its hash differs or it
    // cannot be read; the one before it receives the outcome. Only 0 turns the item to kCopied and
    // adds it to the manifest, so a failed copy is never listed. Both capture their data by value,
    // as they may run in a later commit, when the locals of this call are gone.
    group_.Add(
        std::move(writer), file.readableBytes,
        [this, index, folder, entry](int rc) {
          OffloadItem& item = summary_.items[index];
          if (rc == 0) {
            item.result = OffloadResult::kCopied;
            ManifestOf(folder).Add(entry);
            dirty_.insert(folder);
          } else {
            item.message = rc == EIO ? "the copy of " + item.file.path + " read back otherwise"
                                     : "Unable to write file '" + folder + "/" + entry.name +
                                           "': " + std::strerror(rc);
          }
        },
        [digest](const std::string& temporary) {
          return HashOfFile(temporary) == digest ? 0 : EIO;
        });
    if (group_.Full()) CommitAndRecord();
  }

  // The target and hash describe the copy that stands in the archive, which may bear another name
  // than the template gave this file.
  void Already(size_t index, std::string target, std::string sha256) {
    OffloadItem& item = summary_.items[index];
    item.result = OffloadResult::kAlreadyArchived;
    item.target = std::move(target);
    item.sha256 = std::move(sha256);
    info_.bytesDone += item.file.readableBytes;
  }

  // Each folder's record is loaded once and kept, so entries added but not yet saved are seen by
  // later files. The reference stays valid as other folders come in, because std::map does not
  // move its elements.
  NightManifest& ManifestOf(const std::string& folder) {
    auto it = manifests_.find(folder);
    if (it != manifests_.end()) return it->second;
    NightManifest& manifest = manifests_.emplace(folder, NightManifest(folder)).first->second;
    manifest.Load();
    return manifest;
  }

  // The order matters: the commit callbacks fill the manifests and dirty_, and only then are the
  // records written. A record that fails to save becomes a problem line, while the copies keep
  // their results.
  void CommitAndRecord() {
    group_.Commit();
    for (const std::string& folder : dirty_) {
      if (int rc = ManifestOf(folder).Save(source_.Label(), source_.Serial(), time_); rc != 0)
        summary_.problems.push_back(folder + ": the record cannot be written (" +
                                    std::strerror(rc) + ")");
    }
    dirty_.clear();
  }

  OffloadSource& source_;
  const OffloadOptions& options_;
  const OffloadProgress& progress_;
  NameTemplate template_;
  CommitGroup group_;
  // Taken once, so the records saved during one run all bear the same time.
  std::string time_;
  std::string top_;
  OffloadSummary summary_;
  OffloadProgressInfo info_;
  std::map<std::string, NightManifest> manifests_;
  std::set<std::string> dirty_;
};

const char* ResultText(OffloadResult result) {
  switch (result) {
    case OffloadResult::kCopied:
      return "copied";
    case OffloadResult::kAlreadyArchived:
      return "already archived";
    case OffloadResult::kWouldCopy:
      return "would copy";
    case OffloadResult::kFailed:
      break;
  }
  return "failed";
}

}  // namespace

OffloadSummary OffloadCard(OffloadSource& source, const OffloadOptions& options,
                           const OffloadProgress& progress) {
  return Offloader(source, options, progress).Run();
}

std::string OffloadSummaryJson(const OffloadSummary& summary, const OffloadSource& source,
                               const OffloadOptions& options) {
  // bytesCopied sums readableBytes, while each file's size below is the size its source gives, so
  // the two can differ for a file readable only in part.
  std::string json = "{\n  \"card\": {\"label\": " + JsonString(source.Label()) +
                     ", \"serial\": " + JsonString(source.Serial()) +
                     "},\n  \"archive\": " + JsonString(options.archive) +
                     ",\n  \"dryRun\": " + (options.dryRun ? "true" : "false") +
                     ",\n  \"copied\": " + std::to_string(summary.copied) +
                     ",\n  \"alreadyArchived\": " + std::to_string(summary.alreadyArchived) +
                     ",\n  \"damaged\": " + std::to_string(summary.damaged) +
                     ",\n  \"recovered\": " + std::to_string(summary.recovered) +
                     ",\n  \"failed\": " + std::to_string(summary.failed) +
                     ",\n  \"bytesCopied\": " + std::to_string(summary.bytesCopied) +
                     ",\n  \"stopped\": " + (summary.stopped ? "true" : "false") +
                     ",\n  \"problems\": [";
  for (size_t i = 0; i < summary.problems.size(); ++i)
    json += (i ? ", " : "") + JsonString(summary.problems[i]);
  json += "],\n  \"files\": [";
  for (size_t i = 0; i < summary.items.size(); ++i) {
    const OffloadItem& item = summary.items[i];
    json += std::string(i ? ",\n" : "\n") + "    {\"source\": " + JsonString(item.file.path) +
            ", \"size\": " + std::to_string(item.file.size) +
            ", \"clusters\": " + std::to_string(item.file.clusters) +
            ", \"result\": " + JsonString(ResultText(item.result)) +
            ", \"target\": " + JsonString(item.target) +
            ", \"sha256\": " + JsonString(item.sha256) +
            ", \"damage\": " + JsonString(item.file.damage) +
            ", \"message\": " + JsonString(item.message) + "}";
  }
  // Nothing follows the opening bracket until the first item adds its line feed, so an empty list
  // closes as [].
  json += summary.items.empty() ? "]\n}\n" : "\n  ]\n}\n";
  return json;
}

}  // namespace tk6200
