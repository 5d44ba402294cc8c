// Writes a folder of sample recordings as the recorder leaves them on a card, for the
// demo and for trying the program without a recorder: recordings of both recorder
// models, one with the short metadata block, an ordinary WAV file and a text file.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
void Put16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}
void PutText(std::vector<uint8_t>& b, size_t at, const std::string& text) {
  std::memcpy(b.data() + at, text.data(), text.size());
}

struct Recording {
  std::string fileName;
  uint32_t blockLength;  // 0: an ordinary WAV file without a recorder block
  std::string recorderName, date, gpsTime, longitude, latitude, firmware;
  double chirpStartHz;
};

std::vector<uint8_t> Build(const Recording& r) {
  const uint32_t rate = 384000;
  const size_t samples = rate / 4;  // a quarter of a second
  std::vector<uint8_t> block(r.blockLength, 0);
  if (r.blockLength > 0) {
    Put32(block, 0, r.blockLength);
    PutText(block, 68, r.gpsTime);
    PutText(block, 100, r.longitude);
    PutText(block, 132, r.latitude);
    PutText(block, 164, r.recorderName);
    if (r.blockLength > 180) PutText(block, 180, r.date);
    if (r.blockLength > 196) PutText(block, 196, r.firmware);
  }
  const uint32_t dataSize = static_cast<uint32_t>(block.size() + samples * 2);
  std::vector<uint8_t> file(44, 0);
  PutText(file, 0, "RIFF");
  Put32(file, 4, 36 + dataSize);
  PutText(file, 8, "WAVE");
  PutText(file, 12, "fmt ");
  Put32(file, 16, 16);
  Put16(file, 20, 1);  // PCM
  Put16(file, 22, 1);  // mono
  Put32(file, 24, rate);
  Put32(file, 28, rate * 2);
  Put16(file, 32, 2);
  Put16(file, 34, 16);
  PutText(file, 36, "data");
  Put32(file, 40, dataSize);
  file.insert(file.end(), block.begin(), block.end());
  // A falling chirp, as a bat call would sound.
  for (size_t i = 0; i < samples; ++i) {
    double t = static_cast<double>(i) / rate;
    double f = r.chirpStartHz - 60000.0 * t / 0.25;
    auto v = static_cast<int16_t>(8000.0 * std::sin(2 * M_PI * f * t) * std::exp(-t * 8));
    file.push_back(static_cast<uint8_t>(v & 0xFF));
    file.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
  }
  return file;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  std::filesystem::path folder(argv[1]);
  std::filesystem::create_directories(folder);
  const std::vector<Recording> recordings = {
      {"REC00001.WAV", 244, "R0001.WAV", "100315123456", "12:34:56", "E 013 24.123",
       "N 52 31.456", "TK6200   V1.23 2010-02-01", 90000},
      {"REC00002.WAV", 244, "R0002.WAV", "100315 12:41:07", "12:41:07", "E 013 24.130",
       "N 52 31.460", "TK6200   V1.23 2010-02-01", 60000},
      {"REC00003.WAV", 176, "R0003.WAV", "", "12:50:00", "E 013 24.200", "N 52 31.500", "",
       45000},
      {"TK310_01.WAV", 244, "T0001.WAV", "100316220105", "22:01:05", "E 008 40.001",
       "N 49 24.987", "TK310   V1.05", 110000},
      {"PLAIN.WAV", 0, "", "", "", "", "", "", 40000},
  };
  for (const auto& r : recordings) {
    auto bytes = Build(r);
    std::ofstream out(folder / r.fileName, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
      std::fprintf(stderr, "cannot write %s\n", (folder / r.fileName).string().c_str());
      return 1;
    }
  }
  std::ofstream(folder / "NOTES.TXT") << "Field notes: three passes along the river bank.\n";
  return 0;
}
