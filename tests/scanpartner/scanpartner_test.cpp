// devpaxi through the engine's binding against simulated ScanPartners.
#include <string>
#include <vector>

#include "m309x_fixture.h"

namespace m309xtest {
namespace {

// Packs width and length as GetBedSize answers them, the width in the high word, in 1/1200 inch:
// 14400 is 12 inches.
constexpr DWORD Bed(WORD w, WORD l) { return (DWORD(w) << 16) | l; }
constexpr WORD kSp = 2;

class ScanPartnerTest : public M309xTest {
 protected:
  ScanPartnerTest() : M309xTest("devpaxi.dll") {}
  void Add(const std::string& model, const std::string& more = "") {
    AddM309x(model, more, 0, kSp, 0, "ScanPartner");
  }
  DWORD Sp(const char* key) { return Query(key, kSp); }
  // Byte n of the window parameter list as the scanner received it, counted from the start of the
  // header: 30 is the brightness, 31 the threshold, 33 the composition.
  DWORD Byte(int n) { return Sp(("list." + std::to_string(n)).c_str()); }
};

TEST_F(ScanPartnerTest, EachModelGetsItsCapabilities) {
  struct Case {
    const char* model;
    const char* more;
    const char* product;
    WORD type;
    DWORD bed, colour;
    WORD adf;
  } cases[] = {
      {"10C", "", "ScanPartner 10 Color", 5, Bed(10199, 14400), 16777216, 0},
      // A 10 with the colour mark is the colour model.
      {"10", "Colour=On", "ScanPartner 10 Color", 5, Bed(10199, 14400), 16777216, 0},
      {"10", "", "ScanPartner 10", 5, Bed(10199, 14400), 0, 0},
      {"Jr", "", "ScanPartner Jr", 4, Bed(10199, 13199), 0, 1},
      // FCPA is a vendor of its own.
      {"Jr", "Vendor=FCPA", "ScanPartner Jr", 4, Bed(10199, 13199), 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.model) + " " + c.more);
    // Each case starts on an empty bus, so the module can find just the model of this case.
    fwscsi::TheSim().SimReset();
    Add(c.model, c.more);
    ASSERT_EQ(1, Load());
    EXPECT_STREQ(c.product, Ds().GetProductID());
    EXPECT_EQ(c.type, Ds().GetScannerType());
    EXPECT_EQ(c.bed, Ds().GetBedSize());
    EXPECT_EQ(c.colour, Ds().GetColorDepth());
    EXPECT_EQ(256u, Ds().GetGrayScaleDepth());
    EXPECT_EQ(c.adf, Ds().GetADFMode());
    DWORD* list = nullptr;
    EXPECT_EQ(9u, Ds().GetStdRes(&list));
    EXPECT_EQ(84u, Ds().GetCustRes(&list));
    EXPECT_EQ(5, Ds().GetNumADFPageSizes());
    EXPECT_EQ(4, Ds().GetNumBWHalftones());
  }
}

TEST_F(ScanPartnerTest, A10cWithASmallCIsFoundButMatchesNoModel) {
  Add("10", "Product=ScanPartner 10c");
  EXPECT_NE(0u, Code([&] { Load(); }));
}

TEST_F(ScanPartnerTest, AFeederPageSizeWithdrawsColour) {
  Add("10C");
  ASSERT_EQ(1, Load());
  Ds().SetADFPageSize(1);
  EXPECT_EQ(Bed(9921, 14031), Ds().GetBedSize());
  EXPECT_EQ(0u, Ds().GetColorDepth());
  // The module has five page sizes, so 5 is one past their indexes 0 to 4 and gives back the
  // flatbed, and the colour with it.
  Ds().SetADFPageSize(5);
  EXPECT_EQ(Bed(10199, 14400), Ds().GetBedSize());
  EXPECT_EQ(16777216u, Ds().GetColorDepth());
}

const DeviceWindow kWindow = {40, 100, 40 + 160, 100 + 30};

TEST_F(ScanPartnerTest, AGreyScanAfterAColourScanClearsTheVendorBytes) {
  Add("10C");
  ASSERT_EQ(1, Load());
  Ds().SetRes(Res(100, 100));
  Ds().SetColorMode(2, 16777216);
  Ds().SetWindow(kWindow);
  ASSERT_EQ(0u, Code([&] { EXPECT_EQ(1, Ds().StartScan()); }));
  EXPECT_EQ(4u, Ds().GetColorInterleave());
  EXPECT_EQ(0x58u, Byte(50));
  std::vector<BYTE> got;
  // One plane of the window is 160 x 30 = 4800 bytes, so three colour planes make 14400.
  ASSERT_EQ(0u, Code([&] { got = ReadAll(3 * 160 * 30); }));
  // Blue, green, red planes, then nothing more: no fourth pass.
  const std::vector<BYTE> grey = ChartBytes(100, kWindow, 1);
  ASSERT_EQ(3 * grey.size(), got.size());
  // count.1B counts the SCAN commands. It is taken after the three planes, so an unchanged number
  // shows that the further Read started no pass.
  const DWORD scans = Sp("count.1B");
  std::vector<BYTE> more(100, 0);
  DWORD n = 1;
  ASSERT_EQ(0u, Code([&] { n = Ds().Read(more.data(), 100); }));
  EXPECT_EQ(0u, n);
  EXPECT_EQ(scans, Sp("count.1B"));
  ASSERT_EQ(0u, Code([&] { Ds().StopScan(); }));
  Ds().SetColorMode(1, 256);
  ASSERT_EQ(0u, Code([&] { Ds().StartScan(); }));
  // The colour scan left values here, such as 0x58 in byte 50, and a grey window must not carry
  // them over.
  for (int b = 48; b <= 58; ++b) EXPECT_EQ(0u, Byte(b)) << b;
  EXPECT_EQ(0u, Byte(30));
  ASSERT_EQ(0u, Code([&] { got = ReadAll(grey.size()); }));
  EXPECT_TRUE(grey == got);
}

TEST_F(ScanPartnerTest, BWWindowsWithAndWithoutAHalftone) {
  Add("10");
  // Both settings are in the profile before Load. With a halftone the brightness arrives, inverted
  // to 255 - 100 = 155; without one the threshold arrives as 90. The byte not in use is 0.
  Profile("COLOR", "Brightness", "100");
  Profile("COLOR", "Threshold", "90");
  ASSERT_EQ(1, Load());
  Ds().SetRes(Res(100, 100));
  Ds().SetColorMode(0, 2);
  Ds().SetWindow(kWindow);
  Ds().SetBWHalftone(2);
  ASSERT_EQ(0u, Code([&] { Ds().StartScan(); }));
  EXPECT_EQ(1u, Byte(33));
  EXPECT_EQ(1u, Byte(36));
  EXPECT_EQ(155u, Byte(30));
  EXPECT_EQ(0u, Byte(31));
  ASSERT_EQ(0u, Code([&] { Ds().StopScan(); }));
  Ds().SetBWHalftone(0);
  ASSERT_EQ(0u, Code([&] { Ds().StartScan(); }));
  EXPECT_EQ(0u, Byte(33));
  EXPECT_EQ(90u, Byte(31));
  EXPECT_EQ(0u, Byte(30));
}

// The bed of a ScanPartner is 10199 units: 849 pixels at 100 dpi.
TEST_F(ScanPartnerTest, TheWidthCorrectionKeepsTheWindowOnTheBed) {
  // The first window is 855 wide: less 32 is 823, which from 15 ends at 838, and whole bytes leave
  // 816, so 831. The second is 839 wide and fits once moved left by 10; 832 in whole bytes from 10
  // ends at 842. The third is 945 wide: less 128 is 817, then 816, from 18 to 834.
  struct Case {
    int left, right, wantLeft, wantRight;
    } cases[] = {
      // Narrowed by 32 and moved right by 11, then to whole bytes.
      {4, 859, 15, 831},
      {20, 859, 10, 842},
      // 100 pixels too wide: narrowed by 128, still on the bed.
      {4, 949, 18, 834},
  };
  Add("10");
  ASSERT_EQ(1, Load());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.right);
    Ds().SetRes(Res(100, 100));
    Ds().SetColorMode(0, 2);
    // The casts are needed because a braced list refuses to narrow an int to the 16-bit fields of
    // the window.
    Ds().SetWindow({int16_t(c.left), 0, int16_t(c.right), 20});
    ASSERT_EQ(0u, Code([&] { EXPECT_EQ(1, Ds().StartScan()); }));
    EXPECT_EQ(c.wantLeft, Ds().GetWindow().left);
    EXPECT_EQ(c.wantRight, Ds().GetWindow().right);
    ASSERT_EQ(0u, Code([&] { Ds().StopScan(); }));
  }
}

TEST_F(ScanPartnerTest, AColourScanWithTheFeederOnIsRefused) {
  Add("10C");
  ASSERT_EQ(1, Load());
  Ds().SetADFMode(1);
  Ds().SetRes(Res(100, 100));
  Ds().SetColorMode(2, 16777216);
  Ds().SetWindow(kWindow);
  EXPECT_EQ(3u, Code([&] { Ds().StartScan(); }));
  EXPECT_TRUE(Logged("Attempt to use ADF in 24Bit."));
}

}  // namespace
}  // namespace m309xtest
