#include "platform/CardList.h"

// Placeholder until the platform card list lands.
namespace tk6200 {

std::vector<CardItem> ListCards(const std::vector<std::string>& images) {
  std::vector<CardItem> items;
  for (const auto& image : images) items.push_back({image, "", ""});
  return items;
}
std::string GetVolumeDescription(const std::string&) {
  return " ";
}
std::string GetCardFileSystem(const std::string&) {
  return "";
}

}  // namespace tk6200
