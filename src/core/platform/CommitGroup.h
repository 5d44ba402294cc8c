#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/AtomicFileWriter.h"

namespace tk6200 {

// Copies written into one folder but not yet renamed: a batch waits for the disk once per
// group instead of twice per copy. A group is small enough that a stop or a crash loses
// little work (only hidden temporary files, never a target) and that its open files stay
// well within a process's limit. Where the system cannot flush a whole file system, every
// copy is a group of its own and flushes itself. Existing targets are never replaced.
class CommitGroup {
 public:
  static constexpr std::size_t kMostCopies = 256;
  static constexpr uint64_t kMostBytes = 256ull << 20;

  // Checks a copy once it is durable, before its rename: 0, or an errno value that keeps
  // it from its name (the temporary file is then removed).
  using Check = std::function<int(const std::string& temporaryPath)>;
  // Told the outcome of each copy: 0 (it stands under its name) or an errno value
  // (EEXIST: the target appeared meanwhile).
  using Done = std::function<void(int error)>;

  // folder: where the copies go, or the top of the folders they go to (one file system).
  explicit CommitGroup(std::string folder);
  ~CommitGroup();
  CommitGroup(const CommitGroup&) = delete;
  CommitGroup& operator=(const CommitGroup&) = delete;

  // Whether a copy of the group is bound for this target.
  bool Holds(const std::string& target) const { return targets_.count(target) != 0; }
  bool Full() const;
  // Takes a written (open) copy; Commit decides its fate.
  void Add(std::unique_ptr<AtomicFileWriter> writer, uint64_t bytes, Done done, Check check = {});
  // Makes the copies durable, checks each and renames it to its target.
  void Commit();

 private:
  struct Pending {
    std::unique_ptr<AtomicFileWriter> writer;
    Done done;
    Check check;
  };
  std::string folder_;
  std::vector<Pending> pending_;
  std::set<std::string> targets_;
  uint64_t bytes_ = 0;
  std::size_t mostCopies_;
};

}  // namespace tk6200
