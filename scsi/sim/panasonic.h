// The simulated Panasonic FX-RS308C flatbed scanner, alone or with its sheet
// feeder (family "Panasonic"). It speaks SCSI-2 scanner commands with a
// 56-byte SET WINDOW list of two vendor bytes, a SCAN that names the flatbed
// or the feeder, GET DATA BUFFER STATUS before every READ(10), and sense data
// that carries a hardware-error detail byte. Pixels come from the bed as the
// generic scanner samples them (the shared header), so the image of any
// window can be computed from that description alone.
//
// Settings (a device section of ZQJASP16.INI, or SimAddTarget(...,
// "Panasonic", ...)), besides the generic Bed, BedDpi, BedWidth, BedLength,
// DeviceType, Revision, Faults, Trace and TraceFile:
//   Model=FX-RS308C      "FX-RS308C" (flatbed, the default) or "FX-RS308C
//                        ADF" (flatbed with sheet feeder); case and blanks do
//                        not matter
//   Vendor=MATSHITA      INQUIRY vendor
//   Product=             INQUIRY product; default the model's name
//   MinResolution=50     resolutions a window may ask for (both axes)
//   MaxResolution=600
//   BufferSize=65536     bytes the scanner's image buffer holds (1 to
//                        16777215): a status query reports what of the image
//                        is scanned into it and not yet read, at most this;
//                        a size that is no multiple of the line gives counts
//                        that are not whole lines
//   BufferScript=        the answers of the first status queries after each
//                        SCAN, blank-separated: "clear" (block bit clear,
//                        nothing ready) or a number N (block bit set, N bytes
//                        ready, at most what is left of the image); then the
//                        BufferSize rule
//   HardwareDetail=0     the detail byte (0 to 255) of a hardware-error sense
//                        that an injected fault raises (0: none)
//   Sheets, JamAt, CoverOpen, UnitAttention
//                        the shared sheet-feeder and unit-attention settings
//                        (sim/feeder.h); the ADF model has the feeder, the
//                        flatbed none (Feeder= is set by the model)
//
// Commands (multi-byte fields big-endian):
// 00 TEST UNIT READY      GOOD (the generic "notready" fault applies).
// 03 REQUEST SENSE        20 bytes, fixed format with additional length 12:
//                         bytes 0-17 as the generic scanner's, byte 18 the
//                         hardware-error detail code (sense key 4 only, else
//                         0), byte 19 = 0. The same 20 bytes are the raw sense
//                         data of the status record.
// 12 INQUIRY              36 bytes, as the generic scanner.
// 1D SEND DIAGNOSTIC      CDB 1D 04 00 00 00 00: self-test, GOOD, counted
//                         ("selftests"); the scan in progress ends. Any other
//                         byte 1, or byte 4 set: 5/24/00.
// 24 SET WINDOW           CDB bytes 6-8 = 56, a 56-byte list: header with the
//                         descriptor length 48 in bytes 6-7, one descriptor
//                         from byte 8 in the SCSI-2 layout (the generic
//                         scanner's), then the vendor bytes 48 image type and
//                         49 edge emphasis, 50-55 reserved (0). Refused with
//                         5/24/00: a list length other than 56; 5/26/00 with
//                         the field pointer: descriptor length not 48 (6), a
//                         window id other than 0 (8), a resolution outside
//                         MinResolution..MaxResolution or X != Y (10, 12),
//                         composition and depth other than 0 or 1 with 1 bit,
//                         2 with 8 bits, 5 with 24 bits (33, 34), image type
//                         other than 2 for composition 5 and 1 for the others
//                         (48), edge emphasis above 4 (49), bit ordering or
//                         compression not 0, a window outside the bed or of
//                         no pixel (as the generic scanner). Halftone pattern
//                         and padding type are kept as sent; RIF (byte 37 bit
//                         7) reverses 1-bit data only. Edge emphasis is kept
//                         and does not change the image.
// 1B SCAN                 CDB 1B 00 00 00 01 f, one data byte out: window id
//                         0. f = 0x40 flatbed, 0x80 feeder; anything else, a
//                         window list length other than 1, a window id other
//                         than 0 or no window yet: 5/24/00 (5/2C/00 without a
//                         window); the feeder on a flatbed-only model:
//                         5/24/00. The feeder first feeds a sheet into
//                         position (one already there stays): an empty chute
//                         2/3A/00; a jam 4/80/17 and an open cover 4/80/18,
//                         with the detail code 23 or 24 in sense byte 18.
//                         Starts the image of the window; the buffer script
//                         starts again. Once the whole image is read the sheet
//                         goes out to the tray.
// 34 GET DATA BUFFER      CDB 34 w 00 00 00 00 00 00 n 00: n (at most 12)
//    STATUS               bytes of: 0-2 = 9 (bytes that follow), byte 3 bit 0
//                         block (data ready), 4-7 BufferSize, 8-11 the bytes
//                         ready to read. Bit 0 of w (wait) is accepted. The
//                         ready count is what READ(10) may take next. Without
//                         a scan: block clear, 0 ready.
// 28 READ(10)             data type 0: the image bytes in order, at most the
//                         ready count of the last status query (less what
//                         READs took since); more than that, or a READ
//                         without a scan, 5/24/00 (5/2C/00) and nothing sent.
// The generic faults (busy, notready, check, timeout, short, refuse, reject,
// abort) work as documented; a cancelled transfer ends the scan.
//
// Image of a window, lines one after the other, top first: composition 0 and
// 1 with 1 bit and 2 with 8 bits as the generic scanner; composition 5 with
// 24 bits red, green, blue per pixel.
//
// SimQuery keys, besides the generic ones: "list.N" (byte N of the last
// accepted SET WINDOW list, 0 to 55), "imagetype", "edge" (its vendor bytes),
// "halftone", "padding", "scan.flags" (byte 5 of the last accepted SCAN),
// "feederscans", "flatbedscans", "selftests", "statusqueries", "ready" (bytes
// the next READ may take), "sense.N" (byte N of the sense data now, 0 to 19).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "scanner.h"

namespace zqsim {

class CSimPanasonic : public CSimScanner {
 public:
  CSimPanasonic();
  bool Configure(const CConfig& config, std::string* error) override;
  bool Query(const std::string& key, uint32_t& value) const override;
  std::vector<uint8_t> SenseBytes() const override;

 protected:
  uint8_t OnSetWindow(CRequest& r) override;
  uint8_t OnScan(CRequest& r) override;
  uint8_t OnRead(CRequest& r) override;
  uint8_t ParseWindow(const uint8_t* desc, size_t length, size_t offset, Window& w) override;
  uint8_t FeederCondition(CSheetFeeder::Status status) override;
  void OnAbort() override;

 private:
  uint8_t OnBufferStatus(CRequest& r);
  uint8_t OnDiagnostic(CRequest& r);
  uint64_t Left() const { return m_scan.active ? m_scan.total - m_scan.position : 0; }

  bool m_hasFeeder = false;
  uint32_t m_bufferSize = 65536;
  std::vector<int64_t> m_script;  // -1 = "clear"
  uint8_t m_hardwareDetail = 0;

  std::vector<uint8_t> m_list;  // the last accepted SET WINDOW list
  uint8_t m_scanFlags = 0;
  size_t m_scriptAt = 0;
  uint64_t m_ready = 0;
  uint32_t m_feederScans = 0, m_flatbedScans = 0, m_selfTests = 0, m_statusQueries = 0;
};

}  // namespace zqsim
