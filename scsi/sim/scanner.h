// The generic SCSI-2 scanner on which every family's simulated scanner is
// built: INQUIRY, TEST UNIT READY, REQUEST SENSE, RESERVE and RELEASE UNIT,
// OBJECT POSITION, SET WINDOW with the SCSI-2 window layout, SCAN and
// READ(10) with image data sampled from the bed. The shared header documents
// what each command answers and how the image is sampled.
//
// A family derives from CSimScanner, reads its own settings in Configure
// (after the base's), and either overrides the On... operation of a standard
// command, installs a handler for a vendor opcode with Handle, or refines the
// image path (ParseWindow, StartScan, RenderLine).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "bed.h"
#include "target.h"

namespace zqsim {

// One window as SET WINDOW defined it, with the image it gives.
struct Window {
  uint8_t id = 0;
  uint16_t xres = 0, yres = 0;
  uint32_t x = 0, y = 0, width = 0, length = 0;  // measurement units
  uint8_t brightness = 0, threshold = 0, contrast = 0;
  uint8_t composition = 0, bpp = 0;
  uint16_t halftone = 0;
  uint8_t rifPadding = 0;
  uint16_t bitOrdering = 0;
  uint8_t compression = 0, compressionArgument = 0;
  std::vector<uint8_t> vendor;  // descriptor bytes from 40 on
  // Derived when the window is accepted.
  uint32_t pixels = 0, lines = 0, bytesPerLine = 0;
};

class CSimScanner : public CSimTarget {
 public:
  CSimScanner();
  bool Configure(const CConfig& config, std::string* error) override;
  bool Query(const std::string& key, uint32_t& value) const override;

 protected:
  // Standard commands; each answers the SCSI status byte.
  virtual uint8_t OnTestUnitReady(CRequest& r);
  virtual uint8_t OnRequestSense(CRequest& r);
  virtual uint8_t OnInquiry(CRequest& r);
  virtual uint8_t OnReserveUnit(CRequest& r);
  virtual uint8_t OnReleaseUnit(CRequest& r);
  virtual uint8_t OnSetWindow(CRequest& r);
  virtual uint8_t OnScan(CRequest& r);
  virtual uint8_t OnRead(CRequest& r);
  virtual uint8_t OnObjectPosition(CRequest& r);
  // The sense of a feeder condition (never Ready), as OBJECT POSITION
  // reports it. Here: Empty and NoFeeder 2/3A/00 (medium not present), Jam
  // 3/80/01, CoverOpen 2/80/02; a family words them its own way.
  virtual uint8_t FeederCondition(CSheetFeeder::Status status);
  // READ(10) with a data type code other than 0 (image): 5/24/00 here.
  virtual uint8_t OnReadOther(CRequest& r);
  void OnAbort() override;

  // Standard INQUIRY data (36 bytes here); a family may make it longer.
  virtual std::vector<uint8_t> InquiryData() const;
  // Parses one descriptor (length bytes from desc) into w and checks it.
  // Answers kGood, or the status after setting the sense; offset is the
  // descriptor's place in the parameter list, for the field pointer.
  virtual uint8_t ParseWindow(const uint8_t* desc, size_t length, size_t offset, Window& w);
  // A SET WINDOW list of exactly one descriptor of descriptorLength bytes
  // (the list's header must say so, else 5/26/00 at byte 6): parsed at
  // offset 8 and kept as the last window. Answers kGood or the status.
  uint8_t TakeSingleWindow(const std::vector<uint8_t>& list, uint16_t descriptorLength);
  // The SCSI-2 fields of one descriptor (length bytes from desc) into w,
  // fields beyond its end as 0; nothing checked.
  static void ReadWindowFields(const uint8_t* desc, size_t length, Window& w);
  // Pixels, lines and bytes per line of an accepted window.
  virtual void Measure(Window& w) const;
  // The scan of a window begins; plane is the colour plane of a three-pass
  // colour scan (0 red, 1 green, 2 blue).
  virtual void StartScan(const Window& w, uint8_t plane);
  // One image line of the scan in progress, bytesPerLine bytes.
  virtual void RenderLine(uint32_t line, uint8_t* out);

  // The bed colour under pixel i of line j of the window.
  Rgb Sample(const Window& w, uint32_t i, uint32_t j) const;
  static uint8_t Adjust(const Window& w, uint8_t v);
  static uint8_t Grey(const Rgb& c) { return (uint8_t)((77 * c.r + 150 * c.g + 29 * c.b) / 256); }

  // Identification and geometry.
  std::string m_vendor, m_product, m_revision, m_model;
  uint8_t m_deviceType = 6;
  CBed m_bed;
  uint32_t m_baseUnits = 1200;  // measurement units per inch
  uint32_t m_minResolution = 1, m_maxResolution = 2400;

  // State.
  std::map<uint8_t, Window> m_windows;
  bool m_haveLast = false;
  uint8_t m_lastWindow = 0;
  uint8_t m_plane = 0;  // next plane of a three-pass colour scan
  CSheetFeeder m_feeder;
  bool m_reserved = false;
  uint8_t m_position = 0;
  uint32_t m_scans = 0;
  struct Scan {
    bool active = false;
    Window window;
    uint8_t plane = 0;
    uint64_t total = 0, position = 0;
  } m_scan;

 private:
  std::vector<uint8_t> m_line;  // the line last rendered
  int64_t m_lineIndex = -1;
};

}  // namespace zqsim
