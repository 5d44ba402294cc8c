#include "datafiles/SurveyFile.h"

#include <cstdint>
#include <vector>

#include "platform/RegularFileReader.h"

namespace tk6200 {

std::optional<GuanoFields> ReadSurveyFile(const std::string& path, std::string* message) {
  // A survey file is a page of text; anything larger is not one.
  constexpr std::size_t kLargestSurveyFile = 1u << 20;
  RegularFileReader in;
  std::vector<uint8_t> bytes;
  if (in.Open(path) != 0 || in.ReadAll(bytes, kLargestSurveyFile) != 0) {
    *message = "Unable to read file '" + path + "'!";
    return std::nullopt;
  }
  std::string reason;
  std::optional<GuanoFields> fields = ParseSurveyText(
      std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), &reason);
  if (!fields) *message = "File '" + path + "': " + reason;
  return fields;
}

}  // namespace tk6200
