#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/OpenCardDevice.h"

namespace tk6200 {

// One file of a card as the offload sees it.
struct SourceFile {
  std::string path;           // on the card, "/FOLDER/NAME.WAV" (UTF-8)
  std::string name;           // the file's own name
  uint64_t size = 0;          // as its entry says
  uint32_t firstCluster = 0;  // 0 in a folder source
  uint32_t clusters = 0;      // of its chain as far as it can be followed
  std::string damage;         // why it cannot be read whole; empty when it can
  bool recovered = false;     // a lost chain that begins like a recording, not a file

  // The bytes a copy gets: all of them, or as many as the chain holds.
  uint64_t readableBytes = 0;
};

// What a read delivered: bytes, and the reason it stopped early (empty when it did not).
struct SourceRead {
  uint64_t bytes = 0;
  std::string error;
};

// Takes the next piece of a file; false stops the read.
using SourceSink = std::function<bool(const uint8_t* bytes, std::size_t length)>;

// A card (or folder) to offload, opened read only. The card is never written.
class OffloadSource {
 public:
  virtual ~OffloadSource() = default;
  virtual std::string Label() const = 0;
  // The volume serial number ("1A2B-3C4D"); empty for a folder.
  virtual std::string Serial() const = 0;
  // Every file, folders walked; damaged ones carry their reason. Problems that concern
  // no single file (a folder that cannot be read) are in Problems().
  virtual const std::vector<SourceFile>& Files() const = 0;
  virtual const std::vector<std::string>& Problems() const = 0;
  // Delivers the file's readable bytes in order, in pieces of at most 1 MiB.
  virtual SourceRead Read(const SourceFile& file, const SourceSink& sink) = 0;
};

// Opens a FAT32 card or card image read only through our own FAT model and walks it;
// with recover, lost chains that begin with "RIFF" are listed as recovered recordings.
// Nothing, with the reason in *error, when it is no FAT32 volume.
std::unique_ptr<OffloadSource> OpenCardSource(const std::string& path, bool recover,
                                              std::string* error,
                                              const DeviceOpener& opener = OpenCardDevice);

// A folder (a card the system mounted, a folder of recordings), walked to any depth.
std::unique_ptr<OffloadSource> OpenFolderSource(const std::string& folder, std::string* error);

// A folder gives a folder source, anything else a card source.
std::unique_ptr<OffloadSource> OpenOffloadSource(const std::string& path, bool recover,
                                                 std::string* error,
                                                 const DeviceOpener& opener = OpenCardDevice);

}  // namespace tk6200
