#include "sim.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace fwscsi {

Sim& TheSim() {
  Sim& sim = zbtest::TheZqLibrary();
  if (!sim.module) sim.Load();
  return sim;
}

Trace::Trace(const std::string& path) : m_path(path) {
  DeleteFileA(m_path.c_str());
  TheSim().SimTrace(m_path.c_str());
}

Trace::~Trace() {
  TheSim().SimTrace(nullptr);
  DeleteFileA(m_path.c_str());
}

void Trace::Clear() {
  TheSim().SimTrace(nullptr);
  DeleteFileA(m_path.c_str());
  TheSim().SimTrace(m_path.c_str());
}

std::vector<TraceLine> Trace::Lines() const {
  std::vector<TraceLine> lines;
  std::ifstream in(m_path, std::ios::binary);
  for (std::string text; std::getline(in, text);) {
    if (!text.empty() && text.back() == '\r') text.pop_back();
    if (text.empty()) continue;
    TraceLine line;
    line.text = text;
    std::istringstream words(text);
    words >> line.address;
    std::string word;
    bool inCdb = false, inData = false;
    while (words >> word) {
      if (word == "ABORT") {
        line.abort = true;
      } else if (line.abort) {
        line.accepted = word == "ACCEPTED";
      } else if (word.compare(0, 4, "CDB=") == 0) {
        inCdb = true;
        line.cdb.push_back(static_cast<int>(std::strtol(word.c_str() + 4, nullptr, 16)));
      } else if (word.find('=') != std::string::npos) {
        inCdb = false;
        const std::string key = word.substr(0, word.find('='));
        const std::string value = word.substr(word.find('=') + 1);
        inData = key == "DATA";
        if (inData && !value.empty()) line.data.push_back(static_cast<int>(std::strtol(value.c_str(), nullptr, 16)));
        if (key == "DIR") line.dir = value;
        if (key == "LEN") line.len = std::strtoul(value.c_str(), nullptr, 10);
        if (key == "HOST") line.host = value;
        if (key == "TARGET") line.target = value;
        if (key == "SENSE") line.sense = value;
        if (key == "MOVED") line.moved = std::strtoul(value.c_str(), nullptr, 10);
      } else if (inCdb) {
        line.cdb.push_back(static_cast<int>(std::strtol(word.c_str(), nullptr, 16)));
      } else if (inData) {
        line.data.push_back(static_cast<int>(std::strtol(word.c_str(), nullptr, 16)));
      }
    }
    lines.push_back(line);
  }
  return lines;
}

std::vector<TraceLine> Trace::Of(int opcode) const {
  std::vector<TraceLine> all = Lines(), some;
  for (const TraceLine& l : all)
    if (!l.abort && !l.cdb.empty() && l.cdb[0] == opcode) some.push_back(l);
  return some;
}

std::vector<BYTE> Expected(unsigned x0, unsigned y0, unsigned width, unsigned length, unsigned xres,
                           unsigned yres, int composition, int bpp, int plane) {
  const unsigned pixels = width * xres / 1200, lines = length * yres / 1200;
  std::vector<BYTE> out;
  for (unsigned j = 0; j < lines; ++j) {
    std::vector<BYTE> bits((pixels + 7) / 8, 0);
    for (unsigned i = 0; i < pixels; ++i) {
      const Rgb c = Chart(x0 + i * 1200 / xres, y0 + j * 1200 / yres);
      const int grey = (77 * c.r + 150 * c.g + 29 * c.b) / 256;
      if (composition == 0) {
        // RIF set: white = 1.
        if (grey >= 128) bits[i / 8] |= static_cast<BYTE>(0x80 >> (i % 8));
      } else if (composition == 2) {
        out.push_back(static_cast<BYTE>(grey));
      } else if (bpp == 24) {
        out.push_back(static_cast<BYTE>(c.r));
        out.push_back(static_cast<BYTE>(c.g));
        out.push_back(static_cast<BYTE>(c.b));
      } else {
        out.push_back(static_cast<BYTE>(plane == 0 ? c.r : plane == 1 ? c.g : c.b));
      }
    }
    if (composition == 0) out.insert(out.end(), bits.begin(), bits.end());
  }
  return out;
}

}  // namespace fwscsi
