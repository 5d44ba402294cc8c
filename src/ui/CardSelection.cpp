#include "ui/CardSelection.h"

#include <cerrno>

#include "card/CardList.h"
#include "platform/CardAccess.h"

namespace tk6200::ui {

CardSelectionCheck CheckCardSelection(const std::string& root) {
  // The same texts as the command line: the path, the system's reason, what to do.
  if (const int error = CheckCardAccess(root, false); error != 0)
    return {DescribeCardAccessFailure(root, error), false};
  const std::string fileSystem = GetCardFileSystem(root);
  if (fileSystem == "FAT32") return {};
  const CardReadiness card = CheckCardReadiness(root);
  // Cards of up to 2 GB come FAT16 from the shop, and a new or wiped card holds nothing:
  // Format is what makes them cards for the recorder.
  const bool formattable = fileSystem == "FAT16" || fileSystem == "FAT12" || fileSystem.empty();
  return {std::string(kNotFat32OnSelection) + "\n" + root + ": " +
              (card.reason.empty() ? std::string("no FAT32 file system") : card.reason) +
              ".\nFormat it with \"Format\" or choose another card.",
          formattable};
}

CardButtonStates ButtonStatesFor(bool selected, bool fat32) {
  return {selected, selected && fat32, selected && fat32};
}

CardSelectionOutcome SelectCard(const std::optional<std::string>& root, UserInteraction& ui) {
  if (!root) return {true, ButtonStatesFor(false, false)};
  const CardSelectionCheck check = CheckCardSelection(*root);
  if (check.Fat32()) return {true, ButtonStatesFor(true, true)};
  ui.MessageBox(check.problem);
  return {check.formattable, ButtonStatesFor(check.formattable, false)};
}

std::string CardCheckLines(const CardReadiness& card, const std::string& root) {
  std::string summary = ReadinessSummary(card);
  const std::string lead = "Card check: ";
  const std::string label = card.label.empty() ? std::string("no label") : card.label;
  if (summary.rfind(lead, 0) == 0)
    summary.replace(0, lead.size(), "Card check of " + label + " (" + root + "): ");
  return summary;
}

std::vector<CardItem> SelectableCards(const std::vector<std::string>& images,
                                      const std::function<void(const std::string&)>& report) {
  std::vector<std::string> existing;
  for (const std::string& image : images) {
    const int error = CheckCardAccess(image, false);
    if (error == ENOENT || error == ENOTDIR) {
      report(DescribeCardAccessFailure(image, error));
      continue;
    }
    existing.push_back(image);
  }
  return ListCards(existing);
}

}  // namespace tk6200::ui
