// What the acquisition tests share: a source folder with the Microtek stub,
// the engine and the tests' device module in place of the stub's module,
// driven as an application drives it through our Source Manager; the
// three transfers read back as DIB rows; the image the device was scripted
// to scan, as it must arrive.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "devtest_fixture.h"
#include "devtest_scan.h"
#include "twain.h"

namespace acqtest {

// An image as bottom-up DIB rows (each padded to 4 bytes) with its colour
// table (4 bytes an entry, as a DIB holds it).
struct Image {
  bool ok = false;
  std::string error;
  uint32_t width = 0, height = 0, bits = 0;
  int32_t xPelsPerMeter = 0;
  std::vector<uint8_t> table;
  std::vector<uint8_t> rows;
  uint32_t RowBytes() const { return devscan::DibRowBytes(width, bits); }
};

// A packed DIB in a global block; a BMP file.
Image FromPackedDib(HGLOBAL dib);
Image FromBmpFile(const std::string& path);

// The first difference of the pixels (padding not compared), "" when none.
std::string ComparePixels(const Image& got, const Image& want);

// The image that must arrive for a device window of width x height pixels
// (device orientation) and a pixel type, turned by `transform` (rotation
// code | mirror). `reduced` for a palette image the engine makes from 24-bit
// colour (fixed-palette reduction), else a palette image is the device's
// own 8-bit picture.
Image Expected(uint32_t width, uint32_t height, int pixelType, uint32_t transform, bool reduced);

// An image of width x height pixels, every pixel 0: TWPT_BW 1 bit with
// black and white (index 1 white), TWPT_GRAY 8 bits with a grey ramp,
// TWPT_RGB 24 bits.
Image BlankImage(uint32_t width, uint32_t height, int pixelType);

// What a simulated scanner sends for one pixel: its colour, its grey, and
// for line art whether it is white.
struct Sample {
  int r, g, b, grey;
  bool white;
};
// BlankImage with every pixel (i, j from the top) as `at` samples it.
Image SampledImage(uint32_t width, uint32_t height, int pixelType,
                   const std::function<Sample(uint32_t i, uint32_t j)>& at);

// The TWAIN rotation (quarter turns) and mirror as a TransformCode.
uint32_t TransformCode(int rotation, int mirror);

// One memory strip as the source described it.
struct Strip {
  TW_UINT16 rc = 0;
  TW_IMAGEMEMXFER xfer = {};
};

class Source {
 public:
  static constexpr const char* kDevice = "devbanu.DLL";
  static constexpr const char* kProduct = "Zembra Microtek SM II/III (16)";

  Source();
  ~Source();
  Source(const Source&) = delete;
  Source& operator=(const Source&) = delete;

  devtest::ScratchFolder& folder() { return m_folder; }
  // A key of the device module's script; of the engine's "FINAL" set.
  void Device(const std::string& key, const std::string& value);
  void Final(const std::string& key, const std::string& value);
  // The frame of the "FINAL" set in pixels at 100 dpi (the default device
  // has 100 and 200 dpi; the bed is 10200 x 14000).
  void Frame(int left, int top, int width, int height);
  std::vector<std::string> Trace() { return m_folder.Trace(kDevice); }
  std::string Log() { return m_folder.ReadFile("zembrads.log"); }
  // The files in the engine's temporary directory.
  std::vector<std::string> TempFiles() const;
  std::string TempDir() const { return m_temp; }

  // The Source Manager and the source: both opened, false when not.
  bool Open();
  void Close();
  TW_UINT16 Call(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data);
  TW_UINT16 ConditionCode();
  // MSG_ENABLEDS without the source's dialog, then the event that brings
  // MSG_XFERREADY: true when the source is ready to transfer.
  bool Enable();
  TW_UINT16 Disable();
  TW_IMAGEINFO Info();
  TW_UINT16 EndXfer(TW_UINT16* count = nullptr);

  // The transfers. Native and file fill `image`; memory collects strips of
  // `buffer` bytes (0: the source's preferred size) into it.
  TW_UINT16 Native(Image* image);
  TW_UINT16 File(Image* image, const std::string& name = "scan.bmp");
  // `asHandle`: the buffer is a movable global block given by its handle
  // (TWMF_HANDLE), as some applications give it.
  TW_UINT16 Memory(Image* image, TW_UINT32 buffer = 0, std::vector<Strip>* strips = nullptr, bool asHandle = false);

 private:
  devtest::ScratchFolder m_folder;
  std::string m_temp;
  HMODULE m_dsm = nullptr;
  DSMENTRYPROC m_entry = nullptr;
  HWND m_window = nullptr;
  TW_IDENTITY m_app = {};
  TW_IDENTITY m_source = {};
  bool m_dsmOpen = false;
  bool m_sourceOpen = false;
};

}  // namespace acqtest
