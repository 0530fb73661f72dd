// A parameter set on the engine's real binding, driving the tests' device
// module: the bed, the resolution lists, the depth flags and the feeder come
// from the device object's fields, the page size goes out through FUNC19.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "binding/scannerds.h"
#include "devtest_fixture.h"
#include "params/binding_device.h"
#include "params/geometry.h"
#include "params/scan_parameters.h"
#include "support/scanner_ds_exception.h"
#include "twain.h"
#include "zbtest/stand_in_engine.h"

namespace {

using devtest::Count;

[[maybe_unused]] ::testing::Environment* const g_host =
    ::testing::AddGlobalTestEnvironment(new zbtest::StandInEngine);

class BindingParametersTest : public ::testing::Test {
 protected:
  BindingParametersTest() : m_folder("params") {
    m_path = m_folder.CopyModule();
    Script("BedSize", "10200 14040");
    Script("StdRes", "75 75 150 150 300 300 600 600");
    Script("CustRes", "");
    Script("ScannerType", "3");
    Script("BWDepth", "2");
    Script("GrayDepth", "0x100");
    Script("ColorDepth", "0");
    Script("PaperSizes", "A4|Letter");
  }
  void Script(const char* key, const char* value) { m_folder.Script("devtest.dll", key, value); }
  void Load() { ASSERT_EQ(1, m_binding.InitLibrary(m_path.c_str())); }
  std::vector<std::string> Trace() const { return m_folder.Trace("devtest.dll"); }

  devtest::ScratchFolder m_folder;
  std::string m_path;
  ScannerDS m_binding;
};

TEST_F(BindingParametersTest, TheSetReadsTheDeviceObject) {
  Load();
  CBindingScanDevice device(&m_binding);
  CScanParameters set(&device);
  m_folder.ClearTrace("devtest.dll");
  ASSERT_TRUE(set.SetDefaults());
  EXPECT_EQ(75, set.GetXResolution());
  EXPECT_EQ(10200, set.GetBedWidth());
  EXPECT_EQ(14040, set.GetBedHeight());
  set.SetRotated(0);
  EXPECT_EQ(10200, set.GetWidth());
  EXPECT_EQ(14040, set.GetHeight());
  // Colour is not offered: the chain ends at black and white.
  EXPECT_FALSE(set.SetPixelType(TWPT_RGB));
  EXPECT_EQ(TWPT_BW, set.GetPixelType());
  EXPECT_TRUE(set.SetPixelType(TWPT_GRAY));
  EXPECT_EQ(8, set.GetBitsPerPixel());
  EXPECT_FALSE(set.SetXResolution(250));
  EXPECT_EQ(150, set.GetXResolution());
  // The feeder through the device's own mode field, the page size through
  // FUNC19.
  EXPECT_TRUE(set.SetSheetFeeder(1));
  EXPECT_EQ(1, set.GetSheetFeeder());
  EXPECT_EQ(1, m_binding.GetADFMode());
  EXPECT_TRUE(set.SetPaperSize(1));
  EXPECT_FALSE(set.SetPaperSize(2));
  EXPECT_EQ(0, set.GetPaperSize());
  std::vector<std::string> trace = Trace();
  EXPECT_EQ(1, Count(trace, "SetADFPageSize 1"));
  EXPECT_LE(1, Count(trace, "SetADFPageSize 65535"));
  EXPECT_LE(2, Count(trace, "SetADFPageSize 0"));
}

TEST_F(BindingParametersTest, ABindingThatIsNotThereRefusesWithItsOwnCode) {
  for (ScannerDS* binding : {static_cast<ScannerDS*>(nullptr), &m_binding}) {
    CBindingScanDevice device(binding);
    CScanParameters set(&device);
    DWORD code = 0;
    std::string culprit;
    try {
      set.SetDefaults();
    } catch (CZScannerDSException* e) {
      code = e->GetCode();
      culprit = e->GetCulprit();
      e->Delete();
    }
    EXPECT_EQ(DWORD(CZScannerDSException::EX_NOT_INITIALIZED), code);
    EXPECT_EQ("ScannerDS::GetCustRes", culprit);
  }
}

// An instance that is not readable for its full size gives a set without an
// owner and services without units, set, lists or host.
TEST(InstanceParameters, AnUnreadableInstanceOwnsNothing) {
  void* page = VirtualAlloc(nullptr, 4096, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  ASSERT_NE(nullptr, page);
  ASSERT_TRUE(VirtualFree(page, 0, MEM_RELEASE));
  CDataSourceInstance* gone = static_cast<CDataSourceInstance*>(page);
  CScanParameters set(gone);
  EXPECT_EQ(nullptr, set.GetInstance());
  EXPECT_FALSE(set.SetDefaults());
  EXPECT_FALSE(set.SetXResolution(300));
  EXPECT_EQ(0, set.GetBedWidth());
  CInstanceGeometry geometry(gone);
  TW_FIX32 fix;
  geometry.LengthToFix32(LONG(9921), &fix);  // inches
  EXPECT_EQ(8, fix.Whole);
  EXPECT_EQ(17531, fix.Frac);
  TW_FRAME frame{};
  EXPECT_FALSE(geometry.SetLayoutFrame(frame));
  EXPECT_TRUE(geometry.IsPaperSizeAllowed(0));
  EXPECT_FALSE(geometry.IsPaperSizeAllowed(1));
  EXPECT_FALSE(geometry.ApplyPaperSize(0));
  EXPECT_EQ(0, geometry.GetFirstXResolution());
  EXPECT_EQ(0, geometry.FindStdResIndex(300, 300));
}

}  // namespace
