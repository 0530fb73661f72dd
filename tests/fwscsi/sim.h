// The simulated bus as the SCSI tests set it up: ZQJASP16.DLL's control
// exports, its trace read back line by line, and the bytes a window of the
// test chart gives.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "zbtest/zqjasp_library.h"
#include "zqjasp/zqjasp.h"

namespace fwscsi {

// The library, loaded once for the whole test program (so that its bus
// outlives every CAspiLibrary the tests create and free).
using Sim = zbtest::ZqLibrary;
Sim& TheSim();

// One trace line.
struct TraceLine {
  std::string address;       // "H:T:L"
  bool abort = false;        // an ABORT line
  bool accepted = false;     // ... ACCEPTED
  std::vector<int> cdb;      // the CDB bytes
  std::string dir;           // IN, OUT, NONE
  DWORD len = 0;             // buffer length
  std::string host, target;  // two hex digits each
  std::string sense;         // K/AA/QQ
  std::vector<int> data;     // the data bytes the trace shows
  DWORD moved = 0;
  std::string text;          // the whole line
};

// A trace file in a scratch folder, switched on for the object's life.
class Trace {
 public:
  explicit Trace(const std::string& path);
  ~Trace();
  std::vector<TraceLine> Lines() const;
  // The lines of commands with that operation code.
  std::vector<TraceLine> Of(int opcode) const;
  void Clear();

 private:
  std::string m_path;
};

// The chart's colour at (x, y) in 1/1200 inch.
using Rgb = zbtest::Colour;
using zbtest::Chart;

// The bytes the generic scanner sends for a window (1/1200 inch), per its
// sampling rules: composition 0 with 1 bit (line art, RIF set: black = 0),
// 2 with 8 bits (grey), 5 with 24 bits, or 5 with 8 bits and `plane` 0, 1, 2
// (red, green, blue); brightness, contrast and threshold at their neutral
// 128.
std::vector<BYTE> Expected(unsigned x0, unsigned y0, unsigned width, unsigned length, unsigned xres,
                           unsigned yres, int composition, int bpp, int plane = 0);

}  // namespace fwscsi
