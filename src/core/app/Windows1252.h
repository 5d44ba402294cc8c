#pragma once

#include <string>
#include <string_view>

namespace tk6200 {

// The recorder and the files made for it on Windows hold names and texts as bytes in the
// Windows-1252 code page; this program works in UTF-8. The five bytes the code page
// leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) stand for the control characters of
// the same number, so every byte string survives a decode and encode unchanged.

// UTF-8 text of Windows-1252 bytes.
std::string DecodeWindows1252(std::string_view bytes);

// The outcome of encoding UTF-8 text.
struct Windows1252Text {
  std::string bytes;    // the encoded text, complete when Ok()
  std::string refused;  // the first character the code page cannot hold (or the bad byte)
  bool Ok() const { return refused.empty(); }
};

// Windows-1252 bytes of UTF-8 text; a character outside the code page, or a byte that is
// not UTF-8, stops the encoding and is named in refused.
Windows1252Text EncodeWindows1252(std::string_view utf8);

// The refusal of a text holding a character the recorder cannot store.
std::string UnencodableMessage(std::string_view what, std::string_view refused);

}  // namespace tk6200
