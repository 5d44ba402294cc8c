#include "ChartPng.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "spectrogram/SpectrogramColors.h"

namespace tk6200::cli {
namespace {

// Ink placed on the chart: coverage 0 to 255 over a rectangle.
struct Stamp {
  int x = 0, y = 0, width = 0, height = 0;
  std::vector<uint8_t> coverage;
  uint8_t At(int column, int row) const { return coverage[std::size_t(row) * width + column]; }
};

Stamp LineStamp(const ChartLine& line) {
  Stamp stamp;
  stamp.x = std::min(line.x0, line.x1);
  stamp.y = std::min(line.y0, line.y1);
  stamp.width = std::abs(line.x1 - line.x0) + 1;
  stamp.height = std::abs(line.y1 - line.y0) + 1;
  stamp.coverage.assign(std::size_t(stamp.width) * stamp.height, 255);
  return stamp;
}

// The text placed in its box as Qt's drawText places it, cut off at the box's edges.
Stamp TextStamp(const ChartText& text, ChartFont& font) {
  const TextInk ink = font.Draw(text.text, text.bold);
  // Along the line and across it, in the text's own frame (turned for an upward text).
  const int along = text.upwards ? text.height : text.width;
  const int across = text.upwards ? text.width : text.height;
  int start = 0;
  if (text.align == ChartText::Align::kCenter) start = (along - ink.width) / 2;
  if (text.align == ChartText::Align::kRight) start = along - ink.width;
  const int lineTop = text.middle ? (across - ink.height) / 2 : 0;

  Stamp stamp;
  stamp.x = text.x;
  stamp.y = text.y;
  stamp.width = text.width;
  stamp.height = text.height;
  stamp.coverage.assign(std::size_t(stamp.width) * stamp.height, 0);
  for (int row = 0; row < ink.height; ++row) {
    const int v = lineTop + row;
    if (v < 0 || v >= across) continue;
    for (int column = 0; column < ink.width; ++column) {
      const int u = start + column;
      if (u < 0 || u >= along) continue;
      const uint8_t value = ink.coverage[std::size_t(row) * ink.width + column];
      // Upwards, the line's start is at the box's bottom and its top at the box's left.
      const int x = text.upwards ? v : u;
      const int y = text.upwards ? text.height - 1 - u : v;
      stamp.coverage[std::size_t(y) * stamp.width + x] = value;
    }
  }
  return stamp;
}

// Black over the row's pixels with each stamp's coverage.
void DarkenRow(const std::vector<Stamp>& stamps, int y, int width, uint32_t* row) {
  for (const Stamp& stamp : stamps) {
    if (y < stamp.y || y >= stamp.y + stamp.height) continue;
    for (int column = 0; column < stamp.width; ++column) {
      const int x = stamp.x + column;
      const unsigned ink = stamp.At(column, y - stamp.y);
      if (ink == 0 || x < 0 || x >= width) continue;
      const unsigned paper = 255 - ink;
      const uint32_t pixel = row[x];
      auto channel = [&](int shift) {
        return ((pixel >> shift & 0xFFu) * paper + 127) / 255 << shift;
      };
      row[x] = 0xFF000000u | channel(16) | channel(8) | channel(0);
    }
  }
}

void AppendBytes(png_structp png, png_bytep data, png_size_t length) {
  static_cast<std::string*>(png_get_io_ptr(png))
      ->append(reinterpret_cast<const char*>(data), length);
}

void NoFlush(png_structp) {}

// Writes the rows; false when libpng gives up (it returns here through its jump buffer, so
// nothing with a destructor may be made in this function after setjmp).
bool EncodeRows(png_structp png, png_infop info, const Spectrogram& picture,
                const ChartLayout& layout, const std::vector<Stamp>& stamps,
                std::vector<uint32_t>& pixels, std::vector<uint8_t>& rgb) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_IHDR(png, info, static_cast<png_uint_32>(layout.width),
               static_cast<png_uint_32>(layout.height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // The fastest deflate, unfiltered rows: a chart is a few tens of kilobytes either way,
  // and the best compression took more time than the analysis of ten seconds of sound.
  // A small match table: as fast, 1 % larger, and 180 KiB less memory to fault in.
  png_set_compression_level(png, 1);
  png_set_compression_mem_level(png, 5);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_write_info(png, info);
  for (int y = 0; y < layout.height; ++y) {
    std::fill(pixels.begin(), pixels.end(), 0xFFFFFFFFu);
    const int cellRow = y - kChartTop;
    if (cellRow >= 0 && cellRow < picture.height)
      SpectrogramRowPixels(picture, cellRow, pixels.data() + kChartLeft);
    DarkenRow(stamps, y, layout.width, pixels.data());
    for (int x = 0; x < layout.width; ++x) {
      rgb[std::size_t(x) * 3] = static_cast<uint8_t>(pixels[std::size_t(x)] >> 16);
      rgb[std::size_t(x) * 3 + 1] = static_cast<uint8_t>(pixels[std::size_t(x)] >> 8);
      rgb[std::size_t(x) * 3 + 2] = static_cast<uint8_t>(pixels[std::size_t(x)]);
    }
    png_write_row(png, rgb.data());
  }
  png_write_end(png, info);
  return true;
}

}  // namespace

std::string DrawChartPng(const Spectrogram& picture, const ChartLayout& layout, ChartFont* font) {
  std::vector<Stamp> stamps;
  for (const ChartLine& line : layout.lines) stamps.push_back(LineStamp(line));
  if (font != nullptr)
    for (const ChartText& text : layout.texts) stamps.push_back(TextStamp(text, *font));

  // Room for a usual chart at once: growing by copies faulted in three times the memory.
  std::string bytes;
  bytes.reserve(std::size_t{1} << 18);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return {};
  }
  png_set_write_fn(png, &bytes, AppendBytes, NoFlush);
  std::vector<uint32_t> pixels(static_cast<std::size_t>(layout.width));
  std::vector<uint8_t> rgb(static_cast<std::size_t>(layout.width) * 3);
  const bool ok = EncodeRows(png, info, picture, layout, stamps, pixels, rgb);
  png_destroy_write_struct(&png, &info);
  if (!ok) bytes.clear();
  return bytes;
}

}  // namespace tk6200::cli
