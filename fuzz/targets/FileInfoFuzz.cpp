// The information dialog's loading of a file and the text it saves.
#include <cstddef>
#include <cstdint>
#include <string>

#include "datafiles/FileInfo.h"
#include "support/FuzzCheck.h"
#include "support/MemoryFile.h"

using namespace tk6200;

namespace {

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static fuzz::MemoryFile source;
  static fuzz::MemoryFile saved;
  source.Write(data, size);
  const FileInfoLoad load = LoadFileInfo(source.Path());
  if (!load.ok) {
    FUZZ_CHECK(!load.message.empty(), "a refused file has a message");
    return 0;
  }
  FUZZ_CHECK(load.message.empty(), "an accepted file has no message");
  FUZZ_CHECK(load.texts.path == source.Path(), "the first text is the path");

  const std::string text = BuildFileInfoText(load.texts);
  FUZZ_CHECK(text.rfind("\r\n", 0) == 0 && EndsWith(text, "\r\n\r\n"),
             "the text starts and ends with an empty line");
  for (const std::string& line : FileInfoLines(load.texts))
    FUZZ_CHECK(line.size() >= 20 && text.find("\r\n" + line + "\r\n") != std::string::npos,
               "every labelled line stands on a line of its own");

  FUZZ_CHECK(SaveFileInfoText(saved.Path(), load.texts).empty(), "the text saves");
  const auto bytes = saved.Read();
  FUZZ_CHECK(std::string(bytes.begin(), bytes.end()) == text, "the saved file holds the text");
  return 0;
}
