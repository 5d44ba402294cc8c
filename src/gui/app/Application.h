#pragma once

#include <string>
#include <vector>

namespace tk6200::gui {

// The one application object: prepares the process, runs the main window modally and
// returns when it closes. Nothing is kept between runs.
class Application {
 public:
  // The files named on the command line: tk6200-util [FILE...]. Profile collections
  // (.kvprof), single profiles (.kvspro) and play lists (.LST), as the file manager hands
  // them over on a double click, open in their editors, one after the other, without the
  // main window; anything else is a card image offered beside the removable cards.
  // Expects a QApplication to exist.
  int Run(const std::vector<std::string>& files);
};

}  // namespace tk6200::gui
