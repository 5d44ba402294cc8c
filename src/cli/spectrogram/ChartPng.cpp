#include "ChartPng.h"

#include <png.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <csetjmp>
#include <cstdint>
#include <cstdlib>
#include <thread>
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

// The chart is an indexed PNG: the scale's steps first, then greys from black to white for
// the paper and the antialiased ink of the lines and texts.
constexpr int kGreys = 256 - kSpectrogramLevels;
constexpr uint8_t kBlack = kSpectrogramLevels;
constexpr uint8_t kWhite = 255;
static_assert(kGreys >= 16, "room for the ink's greys");

std::array<png_color, 256> ChartPalette() {
  std::array<png_color, 256> palette{};
  const auto& colors = SpectrogramLevelColors();
  for (int i = 0; i < kSpectrogramLevels; ++i) {
    const uint32_t color = colors[std::size_t(i)];
    palette[std::size_t(i)] = {static_cast<png_byte>(color >> 16),
                               static_cast<png_byte>(color >> 8), static_cast<png_byte>(color)};
  }
  for (int grey = 0; grey < kGreys; ++grey) {
    const auto value = static_cast<png_byte>((grey * 255 + (kGreys - 1) / 2) / (kGreys - 1));
    palette[std::size_t(kSpectrogramLevels + grey)] = {value, value, value};
  }
  return palette;
}

// A pixel under ink of coverage 0 to 255. Ink lies on paper, which is grey; should it ever
// reach a cell, the cell turns black under mostly covering ink.
uint8_t Darkened(uint8_t index, unsigned ink) {
  if (index < kSpectrogramLevels) return ink >= 128 ? kBlack : index;
  const unsigned grey = index - kSpectrogramLevels;
  return static_cast<uint8_t>(kSpectrogramLevels + (grey * (255 - ink) + 127) / 255);
}

// Black over the row's pixels with each stamp's coverage.
void DarkenRow(const std::vector<Stamp>& stamps, int y, int width, uint8_t* row) {
  for (const Stamp& stamp : stamps) {
    if (y < stamp.y || y >= stamp.y + stamp.height) continue;
    for (int column = 0; column < stamp.width; ++column) {
      const int x = stamp.x + column;
      const unsigned ink = stamp.At(column, y - stamp.y);
      if (ink == 0 || x < 0 || x >= width) continue;
      row[x] = Darkened(row[x], ink);
    }
  }
}

// The steps of the picture's cells, row by row, computed on a thread of their own while the
// encoder compresses the rows before them: the two took about as long as each other.
class CellRows {
 public:
  explicit CellRows(const Spectrogram& picture)
      : picture_(picture),
        steps_(static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height)),
        worker_([this] {
          for (int row = 0; row < picture_.height; ++row) {
            SpectrogramRowLevels(picture_, row, Steps(row));
            ready_.store(row + 1, std::memory_order_release);
            ready_.notify_one();
          }
        }) {}
  ~CellRows() { worker_.join(); }
  CellRows(const CellRows&) = delete;
  CellRows& operator=(const CellRows&) = delete;

  // The row's steps, once they are there.
  const uint8_t* Row(int row) {
    for (int ready = ready_.load(std::memory_order_acquire); ready <= row;
         ready = ready_.load(std::memory_order_acquire))
      ready_.wait(ready, std::memory_order_acquire);
    return Steps(row);
  }

 private:
  uint8_t* Steps(int row) { return steps_.data() + std::size_t(row) * std::size_t(picture_.width); }

  const Spectrogram& picture_;
  std::vector<uint8_t> steps_;
  std::atomic<int> ready_{0};
  std::thread worker_;  // last: it starts at once and uses the members above
};

void AppendBytes(png_structp png, png_bytep data, png_size_t length) {
  static_cast<std::string*>(png_get_io_ptr(png))
      ->append(reinterpret_cast<const char*>(data), length);
}

void NoFlush(png_structp) {}

// Writes the rows; false when libpng gives up (it returns here through its jump buffer, so
// nothing with a destructor may be made in this function after setjmp).
bool EncodeRows(png_structp png, png_infop info, const Spectrogram& picture, CellRows& cellRows,
                const ChartLayout& layout, const std::vector<Stamp>& stamps,
                const std::array<png_color, 256>& palette, std::vector<uint8_t>& pixels) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_IHDR(png, info, static_cast<png_uint_32>(layout.width),
               static_cast<png_uint_32>(layout.height), 8, PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
  // The fastest deflate, unfiltered rows: a chart is a few tens of kilobytes either way,
  // and the best compression took more time than the analysis of ten seconds of sound.
  // A small match table: as fast, 1 % larger, and 180 KiB less memory to fault in.
  png_set_compression_level(png, 1);
  png_set_compression_mem_level(png, 5);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_write_info(png, info);
  for (int y = 0; y < layout.height; ++y) {
    std::fill(pixels.begin(), pixels.end(), kWhite);
    const int cellRow = y - kChartTop;
    if (cellRow >= 0 && cellRow < picture.height)
      std::copy_n(cellRows.Row(cellRow), picture.width, pixels.data() + kChartLeft);
    DarkenRow(stamps, y, layout.width, pixels.data());
    png_write_row(png, pixels.data());
  }
  png_write_end(png, info);
  return true;
}

}  // namespace

std::string DrawChartPng(const Spectrogram& picture, const ChartLayout& layout, ChartFont* font) {
  // The cells' steps start at once, beside the texts' drawing and the encoder's setting up.
  CellRows cellRows(picture);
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
  const std::array<png_color, 256> palette = ChartPalette();
  std::vector<uint8_t> pixels(static_cast<std::size_t>(layout.width));
  const bool ok = EncodeRows(png, info, picture, cellRows, layout, stamps, palette, pixels);
  png_destroy_write_struct(&png, &info);
  if (!ok) bytes.clear();
  return bytes;
}

}  // namespace tk6200::cli
