// The device modules' capability object inside a device object of this
// program: CAP_SUPPORTEDCAPS, ICAP_BRIGHTNESS and ICAP_CONTRAST, the module's
// choice of handlers, and the condition code the device object keeps.
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "caps_fixture.h"
#include "devframe/devicedriver.h"
#include "devframe/device_negotiator.h"
#include "devframe/driverapp.h"
#include "devtest_fixture.h"

using namespace capstest;

namespace {

// The stand-in engine the device object binds back to by name.
class Host : public ::testing::Environment {
 public:
  void SetUp() override { m_module = LoadLibraryA((devtest::ModuleDir() + "devhost.dll").c_str()); }
  void TearDown() override {
    if (m_module) FreeLibrary(m_module);
  }
  HMODULE m_module = nullptr;
};
[[maybe_unused]] ::testing::Environment* const g_host = ::testing::AddGlobalTestEnvironment(new Host);

class CUnitDevice : public CDeviceDriver {
 public:
  CUnitDevice() : CDeviceDriver("DEVHOST.DLL") {}
};

class Device : public ::testing::Test {
 protected:
  Device() : m_folder("devcaps") {
    DriverApp().SetProfileName(m_folder.Path("unit.dll").c_str());
    m_device.reset(new CUnitDevice);
    m_device->m_pLog = &m_recorder;
    m_device->m_pfnLogString = &devtest::RecordLogLine;
  }
  ~Device() override {
    m_device.reset();
    DriverApp().SetProfileName(m_folder.Path("gone.dll").c_str());
  }

  WORD Call(WORD msg, TW_CAPABILITY* record) { return m_device->Negotiate(msg, record); }
  Reply Read(WORD cap, WORD msg, WORD* rc = nullptr) {
    TW_CAPABILITY record{cap, TWON_DONTCARE16, nullptr};
    WORD answer = Call(msg, &record);
    if (rc) *rc = answer;
    return TakeReply(&record);
  }
  WORD Set(const AppCap& c) { return Call(MSG_SET, &c->record); }
  std::vector<std::string>& Lines() { return m_recorder.lines; }

  devtest::ScratchFolder m_folder;
  devtest::LogRecorder m_recorder;
  std::unique_ptr<CUnitDevice> m_device;
};

struct Setting {
  WORD cap;
  const char* log;
  WORD CDeviceDriver::*field;
};
const Setting kSettings[] = {{ICAP_BRIGHTNESS, "ICAP_BRIGHTNESS", &CDeviceDriver::m_nBrightness},
                             {ICAP_CONTRAST, "ICAP_CONTRAST", &CDeviceDriver::m_nContrast}};

TEST_F(Device, TheDeviceObjectOwnsACapabilityObjectWithEveryHandler) {
  ASSERT_NE(nullptr, m_device->m_pNegotiator);
  EXPECT_EQ(m_device.get(), m_device->m_pNegotiator->GetDriver());
  EXPECT_EQ(CDeviceCapabilityNegotiator::kAllHandlers, m_device->m_pNegotiator->GetHandlers());
  EXPECT_EQ(4, m_device->m_pNegotiator->GetState());
}

TEST_F(Device, SupportedCapsHasTheTwentyFourItems) {
  const std::vector<DWORD> expected = {0x0001, 0x1002, 0x100B, 0x1005, 0x0100, 0x0101, 0x0102, 0x0103,
                                       0x111C, 0x1112, 0x1111, 0x111F, 0x1118, 0x1119, 0x112B, 0x1114,
                                       0x1109, 0x110C, 0x111A, 0x1110, 0x1120, 0x1122, 0x1101, 0x1103};
  for (WORD msg : {MSG_GET, MSG_GETCURRENT, MSG_GETDEFAULT, MSG_RESET}) {
    Lines().clear();
    WORD rc = 0;
    Reply r = Read(CAP_SUPPORTEDCAPS, msg, &rc);
    EXPECT_EQ(TWRC_SUCCESS, rc) << msg;
    EXPECT_EQ(TWCC_SUCCESS, m_device->m_wConditionCode) << msg;
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(TWON_ARRAY, r.conType);
    EXPECT_EQ(TWTY_UINT16, r.itemType);
    EXPECT_EQ(expected, r.items);
    EXPECT_EQ(std::vector<std::string>({"ICAP_SUPPORTEDCAPS"}), Lines());
  }
  AppCap app = Array(CAP_SUPPORTEDCAPS, TWTY_UINT16, {1});
  EXPECT_EQ(TWRC_FAILURE, Set(app));
  EXPECT_EQ(TWCC_BADVALUE, m_device->m_wConditionCode);
  WORD rc = 0;
  Read(CAP_SUPPORTEDCAPS, MSG_GETNEXT, &rc);
  EXPECT_EQ(TWRC_FAILURE, rc);
  EXPECT_EQ(TWCC_BADVALUE, m_device->m_wConditionCode);
}

TEST_F(Device, SettingsReadMessages) {
  for (const Setting& s : kSettings) {
    SCOPED_TRACE(s.log);
    (*m_device).*s.field = 77;
    Lines().clear();
    Reply range = Read(s.cap, MSG_GET);
    ASSERT_TRUE(range.ok) << range.error;
    EXPECT_EQ(TWON_RANGE, range.conType);
    EXPECT_EQ(TWTY_FIX32, range.itemType);
    const DWORD expected[5] = {PackedWhole(0), PackedWhole(255), PackedWhole(1), PackedWhole(128), PackedWhole(77)};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(expected[i], range.range[i]) << i;
    EXPECT_EQ(std::vector<std::string>({s.log}), Lines());
    EXPECT_EQ(std::vector<DWORD>({PackedWhole(77)}), Read(s.cap, MSG_GETCURRENT).items);
    EXPECT_EQ(std::vector<DWORD>({PackedWhole(128)}), Read(s.cap, MSG_GETDEFAULT).items);
    EXPECT_EQ(77, (*m_device).*s.field);
    Reply reset = Read(s.cap, MSG_RESET);
    EXPECT_EQ(TWON_ONEVALUE, reset.conType);
    EXPECT_EQ(std::vector<DWORD>({PackedWhole(128)}), reset.items);
    EXPECT_EQ(128, (*m_device).*s.field);
  }
}

TEST_F(Device, SettingsOfAFreshDeviceObject) {
  // No profile entries: both start at 128.
  Reply range = Read(ICAP_BRIGHTNESS, MSG_GET);
  ASSERT_TRUE(range.ok);
  EXPECT_EQ(PackedWhole(128), range.range[4]);
  EXPECT_EQ(PackedWhole(128), Read(ICAP_CONTRAST, MSG_GETCURRENT).items.at(0));
}

struct SettingSet {
  const char* what;
  std::function<AppCap(WORD cap)> container;
  int result;  // the setting afterwards, or -1 for a refusal (unchanged)
};

TEST_F(Device, SettingsSet) {
  const SettingSet cases[] = {
      {"200", [](WORD c) { return OneValueFix32(c, Fix(200)); }, 200},
      {"0", [](WORD c) { return OneValueFix32(c, Fix(0)); }, 0},
      {"255", [](WORD c) { return OneValueFix32(c, Fix(255)); }, 255},
      {"256", [](WORD c) { return OneValueFix32(c, Fix(256)); }, -1},
      {"-1", [](WORD c) { return OneValueFix32(c, Fix(-1)); }, -1},
      {"a half", [](WORD c) { return OneValueFix32(c, Fix(100, 0x8000)); }, -1},
      {"not fixed point", [](WORD c) { return OneValue(c, TWTY_UINT16, 100); }, -1},
      {"enumeration", [](WORD c) { return Fix32List(c, TWON_ENUMERATION, {Fix(100)}); }, -1},
      {"array", [](WORD c) { return Fix32List(c, TWON_ARRAY, {Fix(100)}); }, -1},
      {"range at 64", [](WORD c) { return Range(c, Fix(0), Fix(255), Fix(1), Fix(128), Fix(64)); }, 64},
      {"range from -1", [](WORD c) { return Range(c, Fix(-1), Fix(255), Fix(1), Fix(128), Fix(64)); }, -1},
      {"range to 256", [](WORD c) { return Range(c, Fix(0), Fix(256), Fix(1), Fix(128), Fix(64)); }, -1},
      {"range with half steps", [](WORD c) { return Range(c, Fix(0), Fix(255), Fix(0, 0x8000), Fix(128), Fix(64)); },
       -1},
      {"range default beyond", [](WORD c) { return Range(c, Fix(0), Fix(255), Fix(1), Fix(300), Fix(64)); }, -1},
      {"range current beyond", [](WORD c) { return Range(c, Fix(0), Fix(255), Fix(1), Fix(128), Fix(256)); }, -1},
      {"range current fraction", [](WORD c) { return Range(c, Fix(0), Fix(255), Fix(1), Fix(128), Fix(64, 1)); },
       -1},
  };
  for (const Setting& s : kSettings) {
    for (const SettingSet& c : cases) {
      SCOPED_TRACE(std::string(s.log) + " " + c.what);
      (*m_device).*s.field = 90;
      AppCap app = c.container(s.cap);
      WORD rc = Set(app);
      if (c.result < 0) {
        EXPECT_EQ(TWRC_FAILURE, rc);
        EXPECT_EQ(TWCC_BADVALUE, m_device->m_wConditionCode);
        EXPECT_EQ(90, (*m_device).*s.field);
      } else {
        EXPECT_EQ(TWRC_SUCCESS, rc);
        EXPECT_EQ(TWCC_SUCCESS, m_device->m_wConditionCode);
        EXPECT_EQ(c.result, (*m_device).*s.field);
        EXPECT_EQ(PackedWhole(static_cast<int16_t>(c.result)), Read(s.cap, MSG_GETCURRENT).items.at(0));
      }
      EXPECT_EQ(0u, app->block.LockCount());
    }
  }
}

TEST_F(Device, EveryOtherCapabilityIsLeftToTheEngine) {
  for (WORD cap : {WORD(ICAP_GAMMA), WORD(CAP_XFERCOUNT), WORD(ICAP_PIXELTYPE), WORD(ICAP_XRESOLUTION),
                   WORD(0x1102), WORD(0x0104), WORD(0x2000)}) {
    Lines().clear();
    m_device->m_wConditionCode = 0;
    WORD rc = 0;
    Reply r = Read(cap, MSG_GET, &rc);
    EXPECT_EQ(TWRC_FAILURE, rc) << cap;
    EXPECT_EQ(TWCC_BADCAP, m_device->m_wConditionCode) << cap;
    EXPECT_FALSE(r.ok) << cap;
    EXPECT_TRUE(Lines().empty()) << cap;
  }
}

TEST_F(Device, AModuleMayKeepTheBaseHandlers) {
  m_device->m_pNegotiator->SetHandlers(CDeviceCapabilityNegotiator::kBrightnessHandler);
  WORD rc = 0;
  Read(ICAP_BRIGHTNESS, MSG_GET, &rc);
  EXPECT_EQ(TWRC_SUCCESS, rc);
  for (WORD cap : {WORD(CAP_SUPPORTEDCAPS), WORD(ICAP_CONTRAST)}) {
    Lines().clear();
    Read(cap, MSG_GET, &rc);
    EXPECT_EQ(TWRC_FAILURE, rc) << cap;
    EXPECT_EQ(TWCC_BADCAP, m_device->m_wConditionCode) << cap;
    EXPECT_TRUE(Lines().empty()) << cap;  // the base handlers write nothing
  }
}

TEST_F(Device, StateIsTheEnginesBusiness) {
  // The device object's capability object takes MSG_SET and MSG_RESET: the
  // engine asks only in state 4.
  AppCap app = OneValueFix32(ICAP_CONTRAST, Fix(10));
  EXPECT_EQ(TWRC_SUCCESS, Set(app));
  EXPECT_EQ(10, m_device->m_nContrast);
}

}  // namespace
