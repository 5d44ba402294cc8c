/*
 * Turns a line of UTF-8 text into a rectangle of ink coverage with FreeType. Load opens the
 * regular and the bold face and keeps them only when both succeed; without them Draw returns an
 * empty TextInk. Draw goes over the text twice: the first pass finds glyphs and pen positions, and
 * from them the width, the second renders the glyphs into the coverage. FreeType measures in 1/64
 * pixel here, hence the shifts by 6.
 */
#include "ChartFont.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <array>

namespace tk6200::cli {
namespace {

constexpr int kRegularPixels = 11;
constexpr int kBoldPixels = 13;

// Where the systems the program runs on keep DejaVu Sans (Debian's fonts-dejavu-core first).
constexpr std::array<const char*, 3> kFontFolders{"/usr/share/fonts/truetype/dejavu/",
                                                  "/usr/share/fonts/dejavu-sans-fonts/",
                                                  "/usr/share/fonts/TTF/"};

// The next code point of UTF-8 text; a malformed byte counts as itself.
char32_t NextCodePoint(std::string_view text, std::size_t& at) {
  const auto lead = static_cast<unsigned char>(text[at++]);
  const int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
  if (extra == 0 || at + extra > text.size()) return lead;
  // The mask leaves the lead byte's payload bits. For 0xC3 0xA9, extra is 1 and the mask 0x1F,
  // which leaves 3; the loop then makes 3 << 6 | 0x29 = 0xE9.
  char32_t code = lead & (0x3F >> extra);
  for (int i = 0; i < extra; ++i) {
    const auto next = static_cast<unsigned char>(text[at + i]);
    // `at` still stands just after the lead byte, so the bytes behind it are read again on their
    // own.
    if ((next & 0xC0) != 0x80) return lead;
    code = code << 6 | (next & 0x3F);
  }
  at += extra;
  return code;
}

}  // namespace

// Owns the FreeType handles. The faces must be closed before their library, and the null checks
// let a Load that stopped halfway clean up.
struct ChartFont::Faces {
  FT_Library library = nullptr;
  FT_Face regular = nullptr;
  FT_Face bold = nullptr;
  ~Faces() {
    if (regular != nullptr) FT_Done_Face(regular);
    if (bold != nullptr) FT_Done_Face(bold);
    if (library != nullptr) FT_Done_FreeType(library);
  }
};

// Defaulted here and not in the header, because unique_ptr can only destroy Faces where the type
// is complete.
ChartFont::ChartFont() = default;
ChartFont::~ChartFont() = default;

bool ChartFont::Load() {
  auto faces = std::make_unique<Faces>();
  if (FT_Init_FreeType(&faces->library) != 0) {
    problem_ = "The font library cannot be started.";
    return false;
  }
  // The first folder with a file that opens decides: if its size cannot be set, no further folder
  // is tried.
  auto open = [&](const char* file, int pixels, FT_Face* face) {
    for (const char* folder : kFontFolders)
      if (FT_New_Face(faces->library, (std::string(folder) + file).c_str(), 0, face) == 0)
        return FT_Set_Pixel_Sizes(*face, 0, static_cast<FT_UInt>(pixels)) == 0;
    return false;
  };
  if (!open("DejaVuSans.ttf", kRegularPixels, &faces->regular) ||
      !open("DejaVuSans-Bold.ttf", kBoldPixels, &faces->bold)) {
    problem_ = "The font DejaVu Sans (DejaVuSans.ttf, DejaVuSans-Bold.ttf) was not found in " +
               std::string(kFontFolders[0]) + " or the other usual folders.";
    return false;
  }
  faces_ = std::move(faces);
  return true;
}

TextInk ChartFont::Draw(std::string_view utf8, bool bold) {
  TextInk ink;
  if (!faces_) return ink;
  FT_Face face = bold ? faces_->bold : faces_->regular;
  const FT_Size_Metrics& metrics = face->size->metrics;
  // Rounds up to whole pixels: 653/64 gives (653 + 63) >> 6 = 11. The descender is negative below
  // the baseline, so the next line negates it first.
  ink.ascent = static_cast<int>((metrics.ascender + 63) >> 6);
  ink.height = ink.ascent + static_cast<int>((-metrics.descender + 63) >> 6);

  // First the glyph indices and the pen positions, for the line's width.
  std::vector<FT_UInt> glyphs;
  std::vector<int> pens;
  FT_Pos pen = 0;
  FT_UInt previous = 0;
  for (std::size_t at = 0; at < utf8.size();) {
    const FT_UInt glyph = FT_Get_Char_Index(face, NextCodePoint(utf8, at));
    if (previous != 0 && FT_HAS_KERNING(face)) {
      FT_Vector kerning{};
      FT_Get_Kerning(face, previous, glyph, FT_KERNING_DEFAULT, &kerning);
      pen += kerning.x;
    }
    if (FT_Load_Glyph(face, glyph, FT_LOAD_DEFAULT) != 0) continue;
    glyphs.push_back(glyph);
    pens.push_back(static_cast<int>((pen + 32) >> 6));
    pen += face->glyph->advance.x;
    previous = glyph;
  }
  ink.width = static_cast<int>((pen + 63) >> 6);
  ink.coverage.assign(std::size_t(ink.width) * ink.height, 0);

  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    // A face has a single glyph slot that each load overwrites, so the bitmaps are rendered and
    // copied one at a time.
    if (FT_Load_Glyph(face, glyphs[i], FT_LOAD_RENDER) != 0) continue;
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    const int left = pens[i] + slot->bitmap_left;
    // bitmap_top counts upwards from the baseline: with an ascent of 11 and a bitmap_top of 8 the
    // glyph starts in row 3.
    const int top = ink.ascent - slot->bitmap_top;
    for (int row = 0; row < static_cast<int>(bitmap.rows); ++row) {
      const int y = top + row;
      if (y < 0 || y >= ink.height) continue;
      const unsigned char* source = bitmap.buffer + std::ptrdiff_t(row) * bitmap.pitch;
      for (int column = 0; column < static_cast<int>(bitmap.width); ++column) {
        const int x = left + column;
        if (x < 0 || x >= ink.width) continue;
        uint8_t& cell = ink.coverage[std::size_t(y) * ink.width + x];
        // The larger value wins where glyphs overlap, so a later glyph's empty pixels do not erase
        // earlier ink and no sum can overflow.
        cell = std::max(cell, source[column]);
      }
    }
  }
  return ink;
}

}  // namespace tk6200::cli
