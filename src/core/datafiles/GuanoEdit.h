#pragma once

#include <string>
#include <vector>

#include "datafiles/Guano.h"

namespace tk6200 {

struct GuanoEditResult {
  bool ok = false;
  std::string message;
};

// Changes the GUANO fields of a WAV file in place: `set` fields replace those of their
// key (or are added), `remove` keys go. The file is written anew beside itself and
// renamed over it when complete: every other chunk, pad bytes and the samples stay byte
// for byte, the "guan" chunk keeps its place (a file without one gets it at the end)
// and the RIFF size is set to the new length. A failure leaves the file as it was.
GuanoEditResult EditGuanoFields(const std::string& path, const GuanoFields& set,
                                const std::vector<std::string>& remove);

// The fields after the edit: `set` merged in, `remove` keys taken out.
GuanoFields EditedFields(GuanoFields fields, const GuanoFields& set,
                         const std::vector<std::string>& remove);

}  // namespace tk6200
