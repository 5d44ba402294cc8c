#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace tk6200::ui {

// One button of a list editor's button group, as the view shows it now.
struct ListEditorButton {
  std::string text;
  bool enabled = false;
  // Why a greyed-out button is greyed out; empty where nothing needs saying.
  std::string toolTip;
};

// What the two list editors (profile collection and play list) have in common without their
// widgets: a list of lines, a group of buttons beside it, "Save file" and "Cancel". A view
// passes selections and presses in and then shows Lines(), Selected(), GroupButtons() and
// Title() again, so one view serves both editors on each toolkit.
class ListEditorLogic {
 public:
  virtual ~ListEditorLogic() = default;

  virtual std::vector<std::string> Lines() const = 0;
  virtual std::optional<std::size_t> Selected() const = 0;
  // The caption, with the file's name once there is one.
  virtual std::string Title() const = 0;
  // The group's buttons top to bottom; the same texts every time.
  virtual std::vector<ListEditorButton> GroupButtons() const = 0;

  // The person selected a line (nullopt: none).
  virtual void SelectionChanged(std::optional<std::size_t> line) = 0;
  // A double click on a line.
  virtual void LineActivated(std::size_t line) { SelectionChanged(line); }
  // A press on the group's button at `index` (as GroupButtons() lists them).
  virtual void PressGroupButton(std::size_t index) = 0;
  // "Save file": true when the file was written and the editor may close.
  virtual bool SaveFile() = 0;
  // Cancel, Escape and the close box: true when the editor may close (nothing changed, or
  // the person chose to drop the changes).
  virtual bool MayClose() = 0;
};

}  // namespace tk6200::ui
