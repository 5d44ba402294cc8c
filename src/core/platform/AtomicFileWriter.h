#pragma once

#include <string>
#include <string_view>

namespace tk6200 {

// Writes a user's file so that it is either complete or untouched: the bytes go to a
// temporary file in the target's folder, which is flushed to the disk and then renamed
// over the target. A failure on the way (full disk, quota, lost device) removes the
// temporary file and leaves an existing target exactly as it was. SIGINT, SIGTERM and
// SIGHUP remove the temporary files being written before the process ends; those of a
// killed process are removed by the first writer of a later run into the same folder.
class AtomicFileWriter {
 public:
  // What Commit does when the target exists.
  enum class Existing { kReplace, kKeep };

  explicit AtomicFileWriter(std::string target);
  ~AtomicFileWriter();
  AtomicFileWriter(const AtomicFileWriter&) = delete;
  AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

  // Creates the temporary file; 0 or an errno value. A target that exists but is not a
  // regular file (folder, device, pipe) is refused with EISDIR or EINVAL, one that the
  // user may not write with EACCES.
  int Open();
  // The temporary file's descriptor for writing, valid after a successful Open.
  int Fd() const { return fd_; }
  // Appends bytes to the temporary file; 0 or an errno value.
  int Write(std::string_view bytes);
  // Who makes the bytes durable before the rename: Commit itself, or the caller, who
  // has called SyncFileSystemOf after the file was written (and then SyncFolder).
  enum class Flush { kThisFile, kAlreadyDone };
  // Flushes, closes and renames the temporary file to the target; 0 or an errno value
  // (EEXIST with kKeep when the target exists). The temporary file is gone either way.
  int Commit(Existing existing = Existing::kReplace, Flush flush = Flush::kThisFile);

  const std::string& Target() const { return target_; }
  // Where the bytes are until Commit (for reading them back); empty when not open.
  const std::string& TemporaryPath() const { return temporary_; }

 private:
  void Discard();

  std::string target_;
  std::string temporary_;
  int fd_ = -1;
  int slot_ = -1;  // where the signal handler finds the temporary file (Linux)
};

// Makes every file written so far on the file system that holds `folder` durable in one
// wait: a batch of small files then waits for the disk once, not twice per file. 0, or an
// errno value (ENOSYS where the system cannot: each Commit must then flush its own file).
int SyncFileSystemOf(const std::string& folder);
// Whether this system has SyncFileSystemOf at all (asked without touching the disk).
bool CanSyncFileSystem();
// Makes the renames into `folder` durable (after commits with Flush::kAlreadyDone).
void SyncFolder(const std::string& folder);

// The whole of AtomicFileWriter in one call: 0 or an errno value.
int WriteFileAtomically(const std::string& target, std::string_view content,
                        AtomicFileWriter::Existing existing = AtomicFileWriter::Existing::kReplace);

}  // namespace tk6200
