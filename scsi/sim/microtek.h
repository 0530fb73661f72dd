// The simulated Microtek ScanMaker III and ScanMaker II (family "Microtek").
// It speaks the scanners' own command set, not the SCSI-2 scanner commands:
// mode select, scanning frame, start/stop, status poll and a READ counted in
// lines, with Microtek's four-byte sense data. Pixels come from the bed (the
// test chart or a BMP, sampled as the shared header says), so the image of any
// frame, resolution and mode can be computed from this description alone.
//
// Settings (a device section of ZQJASP16.INI, or SimAddTarget(..., "Microtek",
// ...)), besides the generic Bed, BedDpi, BedWidth, BedLength, DeviceType,
// Revision, Faults, Trace and TraceFile (MinResolution and MaxResolution do
// not apply: the model fixes the resolutions):
//   Model=ScanMakerIII   "ScanMakerIII" (default) or "ScanMakerII"; case and
//                        blanks do not matter ("ScanMaker II" works too)
//   Vendor=MICROTEK      INQUIRY vendor (default "MICROTEK")
//   Product=             INQUIRY product; default "ScanMakerIII" or
//                        "ScanMaker II" (blank-padded to 16 as always)
//   Inquiry60=           document-size code, INQUIRY byte 60 (below)
//   Inquiry65=           INQUIRY byte 65; bit 1 (value 2): the scanner takes
//                        the 11-byte mode select. Default 2 (III), 0 (II)
//   Inquiry71=           INQUIRY byte 71; non-zero: the scanner takes the two
//                        vendor set-up commands 16 and 10. Default 1 (III),
//                        0 (II)
//   InquiryN=            any other INQUIRY byte N from 36 to 95 (default 0;
//                        67 and 69 have no meaning here)
//   ColorSkew=0          lines by which red leads green and green leads blue
//                        in one-pass colour (0 to 1000)
//   BusyPolls=0          status polls after each start that answer "busy"
//   Diagnostic=0         the byte the diagnostic-result command answers
// These numbers are decimal, or hexadecimal with "0x". Document-size codes (width
// by length, 1/1200 inch): 0 10200x16800, 1 10200x13200, 2 10200x14027,
// 3 10200x15600, 4 9600x12000, 5 9960x16800, 0x80 1650x1650, 0x81 6000x6000,
// 0x82 1700x1700. Inquiry60 given alone sets the bed to its size (another
// code leaves the default 10200x16800); a bed size given alone sets
// Inquiry60 to its code and must be one of the sizes; with both given each
// stays as given; with neither, code 0 and 10200x16800.
//
// Models: ScanMaker III optical resolution 600 dpi, largest 1200, one-pass
// colour; ScanMaker II optical 300, largest 600, colour one plane per scan
// only. "Base units" below are 1/optical inch (1/600 or 1/300).
//
// Multi-byte fields are little-endian unless a command says otherwise. All
// refusals are CHECK CONDITION; the status record carries the standard
// sense key/ASC/ASCQ given in brackets, REQUEST SENSE the Microtek bytes.
//
// 00 TEST UNIT READY      GOOD (the generic "notready" fault applies).
// 03 REQUEST SENSE        4 bytes (allocation length 0 = 4; fewer when asked):
//                         byte 0 class, bytes 1-2 detail bits, byte 3 = 0,
//                         of the last command's refusal (kept until the next
//                         command); all 0 when none is pending. Classes:
//                           81 command/data error: byte 1 bit 0 unknown
//                              command, bit 1 too many lines requested in a
//                              READ, bit 2 invalid field in the CDB or the
//                              parameter data, bit 3 command out of sequence
//                           82 hardware error (no detail bits here)
//                           83 operation error: byte 1 bit 0 grain, bit 1
//                              resolution, bit 2 scanning frame, bit 4
//                              contrast, bit 5 paper length, bit 6
//                              highlight/shadow, bit 7 exposure (brightness);
//                              byte 2 bit 3 bits per pixel; several bits at
//                              once when several settings are wrong; no bit
//                              for a bad speed
//                           80 any other error
//                         A CHECK CONDITION from an injected fault (check,
//                         notready, refuse) maps its sense: ASC 80 to 83 =
//                         class ASC with byte 1 = ASCQ (a test's way to ask
//                         for any class and byte 1); key 5 = 81 with bit 0
//                         for ASC 20, bit 2 for ASC 1A/24/26, bit 3 for ASC
//                         2C, else no bit; keys 3 and 4 = 82; others 80.
// 04 SCANNING FRAME       CDB 04 00 00 00 09 00, 9 bytes out: byte 0 flags
//                         (bit 3: edges in base units, else in 1/8 inch;
//                         bit 0 accepted and kept, no effect), X1 (1-2), Y1
//                         (3-4), X2 (5-6), Y2 (7-8). Refused: CDB byte 4 not
//                         9, or other flag bits [5/24, 5/26; 81 bit 2];
//                         X1 >= X2, Y1 >= Y2, or an edge past the bed (X2 >
//                         bed width, Y2 > bed length, in the frame's units,
//                         rounded down) [5/26; 83 byte 1 bit 2]. The frame
//                         counts from the next start.
// 08 READ                 CDB 08 00 n2 n1 n0 00: n lines (big-endian). Sends
//                         n lines of the scan in progress (layouts below);
//                         n = 0 sends nothing. Refused without data: no scan
//                         [5/2C; 81 bit 3]; more lines than are left [5/24;
//                         81 byte 1 bit 1]. After a short transfer (fault)
//                         the next READ goes on from the byte where it ended.
// 0F STATUS               CDB 0F 00 00 00 06 00: 6 bytes in (the allocation
//                         length is honoured): byte 0 = 0 ready, 1 busy (the
//                         first BusyPolls polls after a start, with bytes 1-5
//                         zero); 1-2 line width W in bytes (below); 3-5 whole
//                         lines not yet read. Without a scan: all zero.
// 10 VENDOR SET-UP 2      CDB 10 00 00 00 xx 00 (the module sends FA), no
//                         data: GOOD, byte 4 kept. Refused when Inquiry71 is 0
//                         [5/20; 81 bit 0].
// 12 INQUIRY              96 bytes (the allocation length is honoured, so 36
//                         gives the standard part): byte 0 DeviceType (6),
//                         2 = 2, 3 = 2, 4 = 91, vendor 8-15, product 16-31,
//                         revision 32-35, bytes 36-95 the InquiryN settings.
//                         EVPD as the generic scanner (page 0 only).
// 15 MODE SELECT          CDB 15 00 00 00 n 00, n bytes out; n = 10, or 11
//                         when Inquiry65 bit 1 is set (else [5/24; 81 bit
//                         2]). Bytes: 0 mode: 8B all channels, AB red, CB
//                         green, EB blue (any other [5/26; 81 bit 2]);
//                         1 resolution percent 1..100; 2 brightness step
//                         1..14; 3 contrast step 1..14; 4 grain 0..11; 5 speed
//                         1..7; 6 shadow S, 7 highlight H, S < H; 8-9 paper
//                         length in base units, 1 to the bed length; 10 (11-
//                         byte form) kept, any value. Wrong values [5/26 with
//                         the field of the first; 83 bits of all]. A refused
//                         list changes nothing. Mode 8B sets brightness and
//                         contrast of grey and of all three colours, AB/CB/EB
//                         those of one colour; every list sets the rest.
//                         Power-on: 100 percent, steps 7, grain 0, speed 1,
//                         S 0, H 255, the bed's length.
// 16 VENDOR SET-UP 1      CDB 16 00 00 00 0A 00, 10 bytes out, any content
//                         (kept). Refused when Inquiry71 is 0 [5/20; 81 bit
//                         0], CDB byte 4 not 10 [5/24; 81 bit 2].
// 1B START/STOP           CDB 1B 00 00 00 f 00, no data. Bit 0 clear: stop;
//                         the scan in progress (if any) ends; GOOD. Bit 0 set:
//                         start a scan with the last mode select and frame
//                         (a scan in progress is dropped first; a refused
//                         start changes nothing). Flags: bit 1
//                         reserved; bit 2 accepted, no effect; bits 3-4 colour
//                         code c (1 red, 2 green, 3 blue, 0 none); bit 5
//                         one-pass colour; bit 6 8-bit samples (else 1-bit);
//                         bit 7 expanded resolution. Kinds: bit 5 = one-pass
//                         colour (needs c = 0 and bit 6); else c != 0 = one
//                         colour plane (8-bit with bit 6, else 1-bit); else
//                         grey (bit 6) or black-and-white. Refused: bit 1, or
//                         bit 5 with c != 0 or without bit 6 [5/24; 81 bit
//                         2]; bit 5 on a ScanMaker II [5/24; 83 byte 2 bit 3];
//                         no frame yet [5/2C; 83 byte 1 bit 2]; a frame that
//                         gives no whole byte of a line or no line, or a
//                         line of more than 65535 bytes [5/26; 83 byte 1 bit
//                         2].
// 1D SEND DIAGNOSTIC      CDB 1D 04 00 00 00 00: self-test, GOOD; the scan in
//                         progress ends. CDB 1D 00 00 00 n 00: diagnostic
//                         result, min(n, 1) byte in: Diagnostic (0 = passed).
//                         Other byte 1, or a self-test with byte 4 set [5/24;
//                         81 bit 2].
// Any other operation code (SET WINDOW, READ(10), OBJECT POSITION, RESERVE's
// twin 17 and so on) [5/20; 81 bit 0]. A command whose data the host does not
// offer in full [B/4B; 81 bit 2]. The generic faults (busy, notready,
// check, timeout, short, refuse, reject, abort) work as documented; a
// cancelled transfer (FUNC21) ends the scan in progress.
//
// The image. With frame edges X1, Y1, X2, Y2 in units of U per inch (U =
// optical resolution with flag bit 3, else 8), resolution percent p and
// expanded bit e: the scan resolution D = p * (e ? largest : optical) / 100
// dpi; Y2' = the smaller of Y2 and paper length * U / optical; integer
// division throughout:
//   pixels P = (X2 - X1) * D / U          lines N = (Y2' - Y1) * D / U
//   pixel i of line j samples the bed at
//     X = X1 * 1200 / U + i * 1200 / D    Y = Y1 * 1200 / U + j * 1200 / D
//   grey = (77 red + 150 green + 29 blue) / 256 of the bed colour
// A value v (a colour channel, or grey) is processed with the shadow S and
// highlight H of the mode select and the brightness step kb and contrast step
// kc of its channel (grey: those of mode 8B):
//   level(v) = 0 when v <= S, 255 when v >= H, else (v - S) * 255 / (H - S)
//   b = 128 + (kb - 7) * 18, c = 128 + (kc - 7) * 18
//   out(v) = b + ((level(v) - 128) * c) / 128 (division truncating toward
//            zero), clamped to 0..255; steps 7, S 0, H 255 leave v as it is
//   1 bit: black when out(v) < 128 (grain 0), or when out(v) < M[j % 4][i % 4]
//          * 16 + 8 (grain 1 to 11), M = {{0,8,2,10},{12,4,14,6},{3,11,1,9},
//          {15,7,13,5}}; black = 1, pixel i in bit 7 - i % 8 of byte i / 8
// Line width W (status bytes 1-2) and the lines READ sends, top line first:
//   black-and-white          W = P / 8 bytes (8 W pixels; the rest dropped)
//   grey                     W = P bytes, out(grey)
//   colour plane c, 8-bit    W = P bytes, out(channel c)
//   colour plane c, 1-bit    W = P / 8 bytes from out(channel c)
//   one-pass colour          W = P + 2; one READ line is three raw colour
//                            lines of W bytes: byte 0 = 0, byte 1 the colour
//                            letter 'R', 'G' or 'B', then P bytes out(that
//                            channel). With skew s, step t = 0, 1, ... sends
//                            red of image line t, green of line t - s, blue
//                            of line t - 2 s, each only when the line exists
//                            (0 to N - 1), in that order; the raw lines, 3 N
//                            in all, are grouped by three into READ lines.
//                            With s = 0 every READ line is R, G, B of one
//                            image line.
//
// SimQuery keys, besides the generic "commands" and "count.OP": "sense.0" to
// "sense.3" (what REQUEST SENSE would answer now), "mode.length" (0 before
// any), "mode.0" to "mode.10" (the last accepted list), "brightness.grey",
// ".red", ".green", ".blue" and "contrast.*" (steps), "frame.flags",
// "frame.x1", "frame.y1", "frame.x2", "frame.y2", "setup.0" to "setup.9",
// "accessory", "start.flags" (the last start or stop accepted), "scans"
// (starts accepted), "stops", "selftests", "scan.active", "scan.kind" (0
// black-and-white, 1 grey, 2 one-pass colour, 3 colour plane 8-bit, 4 colour
// plane 1-bit), "scan.colour", "scan.resolution", "scan.pixels",
// "scan.lines", "scan.width" (W), "scan.linebytes" (bytes of one READ line),
// "remaining" (bytes not yet read), "remaining.lines".
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "scanner.h"

namespace zqsim {

class CSimMicrotek : public CSimScanner {
 public:
  CSimMicrotek();
  bool Configure(const CConfig& config, std::string* error) override;
  bool Query(const std::string& key, uint32_t& value) const override;

  // The four sense bytes REQUEST SENSE answers for that sense.
  static std::array<uint8_t, 4> VendorSense(const Sense& sense);
  std::vector<uint8_t> SenseBytes() const override;

 protected:
  std::vector<uint8_t> InquiryData() const override;
  uint8_t OnUnknownCommand(CRequest& r) override;
  void OnAbort() override;

 private:
  enum Kind : uint8_t { kLineArt = 0, kGrey = 1, kOnePass = 2, kPlane8 = 3, kPlane1 = 4 };

  // The settings of the mode select, as the scanner keeps them.
  struct Mode {
    uint8_t percent = 100;
    uint8_t brightness[4] = {7, 7, 7, 7};  // grey, red, green, blue
    uint8_t contrast[4] = {7, 7, 7, 7};
    uint8_t grain = 0, speed = 1, shadow = 0, highlight = 255;
    uint32_t paperLength = 0;  // base units
    std::vector<uint8_t> list;  // the last accepted list
  };
  struct Frame {
    bool set = false;
    uint8_t flags = 0;
    uint32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  };
  struct Run {
    bool active = false;
    Kind kind = kLineArt;
    uint8_t colour = 0;  // 1 red, 2 green, 3 blue
    uint32_t resolution = 0;
    uint32_t x0 = 0, y0 = 0;  // 1/1200 inch
    uint32_t pixels = 0, lines = 0, width = 0;
    uint32_t busyPolls = 0;
    uint64_t total = 0, position = 0;  // bytes of the data stream
    // One-pass colour: raw line k carries channel order[k].first (0 red,
    // 1 green, 2 blue) of image line order[k].second.
    std::vector<std::pair<uint8_t, uint32_t>> order;
    uint8_t grain = 0;
    uint8_t table[4][256] = {};  // out(v) of grey, red, green, blue
    bool identity[4] = {};       // the table leaves every value as it is
  };

  uint8_t OnFrame(CRequest& r);
  uint8_t OnReadLines(CRequest& r);
  uint8_t OnStatus(CRequest& r);
  uint8_t OnAccessory(CRequest& r);
  uint8_t OnModeSelect(CRequest& r);
  uint8_t OnSetup(CRequest& r);
  uint8_t OnStartStop(CRequest& r);
  uint8_t OnDiagnostic(CRequest& r);

  // Attaches the Microtek sense bytes to the sense a refusal just set.
  uint8_t WithVendor(uint8_t status, uint8_t cls, uint8_t byte1, uint8_t byte2 = 0);
  uint8_t BeginScan(uint8_t flags);
  void EndScan();
  bool ScanMakerII() const { return m_optical == 300; }
  uint32_t LineBytes() const;  // bytes of one READ line
  uint32_t UnitBytes() const { return m_run.width; }
  // One unit of the stream: a raw colour line in one-pass colour, else a line.
  void RenderUnit(uint64_t unit, uint8_t* out);
  // The bed under an image line: red, green and blue planes of the sampled
  // pixels, one after the other.
  const uint8_t* Row(uint32_t line);
  // out(v) of one channel (0 grey, 1 red, 2 green, 3 blue) for n values.
  void Tone(int channel, const uint8_t* in, size_t n, uint8_t* out) const;
  void PackBits(const uint8_t* values, uint32_t line, uint8_t* out) const;

  // Model and identification.
  uint32_t m_optical = 600, m_largest = 1200;
  uint8_t m_inquiry[96] = {};
  uint32_t m_skew = 0, m_busyPolls = 0;
  uint8_t m_diagnostic = 0;

  // State.
  Mode m_mode;
  Frame m_frame;
  Run m_run;
  std::vector<uint8_t> m_setup;
  uint8_t m_accessory = 0;
  uint8_t m_startFlags = 0;
  uint32_t m_starts = 0, m_stops = 0, m_selfTests = 0;

  // Rendering.
  CBedColumns m_columns;  // bed X of each sampled pixel
  struct CachedRow {
    int64_t line = -1;
    std::vector<uint8_t> planes;
  };
  std::vector<CachedRow> m_rows;
  std::vector<uint8_t> m_unit;  // the unit last rendered
  int64_t m_unitIndex = -1;
  std::vector<uint8_t> m_values;
};

}  // namespace zqsim
