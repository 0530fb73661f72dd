// The simulated Ricoh IS/FS2 and IBM 2456 scanners (family "Ricoh"). Their
// capabilities live in three vital-product-data pages of INQUIRY; a scan is
// MODE SELECT (vendor feeder page), SET WINDOW with Ricoh's 320-byte
// descriptor, OBJECT POSITION for the sheet feeder, SCAN and READ(10). Pixels
// come from the bed (the test chart or a BMP), sampled as documented below,
// so the image of any window can be computed from this description alone.
//
// Settings (a device section of ZQJASP16.INI, or SimAddTarget(..., "Ricoh",
// ...)), besides the generic Bed, BedDpi, DeviceType, Revision, Faults, Trace
// and TraceFile, and the sheet feeder's Feeder, Sheets, JamAt, CoverOpen and
// UnitAttention:
//   Model=IS410        FS2, IS11, IS40, IS410, IS50, IS60 or 2456 (the IBM
//                      2456-001); case does not matter. The model gives the
//                      defaults of every setting below (table at the end).
//   Vendor=, Product=  INQUIRY identification ("RICOH" or "IBM", the model's
//                      product text)
//   Basic=400          basic resolution (dpi), both axes: the unit of the
//                      bed's size in page F0
//   MinResolution=, MaxResolution=   both axes (dpi)
//   Step=0             step of the continuous resolutions (0: only the
//                      standard ones); both axes
//   Standard=          standard resolutions, blank-separated dpi out of 60 75
//                      100 120 150 160 180 200 240 300 320 400 480 600 800 1200
//   BedWidth=, BedLength=   the bed in 1/1200 inch
//   Grey=On, Colour=On, Halftones=On   what the scanner offers
//   MaxLinePixels=     widest scan line in pixels (0: no limit)
//   Pages=00 C0 F0     the page codes page 00 lists, in that order (hex)
//   BadPages=          page codes whose INQUIRY answers 5/24/00
//   Page00=, PageC0=, PageF0=   the page's bytes in hex (blank-separated),
//                      instead of those built from the settings
//   Buffer=262144      the scanner's image buffer in bytes
// These numbers are decimal unless said otherwise.
//
// 00 TEST UNIT READY      GOOD ("notready" fault applies).
// 03 REQUEST SENSE        18 bytes fixed format.
// 12 INQUIRY              standard data of 36 bytes. EVPD (byte 1 = 1) with
//                         byte 2 the page: 00 the supported pages (byte 3 =
//                         count, codes from byte 4); C0 (16 bytes): byte 1 =
//                         C0, 3 = 12, 4 = 1 with a feeder, 7 bit 3 colour,
//                         bit 1 halftones, 14-15 MaxLinePixels; F0 (30
//                         bytes): byte 1 = F0, 3 = 26, 5-6 and 7-8 Basic, 9
//                         Step in both nibbles (at most 15), 10-11 and 12-13
//                         MaxResolution, 14-15 and 16-17 MinResolution, 18
//                         bits 7..0 = 60 75 100 120 150 160 180 200 dpi, 19
//                         bits 7..0 = 240 300 320 400 480 600 800 1200 dpi
//                         of Standard, 20-23 the bed width and 24-27 its
//                         length in pixels at Basic, 28 bit 3 grey. The IS50
//                         and IS60 give the width in units of 8 pixels. Words
//                         big-endian; allocation length honoured. A page not
//                         in Pages, or in BadPages: 5/24/00.
// 15 MODE SELECT(6)       CDB byte 1 = 10 (page format, else 5/24/00), byte 4
//                         = n; n = 0: GOOD, nothing changes. A 4-byte header
//                         without block descriptor (header byte 3 not 0:
//                         5/26/00), then pages of (code, length 6, 6 bytes):
//                         26 the feeder page, byte 2 of the page = feeder
//                         mode (0 off, 1 on; another value, or 1 without a
//                         feeder: 5/26/00); 03, 22, 23, 25 kept; any other
//                         code 5/26/00. A refused list changes nothing.
// 1A MODE SENSE(6)        page 26 only (else 5/24/00): the 12 bytes of the
//                         feeder page with the current mode.
// 1B SCAN                 as the generic scanner, window 0. With the feeder
//                         mode on: a sheet must lie in scanning position
//                         (else 2/3A/00).
// 1C RECEIVE DIAGNOSTIC   byte 3-4 allocation length; one byte 0 (passed)
//    RESULTS              when it is not 0. GOOD.
// 1D SEND DIAGNOSTIC      byte 1 = 04 (self-test): GOOD, the scan in progress
//                         ends; any other CDB 5/24/00.
// 24 SET WINDOW           CDB 6-8 = list length, at least 328 (else 5/1A/00);
//                         header bytes 6-7 = 320 (else 5/26/00); descriptor
//                         from byte 8: 8 window id 0, 10-11 X and 12-13 Y
//                         resolution, 14-17 left, 18-21 top, 22-25 width and
//                         26-29 length IN PIXELS of that resolution, 30
//                         brightness, 31 threshold, 32 contrast, 33
//                         composition, 34 bits per pixel, 35-36 halftone, 37
//                         padding (bit 7 RIF), 52 gamma pattern (bits 0-6:
//                         0..4), 264 vendor byte. Refused with 5/26/00 and
//                         the field pointer: window id not 0; a resolution
//                         outside Min..Max that is neither a standard one
//                         nor Min + k Step; composition and depth other than
//                         0/1, 1/1 (Halftones, pattern 02 n with n 1..10),
//                         2/8 (Grey), 5/24 (Colour); threshold or contrast 0;
//                         gamma above 4; no pixel or no line; wider than
//                         MaxLinePixels (when not 0); left + width past the
//                         bed width or top + length past its length (both at
//                         the window's resolution: bed x resolution / 1200,
//                         rounded down). A refused list changes nothing.
// 28 READ(10)             as the generic scanner (the image below).
// 31 OBJECT POSITION      the sheet feeder: type 1 feeds a sheet into
//                         scanning position, 0 ejects it. No sheet: 2/3A/00;
//                         jam: 3/89/02; cover open: 2/89/00.
// 34 GET DATA BUFFER      CDB 7-8 allocation length; 12 bytes: 0-2 = 9
//    STATUS               (bytes that follow), 4 window id, 6-8 Buffer, 9-11
//                         the image bytes scanned and not yet read (at most
//                         Buffer; 0 without a scan).
// Any other operation code 5/20/00.
//
// The image of a window with left x, top y, P pixels, N lines at X and Y
// resolution Rx, Ry (integer division): pixel i of line j samples the bed at
//   X = (x + i) * 1200 / Rx     Y = (y + j) * 1200 / Ry
// grey = (77 R + 150 G + 29 B) / 256; a value v is adjusted with brightness b
// and contrast c: out(v) = b + (v - 128) * c / 128 clamped to 0..255; the IS50
// and IS60 take the brightness byte of a black-and-white window inverted (b =
// 255 - byte 30). The gamma pattern does not change the image.
//   colour    3 P bytes a line: P red, then P green, then P blue out(v)
//   grey      P bytes, 255 - out(grey): 0 is white
//   B/W       (P + 7) / 8 bytes, pixel i in bit 7 - i % 8 of byte i / 8;
//             black when out(grey) < threshold (composition 0), or below
//             M[j % 4][i % 4] * 16 + 8 (halftone), M = {{0,8,2,10},
//             {12,4,14,6},{3,11,1,9},{15,7,13,5}}; the bit is 1 for white
//             with the RIF bit, for black without it.
//
// Models (X = Y resolutions; bed at Basic):
//   model  product   basic  min  max  step  standard            bed (1/1200)  grey colour halftones feeder line
//   FS2    FS2        400   100  400   0    100 150 200 300 400 10200 x 13200 on   on     on        off    3400
//   IS11   IS11       300    75  300   0    75 100 150 200 300  10200 x 14025 on   off    off       off    2550
//   IS40   IS40       400   100  400   0    100 150 200 300 400 10200 x 16800 on   off    on        off    3400
//   IS410  IS410      400   100  400   1    100 150 200 300 400 10200 x 16800 on   on     on        off    3400
//   IS50   IS50       400   100  400   0    100 150 200 300 400 10320 x 17100 on   on     on        on     3440
//   IS60   IS60       400   100  400   0    100 150 200 300 400 10320 x 17100 on   on     on        on     3440
//   2456   2456-001   400   100  400   1    100 150 200 300 400 10200 x 16800 on   on     on        off    3400
//
// SimQuery keys, besides the generic ones and the feeder's: "list.N" (byte N
// of the last accepted SET WINDOW list), "window.gamma", "feeder.mode",
// "modeselects", "selftests", "diagresults", "bufferstatus" (GET DATA BUFFER
// STATUS commands answered), "is50or60".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "scanner.h"

namespace zqsim {

class CSimRicoh : public CSimScanner {
 public:
  CSimRicoh();
  bool Configure(const CConfig& config, std::string* error) override;
  bool Query(const std::string& key, uint32_t& value) const override;

 protected:
  uint8_t OnInquiry(CRequest& r) override;
  uint8_t OnSetWindow(CRequest& r) override;
  uint8_t OnScan(CRequest& r) override;
  uint8_t ParseWindow(const uint8_t* desc, size_t length, size_t offset, Window& w) override;
  void Measure(Window& w) const override;
  void RenderLine(uint32_t line, uint8_t* out) override;
  uint8_t FeederCondition(CSheetFeeder::Status status) override;

 private:
  uint8_t OnModeSelect(CRequest& r);
  uint8_t OnModeSense(CRequest& r);
  uint8_t OnBufferStatus(CRequest& r);
  uint8_t OnSendDiagnostic(CRequest& r);
  uint8_t OnReceiveDiagnostic(CRequest& r);
  bool ResolutionAllowed(uint32_t dpi) const;
  bool FeederPresent() const;
  bool FeederLoaded() const;
  std::vector<uint8_t> Page(uint8_t code) const;

  uint32_t m_basic = 400, m_step = 0;
  std::vector<uint32_t> m_standard;
  bool m_grey = true, m_colour = true, m_halftones = true;
  bool m_widthIn8 = false;
  uint32_t m_maxLine = 0;
  uint32_t m_buffer = 262144;
  std::vector<uint8_t> m_pages;
  std::vector<uint8_t> m_badPages;
  std::vector<uint8_t> m_rawPages[3];  // 00, C0, F0 given as bytes
  bool m_haveRaw[3] = {false, false, false};

  uint8_t m_feederMode = 0;
  std::vector<uint8_t> m_list;  // last accepted SET WINDOW list
  uint8_t m_gamma = 0;
  uint32_t m_modeSelects = 0, m_selfTests = 0, m_diagResults = 0, m_bufferStatus = 0;
};

}  // namespace zqsim
