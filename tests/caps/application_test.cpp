// Capabilities the way an application negotiates them: through our Source
// Manager (twain_32.dll), the Microtek stub, the real engine and the tests'
// device module in place of the stub's device module. The device answers
// first; what it leaves with TWCC_BADCAP the engine answers.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "caps_fixture.h"
#include "devtest_fixture.h"
#include "twain.h"

using namespace capstest;

namespace {

const char kProduct[] = "Zembra Microtek SM II/III (16)";
const char kDevice[] = "devbanu.DLL";

class Application : public ::testing::Test {
 protected:
  Application() : m_folder("capsapp") {
    m_folder.Copy(devtest::BinDir() + "dsbanu.ds", "dsbanu.ds");
    m_folder.Copy(devtest::BinDir() + "dscore.dll", "dscore.DLL");
    m_folder.CopyModule(kDevice);
    m_folder.WriteFile("dscore.INI", "[Error Logging]\r\nLogFileName=" + m_folder.Path("zembrads.log") +
                                         "\r\nLOGMODE=1\r\nDebug=On\r\n");
    Script("BedSize", "10200,14040");
    Script("StdRes", "75,75 150,150 300,300 600,600");
    Script("BWDepth", "0x2");
    Script("GrayDepth", "0x100");
    Script("ColorDepth", "0x1000000");
    Script("Resolution", "75,75");
    std::string dir = m_folder.dir();
    SetEnvironmentVariableA("ZB_TWAIN_DIR", dir.c_str());
    m_window = CreateWindowExA(0, "STATIC", "caps", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                               GetModuleHandleA(nullptr), nullptr);
    std::memset(&m_app, 0, sizeof m_app);
    m_app.Version.MajorNum = 1;
    m_app.ProtocolMajor = 1;
    m_app.ProtocolMinor = 5;
    m_app.SupportedGroups = DG_CONTROL | DG_IMAGE;
    lstrcpynA(m_app.Manufacturer, "Zembra Tests", sizeof m_app.Manufacturer);
    lstrcpynA(m_app.ProductName, "Capability Tests", sizeof m_app.ProductName);
  }
  ~Application() override {
    Close();
    if (m_window) DestroyWindow(m_window);
    SetEnvironmentVariableA("ZB_TWAIN_DIR", nullptr);
  }

  void Script(const std::string& key, const std::string& value) { m_folder.Script(kDevice, key, value); }
  std::string Log() { return m_folder.ReadFile("zembrads.log"); }

  // The Source Manager opened, then the source.
  bool Open() {
    m_dsm = LoadLibraryA((devtest::BinDir() + "twain_32.dll").c_str());
    if (!m_dsm) return false;
    m_entry = reinterpret_cast<DSMENTRYPROC>(GetProcAddress(m_dsm, "DSM_Entry"));
    if (!m_entry) return false;
    if (m_entry(&m_app, nullptr, DG_CONTROL, DAT_PARENT, MSG_OPENDSM, &m_window) != TWRC_SUCCESS) return false;
    m_managerOpen = true;
    std::memset(&m_source, 0, sizeof m_source);
    lstrcpynA(m_source.ProductName, kProduct, sizeof m_source.ProductName);
    if (m_entry(&m_app, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &m_source) != TWRC_SUCCESS) return false;
    m_sourceOpen = true;
    return true;
  }
  void Close() {
    if (m_sourceOpen) m_entry(&m_app, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &m_source);
    m_sourceOpen = false;
    if (m_managerOpen) m_entry(&m_app, nullptr, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, &m_window);
    m_managerOpen = false;
    if (m_dsm) FreeLibrary(m_dsm);
    m_dsm = nullptr;
  }

  WORD Cap(WORD msg, TW_CAPABILITY* record) {
    return m_entry(&m_app, &m_source, DG_CONTROL, DAT_CAPABILITY, msg, record);
  }
  Reply Read(WORD cap, WORD msg, WORD* rc = nullptr) {
    TW_CAPABILITY record{cap, TWON_DONTCARE16, nullptr};
    WORD answer = Cap(msg, &record);
    if (rc) *rc = answer;
    return TakeReply(&record);
  }
  WORD Set(const AppCap& c) { return Cap(MSG_SET, &c->record); }
  WORD Status() {
    TW_STATUS status = {};
    m_entry(&m_app, &m_source, DG_CONTROL, DAT_STATUS, MSG_GET, &status);
    return status.ConditionCode;
  }
  int Negotiations() { return static_cast<int>(Lines("Negotiate ")); }
  size_t Lines(const std::string& prefix) {
    size_t n = 0;
    for (const std::string& line : m_folder.Trace(kDevice))
      if (line.compare(0, prefix.size(), prefix) == 0) ++n;
    return n;
  }
  static size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
  }

  devtest::ScratchFolder m_folder;
  HWND m_window = nullptr;
  TW_IDENTITY m_app;
  TW_IDENTITY m_source;
  HMODULE m_dsm = nullptr;
  DSMENTRYPROC m_entry = nullptr;
  bool m_managerOpen = false;
  bool m_sourceOpen = false;
};

TEST_F(Application, TheDeviceAnswersItsOwnCapabilities) {
  ASSERT_TRUE(Open());
  // The device's list: the engine's 22 and its own two.
  WORD rc = 0;
  Reply caps = Read(CAP_SUPPORTEDCAPS, MSG_GET, &rc);
  EXPECT_EQ(TWRC_SUCCESS, rc);
  ASSERT_TRUE(caps.ok) << caps.error;
  EXPECT_EQ(TWON_ARRAY, caps.conType);
  ASSERT_EQ(24u, caps.items.size());
  EXPECT_EQ(DWORD(ICAP_BRIGHTNESS), caps.items[22]);
  EXPECT_EQ(DWORD(ICAP_CONTRAST), caps.items[23]);

  AppCap bright = OneValueFix32(ICAP_BRIGHTNESS, Fix(200));
  EXPECT_EQ(TWRC_SUCCESS, Set(bright));
  EXPECT_EQ(0u, bright->block.LockCount());
  Reply current = Read(ICAP_BRIGHTNESS, MSG_GETCURRENT);
  EXPECT_EQ(std::vector<DWORD>({PackedWhole(200)}), current.items);
  Reply range = Read(ICAP_CONTRAST, MSG_GET);
  EXPECT_EQ(TWON_RANGE, range.conType);
  EXPECT_EQ(PackedWhole(255), range.range[1]);
  AppCap tooBright = OneValueFix32(ICAP_BRIGHTNESS, Fix(256));
  EXPECT_EQ(TWRC_FAILURE, Set(tooBright));
  EXPECT_EQ(TWCC_BADVALUE, Status());
  EXPECT_EQ(5, Negotiations());
  Close();
  // The device keeps the setting with its profile settings.
  EXPECT_EQ("200", m_folder.ReadProfile(kDevice, "Adjust", "Brightness"));
  std::string log = Log();
  EXPECT_EQ(1u, Count(log, "ICAP_SUPPORTEDCAPS")) << log;
  EXPECT_EQ(3u, Count(log, "ICAP_BRIGHTNESS")) << log;
  EXPECT_EQ(1u, Count(log, "ICAP_CONTRAST")) << log;
}

TEST_F(Application, TheEngineAnswersWhatTheDeviceLeaves) {
  ASSERT_TRUE(Open());
  Reply x = Read(ICAP_XRESOLUTION, MSG_GET);
  ASSERT_TRUE(x.ok) << x.error;
  EXPECT_EQ(TWON_ENUMERATION, x.conType);
  EXPECT_EQ(std::vector<DWORD>({PackedWhole(75), PackedWhole(150), PackedWhole(300), PackedWhole(600)}), x.items);
  AppCap dpi = OneValueFix32(ICAP_XRESOLUTION, Fix(300));
  EXPECT_EQ(TWRC_SUCCESS, Set(dpi));
  EXPECT_EQ(std::vector<DWORD>({PackedWhole(300)}), Read(ICAP_YRESOLUTION, MSG_GETCURRENT).items);

  AppCap count = OneValue(CAP_XFERCOUNT, TWTY_INT16, 3);
  EXPECT_EQ(TWRC_SUCCESS, Set(count));
  EXPECT_EQ(std::vector<DWORD>({3}), Read(CAP_XFERCOUNT, MSG_GETCURRENT).items);
  EXPECT_EQ(std::vector<DWORD>({0, 1, 2, 3}), Read(ICAP_PIXELTYPE, MSG_GET).items);
  EXPECT_EQ(std::vector<DWORD>({0, 1, 2, 3, 5}), Read(ICAP_SUPPORTEDSIZES, MSG_GET).items);
  Reply width = Read(ICAP_PHYSICALWIDTH, MSG_GET);
  EXPECT_EQ(std::vector<DWORD>({Packed(Fix(8, 0x8000))}), width.items);

  WORD rc = 0;
  Read(ICAP_GAMMA, MSG_GET, &rc);
  EXPECT_EQ(TWRC_FAILURE, rc);
  EXPECT_EQ(TWCC_BADCAP, Status());

  // A container whose item count runs past its block is refused before
  // anything is read.
  AppCap broken = Enumeration(ICAP_PIXELTYPE, TWTY_UINT16, {1});
  DWORD many = 100000;
  std::memcpy(broken->block.Lock() + 2, &many, 4);
  broken->block.Unlock();
  EXPECT_EQ(TWRC_FAILURE, Set(broken));
  EXPECT_EQ(TWCC_BADVALUE, Status());
  EXPECT_EQ(0u, broken->block.LockCount());
  Close();

  std::string log = Log();
  EXPECT_EQ(2u, Count(log, "ICAP_XRESOLUTION")) << log;  // its MSG_GET and its MSG_SET
  EXPECT_NE(std::string::npos, log.find("CAP_XFERCOUNT"));
  EXPECT_NE(std::string::npos, log.find("ICAP_GAMMA"));
  // The FINAL set took the resolution and was saved with the instance.
  char text[16] = {};
  GetPrivateProfileStringA(m_folder.Path(kDevice).c_str(), "FINALXResolution", "", text, sizeof text,
                           m_folder.Path("dscore.INI").c_str());
  EXPECT_STREQ("300", text);
}

TEST_F(Application, ADeviceThatLeavesEverythingGetsTheEnginesAnswers) {
  Script("Negotiate", "1,6");
  ASSERT_TRUE(Open());
  Reply caps = Read(CAP_SUPPORTEDCAPS, MSG_GET);
  ASSERT_TRUE(caps.ok) << caps.error;
  EXPECT_EQ(22u, caps.items.size());
  WORD rc = 0;
  Read(ICAP_BRIGHTNESS, MSG_GET, &rc);
  EXPECT_EQ(TWRC_FAILURE, rc);
  EXPECT_EQ(TWCC_BADCAP, Status());
  EXPECT_NE(std::string::npos, Log().find("ICAP_BRIGHTNESS"));
}

TEST_F(Application, ADeviceRefusalIsTheAnswer) {
  Script("Negotiate", "1,10");
  ASSERT_TRUE(Open());
  WORD rc = 0;
  Reply r = Read(ICAP_XRESOLUTION, MSG_GET, &rc);
  EXPECT_EQ(TWRC_FAILURE, rc);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(TWCC_BADVALUE, Status());
  EXPECT_EQ(std::string::npos, Log().find("ICAP_XRESOLUTION"));  // the engine was not asked
}

}  // namespace
