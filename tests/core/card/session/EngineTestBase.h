#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "FaultyDevice.h"
#include "app/OperationLog.h"
#include "app/Pause.h"
#include "card/session/CardSession.h"
#include "support/FatImage.h"
#include "support/TempDir.h"

namespace tk6200::test {

// Every engine test logs into its own folder, records the pauses instead of sleeping,
// and opens cards through a scriptable device.
class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SaveEnv("TMPDIR", oldTmp_);
    SaveEnv("TMP", oldWindowsTmp_);
    SaveEnv("TK6200_FLUSH_SLEEP", oldFlush_);
    // The log's folder: TMPDIR on Linux, TMP on Windows.
    ::setenv("TMPDIR", dir_.Path().string().c_str(), 1);
    ::setenv("TMP", dir_.Path().string().c_str(), 1);
    ::unsetenv("TK6200_FLUSH_SLEEP");
    SetPauseHook([this](int ms) { pauses_.push_back(ms); });
  }
  void TearDown() override {
    SetPauseHook({});
    RestoreEnv("TMPDIR", oldTmp_);
    RestoreEnv("TMP", oldWindowsTmp_);
    RestoreEnv("TK6200_FLUSH_SLEEP", oldFlush_);
  }

  // A session that opens cards through the scripted device, with a log of its own.
  std::unique_ptr<TestSession> NewDisk() {
    return std::make_unique<TestSession>(&pane_, FaultyOpener(script_));
  }

  // The pane with every time of day replaced by HH:MM:SS.
  std::string Pane() const { return WithoutTimes(pane_.Text()); }
  std::string LogFile() const { return WithoutTimes(ReadText(LogFilePath())); }
  static std::string WithoutTimes(const std::string& text) {
    static const std::regex time("[0-9]{2}:[0-9]{2}:[0-9]{2}");
    return std::regex_replace(text, time, "HH:MM:SS");
  }

  TempDir dir_;
  StringPane pane_;
  std::vector<int> pauses_;
  std::shared_ptr<DeviceScript> script_ = std::make_shared<DeviceScript>();

 private:
  static void SaveEnv(const char* name, std::optional<std::string>& slot) {
    const char* value = std::getenv(name);
    if (value != nullptr) slot = value;
  }
  static void RestoreEnv(const char* name, const std::optional<std::string>& slot) {
    if (slot)
      ::setenv(name, slot->c_str(), 1);
    else
      ::unsetenv(name);
  }
  std::optional<std::string> oldTmp_;
  std::optional<std::string> oldWindowsTmp_;
  std::optional<std::string> oldFlush_;
};

// Text that the open and the close log in the pane.
inline const std::string kPaneOpen = "\nPlease wait!";
inline const std::string kPaneClose =
    "\nEject device hDiskW OK\nPlease remove disk/memory card!\nHH:MM:SS Please wait "
    "(flushing)400 ms";

}  // namespace tk6200::test
