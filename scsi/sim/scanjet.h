// The simulated HP ScanJet IIc, IIcx, IIIc and 4p (family "ScanJet"). The
// scanner is a SCSI processor device: it takes its commands as text, escape
// sequences of its control language carried in the data of SEND(6), and
// answers inquiries, and hands over the image, in the data of RECEIVE(6).
// Pixels come from the bed (the test chart or a BMP, sampled as below), so
// the image of any window, resolution and data type can be computed from
// this description alone.
//
// Settings (a device section of ZQJASP16.INI, or SimAddTarget(..., "ScanJet",
// ...)), besides the generic Bed, BedDpi, Revision, Faults, Trace, TraceFile
// and the feeder's Feeder, Sheets, JamAt, CoverOpen and UnitAttention
// (BedWidth, BedLength, MinResolution and MaxResolution do not apply):
//   Model=IIcx      "IIc", "IIcx" (default), "IIIc" or "4p"; case and a
//                   "ScanJet " prefix do not matter
//   Vendor=HP       INQUIRY vendor
//   Product=        INQUIRY product; default the model's (below)
//   DeviceType=3    INQUIRY byte 0 (processor device)
//   MinResolution=, MaxXResolution=, MaxYResolution=  the model's limits in dpi
//   XExtent=, YExtent=  the bed in 1/300 inch
//   Grey=On, Colour=On  the data types 4 and 5 exist (Off: the width
//                   inquiry answers 1 for them, as for line art)
//   Unanswered=     inquiry numbers (blank or comma separated) the scanner
//                   does not know: their reply is ESC *s<n>N
//   NoEscape=       inquiry numbers whose reply comes without its ESC
// Models (product, lowest dpi, highest X and Y dpi, extents in 1/300 inch):
//   IIc   "C1750A"  12  1600 1600  2550 3300   (8.5 x 11 inches)
//   IIcx  "C2500A"  12  1600 1600  2550 4200   (8.5 x 14 inches)
//   IIIc  "C2520A"  12  1200 1600  2550 4200
//   4p    "C1130A"  12  1200 1200  2550 3508   (8.5 x 11.69 inches)
//
// 00 TEST UNIT READY  GOOD.
// 03 REQUEST SENSE    fixed format, as the generic scanner.
// 12 INQUIRY          standard data, as the generic scanner.
// 0A SEND             CDB 0A 00 n2 n1 n0 00: n bytes out, the escape
//                     sequences (below), taken in order. GOOD whatever they
//                     say: a sequence the scanner does not know, or a value it
//                     cannot take, only sets the current error. n = 0 does
//                     nothing. Data the host does not offer in full [B/4B].
// 08 RECEIVE          CDB 08 00 n2 n1 n0 00: up to n bytes in. A pending
//                     inquiry reply goes first (all of it that fits; the rest
//                     is dropped); else the next bytes of the image of the
//                     scan in progress (the scan ends after its last byte);
//                     fewer than n when less is left (GOOD, with a residual).
//                     Nothing to send [5/2C/00].
// Any other operation code [5/20/00].
//
// Escape sequences: ESC E resets; ESC * g <value> <L> sets or asks, g the
// lower-case group letter, <value> an optional signed decimal number, <L>
// the upper-case letter of the command; a lower-case letter in its place
// chains another command of the same group (ESC *a300r300S sets both
// resolutions). A byte that opens no sequence is skipped and sets error 1.
//   ESC E          reset: the settings below to their power-on values, the
//                  scan in progress ends, error 0, pending replies dropped; a
//                  sheet in the feeder stays where it is. A reset of the
//                  language, not of the device: no unit attention follows
//                  (UnitAttention=On gives one after power-on only)
//   ESC *a#R #S    X, Y resolution in dpi (clamped to the model's limits);
//                  power-on 300
//   ESC *a#E #F    X, Y scale in percent (1 to 400); power-on 100
//   ESC *a#T       data type: 0 thresholded line art, 3 halftoned line art,
//                  4 grey, 5 colour (another value: error 1, unchanged;
//                  grey or colour when Off: error 1); power-on 0. Setting it
//                  sets the data width to the type's: 1, 1, 8, 24
//   ESC *a#G       data width in bits per pixel, clamped to the type's
//   ESC *a#J       halftone pattern 0 to 3 (clamped); all dither alike
//   ESC *a#I       inverse image 0 or 1 (any non-zero is 1); power-on 0
//   ESC *a#B       automatic background 0 or 1; kept, no effect on the image
//   ESC *a#L #K    brightness, contrast, -127 to 128 (clamped); power-on 0
//   ESC *a#M       mirror 0 or 1: each line right to left
//   ESC *f#X #Y    left, top edge of the window in 1/300 inch (clamped to
//                  the bed, one unit inside it); power-on 0
//   ESC *f#P #Q    width, height in 1/300 inch (clamped so the window stays
//                  on the bed; at least 1); power-on the whole bed
//   ESC *f#L       kept, no effect
//   ESC *f0S       start a scan of the window on the flatbed
//   ESC *u0S       start a scan of the sheet in the feeder; without a sheet
//                  in position: error 1026, no scan
//   ESC *u0X       feed the next sheet (a sheet already in position goes out
//                  first): error 1026 without paper, 1024 jam (the sheet is
//                  lost), 1025 cover open, 1 without a feeder
//   ESC *u0U       take the sheet out of the feeder
//   ESC *oE        clear the current error (to 0)
//   ESC *s<n><K>   inquiry n of kind K: E present value, H maximum, L
//                  minimum; the reply ESC *s<n><k><value>V with k = d, g or
//                  k; a number the scanner does not answer for that kind:
//                  ESC *s<n>N
// Inquiries: 1024 pixels per line, 1025 bytes per line, 1026 lines of the
// window as set now; 24 feeder installed (0/1); 25 paper in the feeder's
// chute (0/1); 259 the current error (0 none); 10323 X and 10324 Y
// resolution (E current, H, L the limits); 10481 X and 10482 Y extent (E, H:
// the bed in 1/300 inch, L 0); 10312 data width (E current, L and H the
// current data type's: 1-1, 1-1, 8-8, 24-24); 3 (E) the product text.
//
// The image. With window edges X, Y, width W and height H in 1/300 inch,
// resolutions Rx, Ry and scales Sx, Sy percent, integer division throughout:
//   pixels P = W * Rx * Sx / 30000          lines N = H * Ry * Sy / 30000
//   pixel i of line j samples the bed at (1/1200 inch)
//     X' = 4 X + i * 120000 / (Rx * Sx)     Y' = 4 Y + j * 120000 / (Ry * Sy)
//   (i counted from the right with mirror 1); grey = (77 R + 150 G + 29 B)
//   / 256 of the bed colour.
//   A value v (grey, or a colour channel) with brightness L and contrast K:
//     t(v) = 128 + (v - 128) * (128 + K) / 128 + L, clamped to 0..255
//     (division truncating toward zero)
//   The scanner measures darkness: with inverse image 0 a sample is 255 -
//   t(v), a line-art bit is 1 for black; inverse image 1 gives t(v) and 1
//   for white.
//   Line art: black when t(grey) < 128 (type 0) or t(grey) < M[j % 4][i % 4]
//   * 16 + 8 (type 3), M = {{0,8,2,10},{12,4,14,6},{3,11,1,9},{15,7,13,5}};
//   pixel i in bit 7 - i % 8 of byte i / 8; bytes per line (P + 7) / 8, the
//   bits past P are 0.
//   Grey: P bytes a line. Colour: 3 P bytes a line, red, green, blue.
//
// SimQuery keys, besides the generic and the feeder's: "error" (current),
// "sequences" (escape sequences taken), "resets", "scans", "scan.active",
// "scan.pixels", "scan.lines", "scan.bytesperline", "remaining" (image bytes
// not yet received), and "a.R", "a.S", "a.E", "a.F", "a.T", "a.G", "a.J",
// "a.I", "a.B", "a.L" (+128), "a.K" (+128), "a.M", "f.X", "f.Y", "f.P",
// "f.Q", "f.L" (the settings; brightness and contrast offset by 128).
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "scanner.h"

namespace zqsim {

class CSimScanJet : public CSimScanner {
 public:
  CSimScanJet();
  bool Configure(const CConfig& config, std::string* error) override;
  bool Query(const std::string& key, uint32_t& value) const override;

 protected:
  void OnAbort() override;

 private:
  struct Settings {
    int32_t xres = 300, yres = 300, xscale = 100, yscale = 100;
    int32_t type = 0, width = 1, halftone = 0, inverse = 0, background = 0;
    int32_t brightness = 0, contrast = 0, mirror = 0;
    int32_t x = 0, y = 0, w = 0, h = 0, fl = 0;
  };
  struct Run {
    bool active = false;
    Settings s;
    uint32_t pixels = 0, lines = 0, bytesPerLine = 0;
    uint64_t total = 0, position = 0;
  };

  uint8_t OnSend(CRequest& r);
  uint8_t OnReceive(CRequest& r);
  void Interpret(const std::vector<uint8_t>& text);
  void Command(char group, bool hasValue, int32_t value, char letter);
  void Inquire(int32_t number, char kind);
  void Reset();
  void StartImage();
  void Measure(const Settings& s, uint32_t& pixels, uint32_t& lines, uint32_t& bytesPerLine) const;
  void RenderImageLine(uint32_t line, uint8_t* out);
  int32_t TypeWidth(int32_t type) const { return type == 5 ? 24 : type == 4 ? 8 : 1; }

  // Model.
  uint32_t m_minRes = 12, m_maxX = 1600, m_maxY = 1600;
  uint32_t m_xExtent = 2550, m_yExtent = 4200;
  bool m_grey = true, m_colour = true;
  std::set<int32_t> m_unanswered, m_noEscape;

  // State.
  Settings m_s;
  Run m_run;
  int32_t m_error = 0;
  std::string m_reply;
  uint32_t m_sequences = 0, m_resets = 0, m_starts = 0;
  std::vector<uint8_t> m_line;
  int64_t m_lineIndex = -1;
};

}  // namespace zqsim
