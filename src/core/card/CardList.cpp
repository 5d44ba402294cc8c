/*
 * Builds the sorted list of candidate cards and answers label and file-system queries, all through
 * ProbeVolume. Nothing is cached, so each call probes the volume again.
 */
#include "card/CardList.h"

#include <algorithm>

#include "card/VolumeProbe.h"

namespace tk6200 {
namespace {

CardItem ProbeItem(const std::string& root) {
  VolumeIdentity info = ProbeVolume(root);
  return CardItem{root, info.label, info.fileSystem};
}

}  // namespace

std::vector<CardItem> ListCards(const std::vector<std::string>& images, const SystemRoots& roots) {
  std::vector<CardItem> items;
  for (const auto& path : RemovableCardPaths(roots)) items.push_back(ProbeItem(path));
  for (const auto& image : images) items.push_back(ProbeItem(image));
  // Cards and images are sorted together, so an image may precede a card; equal texts keep the
  // card first.
  std::stable_sort(items.begin(), items.end(),
                   [](const CardItem& a, const CardItem& b) { return a.Text() < b.Text(); });
  return items;
}

std::vector<CardItem> ListCards(const std::vector<std::string>& images) {
  return ListCards(images, SystemRoots{});
}

std::string GetVolumeDescription(const std::string& root) {
  VolumeIdentity info = ProbeVolume(root);
  // The blank is added even when both parts are empty, so an unreadable volume gives " ", not an
  // empty string.
  return info.label + " " + info.fileSystem;
}

std::string GetCardFileSystem(const std::string& root) {
  return ProbeVolume(root).fileSystem;
}

}  // namespace tk6200
