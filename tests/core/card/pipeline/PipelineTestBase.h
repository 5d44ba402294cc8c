#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "app/OperationLog.h"
#include "app/Pause.h"
#include "card/CardGuard.h"
#include "card/CardList.h"
#include "support/FatImage.h"
#include "support/ScriptedInteraction.h"
#include "support/TempDir.h"

namespace tk6200::test {

// Card operations as a button press runs them: a card image, a scripted person, a pane,
// the pauses recorded instead of slept, and the log file in a folder of the test's own.
class PipelineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TK6200_SKIP_WITHOUT_FAT_TOOLS();
    for (const char* name : kEnv) {
      const char* value = std::getenv(name);
      saved_.push_back(value ? std::optional<std::string>(value) : std::nullopt);
      ::unsetenv(name);
    }
    // The log's folder: TMPDIR on Linux, TMP on Windows.
    ::setenv("TMPDIR", dir_.Path().string().c_str(), 1);
    ::setenv("TMP", dir_.Path().string().c_str(), 1);
    // The archives remembered by offloads: the test's own, never the user's.
    ::setenv("XDG_CONFIG_HOME", dir_.File("config").c_str(), 1);
    ::setenv("APPDATA", dir_.File("config").c_str(), 1);
    SetPauseHook([this](int ms) { pauses_.push_back(ms); });
  }
  void TearDown() override {
    SetPauseHook({});
    for (size_t i = 0; i < saved_.size(); ++i) {
      if (saved_[i])
        ::setenv(kEnv[i], saved_[i]->c_str(), 1);
      else
        ::unsetenv(kEnv[i]);
    }
  }

  CardChoice Choice() const { return Choice(image_.Path()); }
  static CardChoice Choice(const std::string& root) {
    return CardChoice{root + " " + GetVolumeDescription(root), root};
  }
  std::string HostFile(const std::string& name, const std::string& content) {
    std::string path = dir_.File(name);
    WriteText(path, content);
    return path;
  }
  // The file the person picked in the window's file dialog: the first queued one.
  std::string Chosen() {
    if (ui_.files.empty() || !ui_.files.front()) return dir_.File("nothing-chosen");
    std::string path = *ui_.files.front();
    ui_.files.pop_front();
    return path;
  }
  std::string Pane() const { return WithoutTimes(pane_.Text()); }
  std::string LogFile() const { return WithoutTimes(ReadText(LogFilePath())); }
  static std::string WithoutTimes(const std::string& text) {
    static const std::regex time("[0-9]{2}:[0-9]{2}:[0-9]{2}");
    return std::regex_replace(text, time, "HH:MM:SS");
  }
  // Checks that the texts appear in the pane in this order.
  void ExpectInOrder(const std::vector<std::string>& texts) const {
    std::string pane = Pane();
    size_t at = 0;
    for (const auto& text : texts) {
      size_t found = pane.find(text, at);
      ASSERT_NE(found, std::string::npos) << "missing in order: [" << text << "]\n" << pane;
      at = found + text.size();
    }
  }

  static constexpr const char* kEnv[] = {"TMPDIR",
                                         "TMP",
                                         "TK6200_FORMAT_SLEEP",
                                         "TK6200_CLEAN_SLEEP",
                                         "TK6200_FLUSH_SLEEP",
                                         "XDG_CONFIG_HOME",
                                         "APPDATA"};
  TempDir dir_;
  FatImage image_{dir_};
  StringPane pane_;
  ScriptedInteraction ui_;
  std::vector<int> pauses_;
  std::vector<std::optional<std::string>> saved_;
};

}  // namespace tk6200::test
