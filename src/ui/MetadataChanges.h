#pragma once

#include <string>
#include <vector>

#include "datafiles/Guano.h"

namespace tk6200::ui {

// The changes to the GUANO metadata of selected files the user asked for.
struct MetadataChanges {
  GuanoFields set;
  std::vector<std::string> remove;
};

}  // namespace tk6200::ui
