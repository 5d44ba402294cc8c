#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "card/CardList.h"
#include "card/check/CardReadiness.h"
#include "ui/UserInteraction.h"

namespace tk6200::ui {

inline constexpr const char* kNotFat32OnSelection =
    "Memory card must have a filesystem of type FAT32!";

// What the main window learns when a card is chosen in its selector.
struct CardSelectionCheck {
  // What keeps the card from the transfers (empty when nothing does): the text of the
  // message box.
  std::string problem;
  // Whether Format can still make it a card for the recorder (a FAT16 card from the
  // shop, a wiped one); such a card stays chosen.
  bool formattable = false;
  bool Fat32() const { return problem.empty(); }
};
CardSelectionCheck CheckCardSelection(const std::string& root);

// The cards the selector offers: the system's removable cards and the card images named
// on the command line. An image that does not exist is left out and reported (a line
// for the status pane).
std::vector<CardItem> SelectableCards(const std::vector<std::string>& images,
                                      const std::function<void(const std::string&)>& report);

// Which buttons a selection leaves enabled. "Transfer file" formats first, so a card that
// is not yet FAT32 may take it; the firmware and play-list transfers want FAT32. "Info"
// and "Clean file" work on files, not on the card: any selection leaves them enabled.
struct CardButtonStates {
  bool transferFile = false;
  bool transferFirmware = false;
  bool transferList = false;
  bool info = true;
  bool cleanFile = true;
};
CardButtonStates ButtonStatesFor(bool selected, bool fat32);

// What a choice in the card selector leaves. A card the transfers cannot take is refused
// in a message box; one that Format can still take stays chosen (for Format and
// "Transfer file"), any other is no longer chosen.
struct CardSelectionOutcome {
  bool keepSelection = true;
  CardButtonStates buttons;
};
// root: the chosen card's root, nothing when no card is chosen.
CardSelectionOutcome SelectCard(const std::optional<std::string>& root, UserInteraction& ui);

// The status pane's card check after a selection or a job, naming the card's label and
// path.
std::string CardCheckLines(const CardReadiness& card, const std::string& root);

}  // namespace tk6200::ui
