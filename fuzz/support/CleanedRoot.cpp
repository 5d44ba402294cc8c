/*
 * Walks the root entries once, counting labels and files, and ends the run at the first entry out
 * of place. A label passes only while no file has been counted. An empty root passes, since the
 * closing check sets upper bounds only.
 */
#include "support/CleanedRoot.h"

#include <cstddef>

#include "card/operations/RootCleanup.h"
#include "support/FuzzCheck.h"
#include "support/VolumeView.h"

namespace tk6200::fuzz {

void CheckCleanedRoot(SparseDevice& volume, bool profileAllowed) {
  VolumeView view(volume);
  FUZZ_CHECK(view.Ok(), "a cleaned card mounts");
  std::size_t labels = 0;
  std::size_t files = 0;
  for (const fat::DirEntry& entry : view.Root().entries) {
    if (entry.IsLabel()) {
      FUZZ_CHECK(files == 0, "the label stays first");
      ++labels;
      continue;
    }
    ++files;
    FUZZ_CHECK(profileAllowed && !entry.IsDirectory() &&
                   RootCleanup::IsProfileSlot(entry.shortField.data()),
               "only the profile stays beside the label");
  }
  FUZZ_CHECK(labels <= 1 && files <= 1, "one label and one profile at most");
}

}  // namespace tk6200::fuzz
