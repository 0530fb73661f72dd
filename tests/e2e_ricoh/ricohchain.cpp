/*
 * Computes the image a scan is expected to deliver, and runs scans against a bus described in an
 * INI file whose trace is read back as commands. Bus writes the INI and must come before a Run
 * that needs other settings; Run clears the trace first, so Commands reports the latest scan
 * alone. The folder's bus.trc is the link between them.
 */
#include "ricohchain.h"

#include <algorithm>
#include <sstream>

#include "sim.h"
#include "twain.h"

namespace ricohe2e {

acqtest::Image RicohImage(unsigned res, const Frame& f, int pixelType, const Bed& bed, int brightness, int contrast,
                          int threshold) {
  // The window in pixels at the resolution, held to the bed and to whole
  // pairs of pixels (grey, colour) or of 16 pixels (black-and-white).
  const long left = f.left * long(res) / 1200, top = f.top * long(res) / 1200;
  long width = f.width * long(res) / 1200, height = f.height * long(res) / 1200;
  width = std::min(width, long(res) * bed.width / 1200 - left);
  height = std::min(height, long(res) * bed.length / 1200 - top);
  width -= width % (pixelType == TWPT_BW ? 16 : 2);
  const unsigned P = unsigned(width), N = unsigned(height);
  // With brightness and contrast at 128 this returns v unchanged; with 100 and 160, v = 200 gives
  // 100 + 72 * 160 / 128 = 190.
  auto adjust = [&](int v) { return std::clamp(brightness + (v - 128) * contrast / 128, 0, 255); };

  return acqtest::SampledImage(P, N, pixelType, [&](uint32_t i, uint32_t j) {
    const fwscsi::Rgb c = fwscsi::Chart(unsigned((left + i) * 1200 / res), unsigned((top + j) * 1200 / res));
    // The weights add up to 256, so white stays 255. Grey is formed from the raw chart colours and
    // adjusted once, and the threshold is compared with the adjusted value.
    const int grey = adjust((77 * c.r + 150 * c.g + 29 * c.b) / 256);
    return acqtest::Sample{adjust(c.r), adjust(c.g), adjust(c.b), grey, grey >= threshold};
  });
}

Chain::Chain() : FamilyChain({"ricohe2e", "dskelm.ds", kProduct, "devkelm.dll", kDevice}) {}

void Chain::Bus(const std::string& ricoh) {
  std::string ini = "[ZQJASP16]\r\nAdapters=1\r\nTransferBuffer=65536\r\nTrace=On\r\nTraceData=512\r\nTraceFile=" +
                    m_folder.Path("bus.trc") + "\r\n";
  // The caller's text goes last, so it may open further [Device] sections after the Ricoh's own
  // lines.
  if (!ricoh.empty()) ini += "[Device 0:2:0]\r\nFamily=Ricoh\r\nBed=Chart\r\n" + ricoh;
  m_folder.WriteFile("ZQJASP16.INI", ini);
  DeleteFileA(m_folder.Path("bus.trc").c_str());
}

Child Chain::Run(const std::string& args, int answer, const std::function<void(DWORD)>& whileRunning,
                 bool virtualClock) {
  ClearTrace();
  return FamilyChain::Run(args, answer, whileRunning, virtualClock);
}

std::vector<Command> Chain::Commands(int opcode) const {
  std::vector<Command> out;
  std::istringstream in(m_folder.ReadFile("bus.trc"));
  std::string line;
  auto bytes = [&](const std::string& key, std::vector<int>& to) {
    const size_t at = line.find(key);
    if (at == std::string::npos) return;
    std::istringstream words(line.substr(at + key.size()));
    // The list ends at the first word that is not two characters starting with a hex digit, so the
    // bytes after CDB= do not run on into a following DATA= field.
    for (std::string w; words >> w && w.size() == 2 && std::isxdigit(uint8_t(w[0]));) to.push_back(std::stoi(w, nullptr, 16));
  };
  while (std::getline(in, line)) {
    // Commands to other devices on the bus are left out.
    if (line.rfind("0:2:0 CDB=", 0) != 0) continue;
    Command c;
    bytes("CDB=", c.cdb);
    if (c.cdb.empty() || c.cdb[0] != opcode) continue;
    bytes("DATA=", c.data);
    const size_t s = line.find("SENSE=");
    // Seven characters hold K/AA/QQ.
    if (s != std::string::npos) c.sense = line.substr(s + 6, 7);
    out.push_back(c);
  }
  return out;
}

}  // namespace ricohe2e
