#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tk6200::cli {

// A line of text as coverage, 0 (paper) to 255 (ink), row by row; the baseline lies
// `ascent` rows below the top.
struct TextInk {
  int width = 0;
  int height = 0;
  int ascent = 0;
  std::vector<uint8_t> coverage;
};

// The chart's type: DejaVu Sans, 11 pixels, and its bold, 13 pixels, read with FreeType
// straight from their files. The system's font configuration is never consulted: reading
// it took longer than drawing the whole picture.
class ChartFont {
 public:
  ChartFont();
  ~ChartFont();
  ChartFont(const ChartFont&) = delete;
  ChartFont& operator=(const ChartFont&) = delete;

  // Opens both faces; false (and the reason in Problem()) when a font file is missing.
  bool Load();
  const std::string& Problem() const { return problem_; }

  // The text set in one line; characters the font lacks show as its empty box.
  TextInk Draw(std::string_view utf8, bool bold);

 private:
  struct Faces;
  std::unique_ptr<Faces> faces_;
  std::string problem_;
};

}  // namespace tk6200::cli
