// A 24-bit picture written as a BMP file, for the screenshots the dialog
// tests leave for a person to look at.
#pragma once

#include <windows.h>

#include <cstdio>
#include <string>

namespace zbtest {

// `bits`: height bottom-up rows of width B-G-R pixels, each row padded to
// whole 4-byte units, as a 24-bit DIB section holds them. False when the
// file could not be written.
inline bool WriteBmp24(const std::string& path, int width, int height, const void* bits) {
  const DWORD imageBytes = ((static_cast<DWORD>(width) * 3 + 3) & ~3u) * static_cast<DWORD>(height);
  BITMAPINFOHEADER info = {sizeof info, width, height, 1, 24, BI_RGB, imageBytes};
  BITMAPFILEHEADER file = {};
  file.bfType = 0x4D42;
  file.bfOffBits = sizeof file + sizeof info;
  file.bfSize = file.bfOffBits + imageBytes;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(&file, sizeof file, 1, f) == 1 && std::fwrite(&info, sizeof info, 1, f) == 1 &&
                  std::fwrite(bits, 1, imageBytes, f) == imageBytes;
  std::fclose(f);
  return ok;
}

}  // namespace zbtest
