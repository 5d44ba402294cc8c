#pragma once

#include <optional>
#include <string>

#include "datafiles/Guano.h"

namespace tk6200 {

// The survey fields of a file the user keeps for a site or a night: one "KEY: VALUE" per
// line, GUANO keys with namespaces such as "NABat|Site Name" (see ParseSurveyText).
// Nothing, with the reason in *message, when it cannot be read or a line is wrong.
std::optional<GuanoFields> ReadSurveyFile(const std::string& path, std::string* message);

}  // namespace tk6200
