// SET WINDOW (opcode 0x24) with the SCSI-2 window layout: the data buffer
// holds the parameter list, an 8-byte header and one window descriptor.
//
//   bytes  field                               bytes  field
//   6-7    window descriptor length            33     image composition
//   8      window identifier                   34     bits per pixel
//   10-11  X resolution (dpi)                  35-36  halftone pattern
//   12-13  Y resolution (dpi)                  37     RIF (bit 7), padding type
//   14-17  upper left X                        38-39  bit ordering
//   18-21  upper left Y                        40     compression type
//   22-25  width                               41     compression argument
//   26-29  length                              48 on  vendor unique (device
//   30-32  brightness, threshold, contrast            window classes)
//
// Multi-byte fields are big-endian while the swap flag is 1 (the default),
// little-endian with 0. Positions and sizes are given in pixels at the
// window's resolution and stored in base units (units per inch): the smallest
// number of units that covers the pixels; base units 0 stores them as given.
// Set the resolutions before any position or size. A field that lies beyond
// the end of the parameter list is not written (and reads as 0).
//
// Image composition values the framework uses: 0 line art, 1 halftone,
// 2 grey scale, 5 full colour.
#pragma once

#include "devframe/scsicommand.h"

class CSetWindowCmd : public CScsiCommand {
 public:
  // CDB byte 8 = 36 and an owned, zeroed buffer of 256 bytes.
  CSetWindowCmd();
  // CDB byte 8 = n and an owned, zeroed buffer of n bytes.
  explicit CSetWindowCmd(BYTE parameterLength);

  // Virtual operations, continuing the command base's.
  // CDB byte 8 = n and a new owned, zeroed buffer of n bytes.
  virtual WORD SetParameterLength(BYTE n);
  // Setters: each stores its argument (the low byte of 8-bit fields) and
  // answers 1.
  virtual WORD SetDescriptorLength(WORD length);
  virtual WORD SetXResolution(WORD dpi);
  virtual WORD SetYResolution(WORD dpi);
  virtual WORD SetImageComposition(WORD composition);
  virtual WORD SetBitsPerPixel(WORD bits);
  virtual WORD SetUpperLeftY(DWORD pixels);
  virtual WORD SetUpperLeftX(DWORD pixels);
  virtual WORD SetWidth(DWORD pixels);
  virtual WORD SetLength(DWORD pixels);
  virtual WORD SetBitOrderingHigh(WORD value);
  virtual WORD SetBitOrderingLow(WORD value);
  virtual WORD SetWindowId(WORD id);
  virtual WORD SetBrightness(WORD value);
  virtual WORD SetThreshold(WORD value);
  virtual WORD SetContrast(WORD value);
  virtual WORD SetHalftonePattern(WORD pattern);
  // Byte 37 whole: the RIF bit (0x80) and the padding type (bits 0-2).
  virtual WORD SetPaddingType(WORD value);
  virtual WORD SetCompressionType(WORD type);
  virtual WORD SetCompressionArgument(WORD argument);
  // Getters: host order, positions and sizes in base units (no conversion).
  virtual WORD GetXResolution();
  virtual WORD GetYResolution();
  virtual WORD GetImageComposition();
  virtual WORD GetBitsPerPixel();
  virtual DWORD GetUpperLeftY();
  virtual DWORD GetUpperLeftX();
  virtual DWORD GetWidth();
  virtual DWORD GetLength();
  virtual WORD GetBitOrderingHigh();
  virtual WORD GetBitOrderingLow();
  virtual WORD GetWindowId();
  virtual WORD GetBrightness();
  virtual WORD GetThreshold();
  virtual WORD GetContrast();
  virtual WORD GetHalftonePattern();
  virtual WORD GetPaddingType();
  virtual WORD GetCompressionType();
  virtual WORD GetCompressionArgument();
  virtual WORD SetBaseUnits(DWORD unitsPerInch);
  // Execute with mode 1; non-zero = the device accepted the window.
  virtual WORD Send();

  DWORD GetBaseUnits() const { return m_dwBaseUnits; }

  // The stored value of `pixels` at `dpi`: the smallest count of base units
  // that covers them. With base units 0, or a resolution of 0 (which cannot
  // be converted), the pixels unchanged.
  DWORD ToBaseUnits(DWORD pixels, WORD dpi) const;

 protected:
  void Put8(DWORD offset, WORD value);
  void Put16(DWORD offset, WORD value);
  void Put32(DWORD offset, DWORD value);
  WORD Get8(DWORD offset) const;
  WORD Get16(DWORD offset) const;
  DWORD Get32(DWORD offset) const;

  DWORD m_dwBaseUnits;
};
