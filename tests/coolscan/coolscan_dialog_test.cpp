// The CoolScan's pages in the engine's main dialog: devorla behind a stub and
// the real engine, a simulated CoolScan on the bus of this process. The
// pages appear as tabs of their own through the engine's page proxies, and
// what the user sets on them is what the next scan sends.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "coolscan_ids.h"
#include "dialog_helpers.h"
#include "module_session.h"
#include "screenshot.h"
#include "sim.h"
#include "trace_text.h"

namespace coolscan {
namespace {

using mainuitest::Pump;

constexpr int kTabList = 4642;
constexpr int kScan = 4416;

class CoolScanDialog : public acqtest::ModuleSession {
 protected:
  CoolScanDialog() : ModuleSession("devorla.dll"), m_trace(s.folder().Path("bus.trc")) {
    fwscsi::TheSim().SimReset();
    EXPECT_EQ(1, fwscsi::TheSim().SimAddTarget(0, 1, 0, "CoolScan", ""));
    Final({TWPT_RGB, 300, 120, 240, 480, 480});
  }
  ~CoolScanDialog() override { Pump(); }
  // Right-arrow on the tab strip until the control shows; false when the
  // last tab comes first.
  bool ShowTabWith(HWND dialog, int control) {
    for (int i = 0; i < 10 && !GetDlgItem(dialog, control); ++i) {
      SendMessageA(GetDlgItem(dialog, kTabList), WM_KEYDOWN, VK_RIGHT, 0);
      Pump();
    }
    return GetDlgItem(dialog, control) != nullptr;
  }
  // The texts sent to the CoolScan (first 16 bytes each, CR LF dropped).
  std::vector<std::string> Texts() {
    std::vector<std::string> out;
    for (const fwscsi::TraceLine& l : m_trace.Of(0x2A)) out.push_back(TraceText(l.text));
    return out;
  }
  static bool Has(const std::vector<std::string>& texts, const std::string& text) {
    for (const std::string& t : texts)
      if (t == text) return true;
    return false;
  }

  fwscsi::Trace m_trace;
};

TEST_F(CoolScanDialog, ThePagesSettingsAreWhatTheNextScanSends) {
  ASSERT_TRUE(s.Open()) << s.folder().ReadFile("boxes.txt") << s.Log();
  HWND dialog = mainuitest::EnableWithDialog(s);
  ASSERT_NE(nullptr, dialog);
  // Tools: averaging on, negative film.
  ASSERT_TRUE(ShowTabWith(dialog, IDC_NK_AVERAGING));
  EXPECT_TRUE(mainuitest::Screenshot(dialog, "coolscan_main_tools.bmp"));
  mainuitest::Click(dialog, IDC_NK_AVERAGING);
  HWND list = GetDlgItem(dialog, IDC_NK_FILM_TYPES);
  SendMessageA(list, CB_SETCURSEL, 1, 0);
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_NK_FILM_TYPES, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
  Pump();
  // Color: the blue brightness, typed; kept when the tab is left.
  ASSERT_TRUE(ShowTabWith(dialog, IDC_NK_BLUE_BRIGHT_EDIT));
  EXPECT_TRUE(mainuitest::Screenshot(dialog, "coolscan_main_color.bmp"));
  SetWindowTextA(GetDlgItem(dialog, IDC_NK_BLUE_BRIGHT_EDIT), "8");
  // Film: the red balance.
  ASSERT_TRUE(ShowTabWith(dialog, IDC_NK_RED_BALANCE_EDIT));
  EXPECT_TRUE(mainuitest::Screenshot(dialog, "coolscan_main_film.bmp"));
  SetWindowTextA(GetDlgItem(dialog, IDC_NK_RED_BALANCE_EDIT), "60");
  ASSERT_TRUE(ShowTabWith(dialog, IDC_NK_GRAY_BALANCE_EDIT));
  EXPECT_TRUE(mainuitest::Screenshot(dialog, "coolscan_main_gray.bmp"));

  m_trace.Clear();
  mainuitest::Click(dialog, kScan);
  ASSERT_TRUE(mainuitest::WaitXferReady(s)) << s.Log();
  acqtest::Image got;
  ASSERT_EQ(TWRC_XFERDONE, s.Native(&got)) << s.Log();
  s.EndXfer();
  const std::vector<std::string> texts = Texts();
  std::string all;
  for (const std::string& t : texts) all += t + " ";
  EXPECT_TRUE(Has(texts, "CN")) << all;
  EXPECT_TRUE(Has(texts, "AVON")) << all;
  EXPECT_TRUE(Has(texts, "CB0,60,50,50,US1")) << all;
  EXPECT_TRUE(Has(texts, "BRT+0,+0,+3")) << all;
  EXPECT_EQ("", s.folder().ReadFile("boxes.txt"));
}

}  // namespace
}  // namespace coolscan
