// The readers that take a path: the information dialog's loading of a file under the
// strict rule and the text it saves, and the lenient reader of the file list, which must
// keep what it keeps of the same bytes in memory.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/SafeText.h"
#include "datafiles/DataFileHeader.h"
#include "datafiles/FileInfo.h"
#include "support/FuzzCheck.h"
#include "support/ScratchFolder.h"

using namespace tk6200;

namespace {

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static const fuzz::ScratchFolder folder;
  static const std::string source = folder.File("REC001.WAV");
  folder.Write("REC001.WAV", data, size);
  const RecorderBlock lenient = LenientRecorderBlock(data, std::min(size, kLeadingBytes));
  FUZZ_CHECK(ReadRecorderBlock(source) == lenient,
             "the path reader keeps the block the byte reader keeps");
  const DataFileHeader header = ReadDataFileHeader(source);
  FUZZ_CHECK(header.present == (lenient[kRecorderFileNameOffset] != 0),
             "the parsed record is present exactly when the block holds a name");
  const FileInfoLoad load = LoadFileInfo(source);
  if (!load.ok) {
    FUZZ_CHECK(!load.message.empty(), "a refused file has a message");
    return 0;
  }
  FUZZ_CHECK(load.message.empty(), "an accepted file has no message");
  FUZZ_CHECK(load.texts.path == source, "the first text is the path");

  const std::string text = BuildFileInfoText(load.texts);
  FUZZ_CHECK(text.rfind("\r\n", 0) == 0 && EndsWith(text, "\r\n\r\n"),
             "the text starts and ends with an empty line");
  for (const std::string& line : FileInfoLines(load.texts))
    FUZZ_CHECK(
        line.size() >= 20 && text.find("\r\n" + PrintableText(line) + "\r\n") != std::string::npos,
        "every labelled line stands on a line of its own");
  // Metadata of every byte value: the text is valid UTF-8, and its only control
  // characters are its line ends.
  FUZZ_CHECK(IsValidUtf8(text), "the information text is valid UTF-8");
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    FUZZ_CHECK(c >= 0x20 || (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ||
                   (c == '\n' && i > 0 && text[i - 1] == '\r'),
               "the information text holds no control character but its line ends");
  }
  const DataFileHeader parsed = ReadDataFileHeader(source);
  FUZZ_CHECK(IsValidUtf8(parsed.recordingDateText) && IsValidUtf8(load.texts.recordingDate),
             "a date text is never cut inside a character");

  FUZZ_CHECK(SaveFileInfoText(folder.File("REC001.txt"), load.texts).empty(), "the text saves");
  const auto bytes = folder.Read("REC001.txt");
  FUZZ_CHECK(std::string(bytes.begin(), bytes.end()) == text, "the saved file holds the text");
  return 0;
}
