/*
 * Predicts the image a ScanJet scan should deliver, and sets up and reads back the simulated bus
 * for such a scan. HpImage works from its arguments and the chart alone and shares no state with
 * Chain. Bus writes the profile that turns the trace on, so it has to run before the scan whose
 * bus.trc Commands then turns into a list.
 */
#include "hpchain.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

#include "sim.h"
#include "twain.h"

namespace hpe2e {

acqtest::Image HpImage(unsigned res, const Frame& f, int pixelType, const Tone& tone) {
  // The window in pixels at the resolution, in 1/300 inch as the module
  // sends it, and the pixels the scanner makes of it.
  const unsigned left = unsigned(f.left) * res / 1200, top = unsigned(f.top) * res / 1200;
  // The engine widens a line to whole 32-bit words of its DIB row.
  unsigned width = unsigned(f.width) * res / 1200;
  const unsigned height = unsigned(f.height) * res / 1200;
  // Line art first drops the pixels short of a whole byte, so 100 becomes 96, while 101 gray
  // pixels become 104 and 103 colour pixels fill 312 bytes and become 104.
  if (pixelType == TWPT_BW) width = ((width / 8 + 3) & ~3u) * 8;
  else if (pixelType == TWPT_GRAY || pixelType == TWPT_PALETTE) width = (width + 3) & ~3u;
  else width = ((3 * width + 3) & ~3u) / 3;
  const unsigned X = unsigned(left * (300.0 / res)), Y = unsigned(top * (300.0 / res));
  // Both steps truncate, so a width can shrink on its way through 1/300 inch: at 200 dpi, 101
  // pixels are 151 units, which make 100 pixels.
  auto pixelsOf = [&](unsigned w) { return unsigned(w * (300.0 / res)) * res / 300; };
  unsigned P = pixelsOf(width);
  const unsigned N = unsigned(height * (300.0 / res)) * res / 300;
  // Line art: one pixel narrower a round until the line is whole bytes.
  if (pixelType == TWPT_BW)
    while ((P + 7) / 8 * 8 != P) P = pixelsOf(P - 1);
  const int L = tone.brightness - 127, K = tone.contrast - 127;
  const bool inverse = tone.inverse == 0;  // what the module sends
  // Contrast scales around 128 and brightness shifts afterwards: with brightness 60 and contrast
  // 128, a value of 200 becomes 128 + 72 - 67 = 133.
  auto t = [&](int v) { return std::clamp(128 + (v - 128) * (128 + K) / 128 + L, 0, 255); };

  // A palette image is the engine's from the scanner's colour.
  const bool palette = pixelType == TWPT_PALETTE;
  const acqtest::Image image =
      acqtest::SampledImage(P, N, palette ? TWPT_RGB : pixelType, [&](uint32_t i, uint32_t j) {
        const fwscsi::Rgb c = fwscsi::Chart(X * 4 + i * 120000 / (res * 100), Y * 4 + j * 120000 / (res * 100));
        const int grey = t((77 * c.r + 150 * c.g + 29 * c.b) / 256);
        auto out = [&](int v) { return inverse ? v : 255 - v; };
        return acqtest::Sample{out(t(c.r)), out(t(c.g)), out(t(c.b)), out(grey), (grey >= 128) == inverse};
      });
  if (!palette) return image;
  // The fixed palette: 36 x level(first byte) + 6 x level(second) +
  // level(third) of each pixel, levels of 51.
  acqtest::Image reduced = acqtest::Expected(1, 1, TWPT_PALETTE, 0, true);
  reduced.width = P;
  reduced.height = N;
  const uint32_t to = reduced.RowBytes();
  const uint32_t from = image.RowBytes();
  reduced.rows.assign(size_t(to) * N, 0);
  for (unsigned y = 0; y < N; ++y)
    for (unsigned x = 0; x < P; ++x) {
      const uint8_t* p = &image.rows[size_t(y) * from + 3 * x];
      // Levels run from 0 to 5, so bytes 255, 102, 51 give 180 + 12 + 1 = 193, and the highest
      // index is 215.
      reduced.rows[size_t(y) * to + x] = uint8_t((p[0] / 51) * 36 + (p[1] / 51) * 6 + p[2] / 51);
    }
  return reduced;
}

Chain::Chain() : FamilyChain({"hpe2e", "dstorn.ds", kProduct, "devtorn.dll", kDevice}) {}

void Chain::Bus(const std::string& scanjet) {
  std::string ini = "[ZQJASP16]\r\nAdapters=2\r\nTransferBuffer=65536\r\nTrace=On\r\nTraceFile=" +
                    m_folder.Path("bus.trc") + "\r\n[Device 0:4:0]\r\nFamily=Microtek\r\nBed=Chart\r\n";
  // The caller's settings go last, so that their lines fall into the ScanJet's section.
  if (!scanjet.empty()) ini += "[Device 1:1:0]\r\nFamily=ScanJet\r\nBed=Chart\r\n" + scanjet;
  m_folder.WriteFile("ZQJASP16.INI", ini);
}

std::vector<std::string> Chain::Commands() const {
  std::vector<std::string> out;
  std::istringstream in(m_folder.ReadFile("bus.trc"));
  std::string line;
  bool image = false;
  unsigned long imageBytes = 0;
  auto flush = [&] {
    if (image) out.push_back("IMAGE " + std::to_string(imageBytes));
    image = false;
    imageBytes = 0;
  };
  bool lastWasInquiry = false;
  while (std::getline(in, line)) {
    if (line.rfind("1:1:0 CDB=", 0) != 0) continue;
    const std::string op = line.substr(10, 2);
    const size_t moved = line.find("MOVED=");
    const unsigned long n = moved == std::string::npos ? 0 : std::stoul(line.substr(moved + 6));
    if (op == "0A") {
      // A SEND ends a run of image data, whose total must be listed ahead of the command.
      flush();
      std::string text;
      const size_t data = line.find("DATA=");
      for (size_t at = data + 5; data != std::string::npos && at + 1 < line.size() && line[at] != 'H'; at += 3) {
        const int b = std::stoi(line.substr(at, 2), nullptr, 16);
        text += b == 0x1B ? std::string("ESC") : std::string(1, char(b));
      }
      out.push_back(text);
      lastWasInquiry = text.rfind("ESC*s", 0) == 0;
    } else if (op == "08") {
      // Only the first RECEIVE after an ESC*s inquiry is its reply; later ones count as image data
      // until the next SEND.
      if (lastWasInquiry) {
        out.push_back("RECEIVE");
        lastWasInquiry = false;
      } else {
        image = true;
        imageBytes += n;
      }
    }
  }
  // An image run at the end of the trace has no SEND after it to flush it.
  flush();
  return out;
}

}  // namespace hpe2e
