#pragma once

#include <string>
#include <vector>

namespace tk6200::gui {

// The one application object: prepares the process, runs the main window modally and
// returns when it closes. Nothing is kept between runs.
class Application {
 public:
  // The card images named on the command line: tk6200-util [IMAGE...]. Expects a
  // QApplication to exist.
  int Run(const std::vector<std::string>& images);
};

}  // namespace tk6200::gui
