// What the tests' own data source delivers, shared by the source and the
// tests that check its images.
//
// The source scans a "bed" whose pixel (x, y) at any resolution has the
// colours below. The delivered image is the part of the bed inside the
// DAT_IMAGELAYOUT frame (inches) at ICAP_XRESOLUTION / ICAP_YRESOLUTION:
// the frame's left and top edge times the resolution, rounded, is the
// first bed column and row; its width and height times the resolution,
// rounded, is the image size. By default 100 dpi and the frame
// 0,0 - 0.37,0.23 give 37 x 23 pixels (an odd width, so rows need padding).
//
// Its ProductName is kProductPrefix followed by the base name of its own
// file ("gradient.ds" lists as "Zembra Test Source gradient"), so copies
// under other names list as other sources.
#pragma once

#include <cstdint>

#include "twain.h"

namespace testsource {

constexpr const char kProductPrefix[] = "Zembra Test Source ";
constexpr int kDefaultDpi = 100;
constexpr double kDefaultRight = 0.37;
constexpr double kDefaultBottom = 0.23;

// DG_CONTROL / kDatNotify / msg: the source sends msg to its application
// through the Source Manager (DAT_NULL) and answers what the Source Manager
// answered.
constexpr TW_UINT16 kDatNotify = DAT_CUSTOMBASE + 1;

// Environment switches of the fixture:
// with ZB_TESTDS_UI_CANCEL set, MSG_ENABLEDS with ShowUI sends MSG_CLOSEDSREQ
// (the user closed the dialog) instead of MSG_XFERREADY;
constexpr const char kUiCancelVariable[] = "ZB_TESTDS_UI_CANCEL";
// with ZB_TESTDS_OPEN_FAILS set, MSG_OPENDS fails with TWCC_MAXCONNECTIONS.
constexpr const char kOpenFailsVariable[] = "ZB_TESTDS_OPEN_FAILS";

struct Rgb {
  uint8_t r, g, b;
  bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};

inline Rgb BedRgb(int x, int y) {
  return {static_cast<uint8_t>(x * 7), static_cast<uint8_t>(y * 11), static_cast<uint8_t>((x + y) * 5)};
}
inline uint8_t BedGray(int x, int y) { return static_cast<uint8_t>(x * 6 + y * 4); }
// Black and white: the gray level thresholded at its middle.
inline bool BedWhite(int x, int y) { return BedGray(x, y) >= 128; }
// Palette images: the gray level is the index into this palette.
inline Rgb PaletteColor(int i) {
  return {static_cast<uint8_t>(i), static_cast<uint8_t>(i * 3), static_cast<uint8_t>(255 - i)};
}

// What the bed pixel looks like once delivered in the given pixel type.
inline Rgb BedPixel(int pixelType, int x, int y) {
  switch (pixelType) {
    case TWPT_BW: return BedWhite(x, y) ? Rgb{255, 255, 255} : Rgb{0, 0, 0};
    case TWPT_GRAY: { uint8_t g = BedGray(x, y); return {g, g, g}; }
    case TWPT_PALETTE: return PaletteColor(BedGray(x, y));
    default: return BedRgb(x, y);
  }
}

}  // namespace testsource
