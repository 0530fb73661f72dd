// SET WINDOW: the SCSI-2 layout, byte order, unit conversion and the
// parameter list.
#include <gtest/gtest.h>

#include <vector>

#include "devframe/setwindowcmd.h"

namespace {

std::vector<int> At(CSetWindowCmd& w, DWORD offset, DWORD count) {
  std::vector<int> bytes;
  for (DWORD i = 0; i < count; ++i) bytes.push_back(w.GetData()[offset + i]);
  return bytes;
}

TEST(SetWindow, ConstructorsGiveTheCdbAndAZeroedList) {
  CSetWindowCmd standard;
  EXPECT_EQ(10u, standard.GetCdbLength());
  EXPECT_EQ(0x24, standard.GetCdbByte(0));
  EXPECT_EQ(36, standard.GetCdbByte(8));
  EXPECT_EQ(256u, standard.GetDataLength());
  EXPECT_EQ(std::vector<int>(256, 0), At(standard, 0, 256));
  EXPECT_EQ(0u, standard.GetBaseUnits());
  CSetWindowCmd sized(60);
  EXPECT_EQ(60, sized.GetCdbByte(8));
  EXPECT_EQ(60u, sized.GetDataLength());
  for (DWORD i : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 9u}) EXPECT_EQ(0, sized.GetCdbByte(i)) << i;
}

TEST(SetWindow, MultiByteFieldsFollowTheSwapFlag) {
  CSetWindowCmd w(48);
  w.SetXResolution(300);
  EXPECT_EQ(std::vector<int>({0x01, 0x2C}), At(w, 10, 2));
  EXPECT_EQ(300, w.GetXResolution());
  w.SetUpperLeftX(0x01020304);
  EXPECT_EQ(std::vector<int>({1, 2, 3, 4}), At(w, 14, 4));
  EXPECT_EQ(0x01020304u, w.GetUpperLeftX());
  w.SetHalftonePattern(0x0102);
  EXPECT_EQ(std::vector<int>({1, 2}), At(w, 35, 2));
  w.SetDescriptorLength(40);
  EXPECT_EQ(std::vector<int>({0, 40}), At(w, 6, 2));

  w.SetSwapBytes(0);
  w.SetXResolution(300);
  EXPECT_EQ(std::vector<int>({0x2C, 0x01}), At(w, 10, 2));
  EXPECT_EQ(300, w.GetXResolution());
  w.SetLength(0x01020304);
  EXPECT_EQ(std::vector<int>({4, 3, 2, 1}), At(w, 26, 4));
  EXPECT_EQ(0x01020304u, w.GetLength());
}

TEST(SetWindow, EveryFieldLiesAtItsOffset) {
  CSetWindowCmd w(48);
  struct Field {
    const char* name;
    WORD (CSetWindowCmd::*set)(WORD);
    WORD (CSetWindowCmd::*get)();
    DWORD offset;
  };
  const Field fields[] = {
      {"window id", &CSetWindowCmd::SetWindowId, &CSetWindowCmd::GetWindowId, 8},
      {"brightness", &CSetWindowCmd::SetBrightness, &CSetWindowCmd::GetBrightness, 30},
      {"threshold", &CSetWindowCmd::SetThreshold, &CSetWindowCmd::GetThreshold, 31},
      {"contrast", &CSetWindowCmd::SetContrast, &CSetWindowCmd::GetContrast, 32},
      {"composition", &CSetWindowCmd::SetImageComposition, &CSetWindowCmd::GetImageComposition, 33},
      {"bits per pixel", &CSetWindowCmd::SetBitsPerPixel, &CSetWindowCmd::GetBitsPerPixel, 34},
      {"padding", &CSetWindowCmd::SetPaddingType, &CSetWindowCmd::GetPaddingType, 37},
      {"bit ordering high", &CSetWindowCmd::SetBitOrderingHigh, &CSetWindowCmd::GetBitOrderingHigh, 38},
      {"bit ordering low", &CSetWindowCmd::SetBitOrderingLow, &CSetWindowCmd::GetBitOrderingLow, 39},
      {"compression", &CSetWindowCmd::SetCompressionType, &CSetWindowCmd::GetCompressionType, 40},
      {"compression argument", &CSetWindowCmd::SetCompressionArgument, &CSetWindowCmd::GetCompressionArgument,
       41},
  };
  BYTE value = 0x41;
  for (const Field& f : fields) {
    SCOPED_TRACE(f.name);
    EXPECT_EQ(1, (w.*f.set)(static_cast<WORD>(0x1200 | value)));  // only the low byte counts
    EXPECT_EQ(value, w.GetData()[f.offset]);
    EXPECT_EQ(value, (w.*f.get)());
    ++value;
  }
  // Nothing else was touched: the reserved bytes and the vendor area.
  for (DWORD i : {0u, 1u, 2u, 3u, 4u, 5u, 9u, 42u, 43u, 44u, 45u, 46u, 47u}) EXPECT_EQ(0, w.GetData()[i]) << i;
}

TEST(SetWindow, PositionsAndSizesAreConvertedToBaseUnits) {
  CSetWindowCmd w(48);
  w.SetXResolution(300);
  w.SetYResolution(600);
  ASSERT_EQ(1, w.SetBaseUnits(1200));
  w.SetUpperLeftX(100);
  w.SetUpperLeftY(100);
  w.SetWidth(7);
  w.SetLength(7);
  // The getters answer the stored base-unit values, not pixels.
  EXPECT_EQ(400u, w.GetUpperLeftX());
  EXPECT_EQ(200u, w.GetUpperLeftY());
  EXPECT_EQ(28u, w.GetWidth());
  EXPECT_EQ(14u, w.GetLength());
  struct Case {
    WORD dpi;
    DWORD pixels, units;
  };
  for (const Case& c : {Case{300, 10, 40}, Case{300, 11, 44}, Case{700, 1, 2}, Case{700, 7, 12}, Case{1200, 5, 5},
                        Case{2400, 3, 2}, Case{300, 0, 0}, Case{2, 4000000, 2400000000u}}) {
    w.SetXResolution(c.dpi);
    w.SetWidth(c.pixels);
    EXPECT_EQ(c.units, w.GetWidth()) << c.dpi << " dpi, " << c.pixels << " pixels";
    // The smallest count of units that covers the pixels.
    if (c.units) {
      EXPECT_GE(static_cast<unsigned long long>(c.units) * c.dpi / 1200, c.pixels);
      EXPECT_LT(static_cast<unsigned long long>(c.units - 1) * c.dpi / 1200, c.pixels);
    }
  }
}

TEST(SetWindow, WithoutBaseUnitsOrResolutionTheValuesAreStoredUnchanged) {
  CSetWindowCmd w(48);
  w.SetXResolution(300);
  w.SetYResolution(300);
  w.SetUpperLeftX(11);
  w.SetUpperLeftY(12);
  w.SetWidth(13);
  w.SetLength(14);
  EXPECT_EQ(11u, w.GetUpperLeftX());
  EXPECT_EQ(12u, w.GetUpperLeftY());
  EXPECT_EQ(13u, w.GetWidth());
  EXPECT_EQ(14u, w.GetLength());
  // A resolution of 0 cannot be converted (and must not divide).
  w.SetBaseUnits(1200);
  w.SetXResolution(0);
  w.SetWidth(13);
  EXPECT_EQ(13u, w.GetWidth());
}

TEST(SetWindow, SetParameterLengthStartsAFreshList) {
  CSetWindowCmd w;
  w.SetXResolution(300);
  ASSERT_EQ(1, w.SetParameterLength(60));
  EXPECT_EQ(60, w.GetCdbByte(8));
  EXPECT_EQ(60u, w.GetDataLength());
  EXPECT_EQ(std::vector<int>(60, 0), At(w, 0, 60));
  EXPECT_EQ(0, w.GetXResolution());
  // Fields beyond a short list are neither written nor read.
  ASSERT_EQ(1, w.SetParameterLength(20));
  w.SetWidth(5);
  w.SetCompressionType(1);
  EXPECT_EQ(0u, w.GetWidth());
  EXPECT_EQ(0, w.GetCompressionType());
  EXPECT_EQ(20u, w.GetDataLength());
}

}  // namespace
