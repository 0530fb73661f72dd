// CDIBUtil holds one packed device-independent bitmap (BITMAPINFOHEADER,
// colour table, rows bottom row first, each padded to 4 bytes) in one
// movable global memory block, with the image's resolution and a logical
// palette for showing it. The native transfer builds its image with it; the
// preview attaches the scanned image, scales it down, paints and saves it.
//
// The module also keeps one shared display palette, the 6 x 6 x 6 colour cube
// and 20 greys, made by the first CDIBUtil on a palette-based screen.
//
// Every failure is a thrown CZDIBUtilException.
#pragma once

#include <windows.h>

#include <cstdint>

#include "except/zexception.h"

class CErrorLog;

class CZDIBUtilException : public CZException {
  DECLARE_DYNAMIC(CZDIBUtilException)
 public:
  enum : DWORD {
    EX_MEMORY = 2,
    EX_FILE = 4,
    EX_FILE_OPEN = 9,
    EX_DIB_EXISTS = 256,
    EX_DIB_NOT_EXIST = 512,
    EX_GDI_FAIL = 768,
  };
  // owner: the CDIBUtil (or null); the DIB operations give no culprit text.
  CZDIBUtilException(void* owner, DWORD code, const char* culprit = nullptr);
  ~CZDIBUtilException() override;
  const char* GetErrorName() const override;
  // The owning CDIBUtil's log; none without an owner.
  ILogSink* GetLog() const override;
};

class CDIBUtil {
 public:
  CDIBUtil();
  ~CDIBUtil();
  CDIBUtil(const CDIBUtil&) = delete;
  CDIBUtil& operator=(const CDIBUtil&) = delete;

  // Takes over a packed DIB (0: none): its resolution and palette come from
  // its header and colour table. EX_DIB_EXISTS while one is held. 1, or 0 for
  // a 0 handle.
  int Attach(HGLOBAL dib);
  // The handle, forgotten: the caller owns the block.
  HGLOBAL Detach();
  HGLOBAL GetHandle() const { return m_hDIB; }
  // Frees the held block and the own palette; 1.
  int Free();

  void SetResolution(uint16_t xDpi, uint16_t yDpi);
  uint32_t GetXResolution() const { return m_dwXRes; }
  uint32_t GetYResolution() const { return m_dwYRes; }
  void SetUseSharedPalette(uint16_t flag) { m_bUseSharedPalette = flag; }
  CErrorLog* GetLog() const { return m_pLog; }
  // The shared display palette, null when the screen has none.
  static HPALETTE GetDisplayPalette();
  // The object's own palette (from the colour table), null when none.
  HPALETTE GetPalette() const { return m_hPalette; }

  // A new DIB of width x height pixels at bitsPerPixel (1, 4, 8 or 24;
  // others round up to the next of these); colour table and rows zero. 1.
  int Create(uint32_t width, uint32_t height, uint16_t bitsPerPixel);
  int32_t GetWidth();
  int32_t GetHeight();
  uint32_t GetNumColors();
  uint32_t GetPaletteSize();
  // The pixel rows: block start + header + colour table; valid while the
  // block is held and not replaced.
  uint8_t* GetBits();
  // A logical palette of the DIB's colour table; null without one.
  HPALETTE CreateDIBPalette();
  // Draws the whole DIB stretched into the rectangle. 0 without a DIB, else 1.
  int Paint(HDC dc, const RECT& destination);
  // Replaces the DIB by a w x h one that samples the source rectangle (left,
  // top, right, bottom inclusive; rows counted as stored, bottom row first).
  void ScaleDown(int32_t width, int32_t height, const RECT& source);
  // Writes the DIB as a BMP file: a file header and the whole block. 1.
  int SaveBMP(const char* name);
  // The colour table becomes a grey ramp (8 bits: entry i = i, i, i), or
  // black and white.
  void SetGrayPalette();
  void SetBWPalette();
  // Row order reversed in place; with SwapRB also red and blue exchanged in
  // every pixel. Rows of rowSize bytes, GetHeight of them.
  void FlipRows(uint32_t rowSize);
  void FlipRowsSwapRB(uint32_t rowSize);
  // Rows re-padded in place from oldSize to newSize bytes (newSize not the
  // smaller); the new padding bytes are zero.
  void ResizeRows(uint32_t oldSize, uint32_t newSize);

 private:
  [[noreturn]] void Raise(DWORD code);
  // The locked block; raises EX_DIB_NOT_EXIST without a DIB, EX_MEMORY when
  // it cannot be locked. Unlock with GlobalUnlock(m_hDIB).
  uint8_t* Lock();
  uint8_t* LockForRows();
  // Width and height from the header of either kind.
  void GetSize(int32_t* width, int32_t* height);
  // Header size + colour table of a locked block.
  uint32_t BitsOffset(const uint8_t* block) const;
  uint32_t NumColors(const uint8_t* block) const;
  // Rows that would end past the block are refused (the block unlocked).
  void CheckRows(uint64_t rowsEnd);
  void SetPaletteEntries(const uint8_t* entries, uint32_t count);
  void Flip(uint32_t rowSize, bool swap);

  CErrorLog* m_pLog = nullptr;
  uint32_t m_dwXRes = 0;
  uint32_t m_dwYRes = 0;
  HGLOBAL m_hDIB = nullptr;
  HPALETTE m_hPalette = nullptr;
  HPALETTE m_hSavedPalette = nullptr;
  uint16_t m_bUseSharedPalette = 0;
};

// The shared display palette for a screen with these capabilities (RASTERCAPS,
// SIZEPALETTE, NUMRESERVED): null on a screen without a palette or with 16
// free entries or fewer.
HPALETTE CreateDisplayPaletteFor(int rasterCaps, int sizePalette, int numReserved);
// The same for the desktop's screen.
HPALETTE CreateDisplayPalette();
// Writes the BITMAPINFOHEADER of an uncompressed DIB at `header`: width x
// height pixels of bitCount bits, imageBytes of rows, the resolution (dots
// per inch) as pels per metre.
void WriteDIBInfoHeader(uint8_t* header, uint32_t width, uint32_t height, uint16_t bitCount, uint32_t imageBytes,
                        uint32_t xDpi, uint32_t yDpi);
// Writes size bytes in pieces of 32767 bytes; a short write raises
// EX_FILE. Answers size.
uint32_t WriteHuge(HANDLE file, const void* block, uint32_t size);

// Row buffers: reverse the order of `count` rows of `size` bytes (0 for a
// null range, else 1); move rows from oldSize to newSize bytes, last row
// first so that they can grow in place (total / newSize rows; 1, 0 when
// newSize is 0); exchange the first and third byte of each whole 3-byte
// group.
int ReverseRowsInPlace(uint8_t* rows, uint32_t count, uint32_t size, bool swapRedBlue);
int RepackRowsInPlace(uint8_t* rows, uint32_t oldSize, uint32_t newSize, uint32_t total,
                      bool swapRedBlue);
int RepackRowsSwapRB(uint8_t* rows, uint32_t oldSize, uint32_t newSize, uint32_t total);
void SwapRedBlue(uint8_t* range, uint32_t size);
