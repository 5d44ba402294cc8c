#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "card/session/CardSession.h"

namespace tk6200 {

// The clean stage on a mounted card: PROFILE.INI right after the volume label, every
// other entry of the root directory (all of its clusters) removed with its clusters
// freed, and the profile's first cluster moved to the lowest free cluster below it.
// The first three steps only decide, and check every chain they would touch; nothing
// reaches the card before WriteRootDir, which writes in an order that leaves at most
// lost clusters wherever it is stopped: the directory first, then the freed FAT entries,
// then the FSInfo counts.
class RootCleanup {
 public:
  explicit RootCleanup(CardSession& session);

  // True when a file whose 8.3 name begins with PROFILE stands in the root directory;
  // it will follow the label. Nothing is done for an empty profile text.
  bool PlaceProfileFirst(const std::string& profile);
  // Decides what goes: everything but the label and (with a profile text) the profile.
  // False when a chain to be freed is damaged (named in the log) or cannot be read.
  bool RemoveAllButProfile(const std::string& profile);
  // Decides the move of the named file's first cluster to the lowest cluster below it
  // that is free once the removed entries are gone. False when there is none.
  bool MoveFatForFile(const std::string& name);
  // Writes everything decided; false when a write failed.
  bool WriteRootDir();

  // Whether the root directory holds a file whose 8.3 name begins with PROFILE.
  bool HasProfileFile();

  // A file slot whose name starts with PROFILE, in any letter case.
  static bool IsProfileSlot(const uint8_t* slot);
  // A file slot named PROFILE.INI, in any letter case.
  static bool IsProfileIniSlot(const uint8_t* slot);
  // Why the plan was refused (a damaged chain) and what to do; empty otherwise.
  const std::string& Refusal() const { return refusal_; }
  // Clusters the decided removal frees.
  size_t ClustersToFree() const { return toFree_.size(); }

 private:
  struct Move {
    uint32_t first = 0;
    uint32_t target = 0;
    size_t slot = 0;
    std::vector<uint8_t> data;
  };
  const fat::DirListing& Listing();
  std::optional<size_t> FindProfileSlot();
  std::optional<size_t> FindLabelSlot();
  bool Plan(std::optional<size_t> keepSlot);
  bool Collect(uint32_t first, const std::string& name, bool isFolder);
  bool Refuse(const std::string& name, const char* reason);
  void FailedWrite();

  CardSession& session_;
  fat::Directory& root_;
  fat::AllocationTable& table_;
  bool withProfile_ = false;
  std::set<uint32_t> keep_;
  std::set<uint32_t> toFree_;
  std::optional<Move> move_;
  bool planned_ = false;
  std::string refusal_;
  std::optional<fat::DirListing> listing_;  // the root as loaded, until Plan changes it
};

}  // namespace tk6200
