#include "devtest_scan_device.h"

#include <cstring>

#include "devtest_scan.h"

namespace devscan {
namespace {

// The engine's progress dialog: template "Progress" with its bar (4221) and
// Cancel (2).
const int kEngineProgressBar = 4221;

std::string Str(DWORD v) { return std::to_string(static_cast<unsigned long>(v)); }
std::string Signed(int v) { return std::to_string(v); }

// A progress dialog of the engine among the calling thread's windows whose
// Cancel button can be pressed.
BOOL CALLBACK FindCancel(HWND window, LPARAM found) {
  HWND bar = GetDlgItem(window, kEngineProgressBar);
  HWND cancel = GetDlgItem(window, IDCANCEL);
  if (bar && cancel && IsWindowEnabled(cancel)) {
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
  }
  return TRUE;
}

}  // namespace

void CScriptedScan::Configure(const std::function<std::vector<DWORD>(const char*)>& numbers) {
  std::vector<DWORD> image = numbers("Image"), trace = numbers("TraceSettings");
  m_bImage = !image.empty() && image[0] != 0;
  m_bTraceSettings = !trace.empty() && trace[0] != 0;
  std::vector<DWORD> limit = numbers("ImageLimit");
  if (!limit.empty()) m_dwLimit = limit[0];
  m_startWindow = numbers("StartWindow");
  m_startResolution = numbers("StartResolution");
  std::vector<DWORD> cancel = numbers("Cancel.Read");
  m_dwCancelAt = cancel.empty() ? 0 : cancel[0];
}

void CScriptedScan::Start(CDeviceDriver& d, DWORD interleave,
                          const std::function<void(const std::string&)>& trace) {
  m_dwReads = 0;
  if (m_startWindow.size() >= 4)
    d.m_window = {static_cast<int16_t>(m_startWindow[0]), static_cast<int16_t>(m_startWindow[1]),
                  static_cast<int16_t>(m_startWindow[2]), static_cast<int16_t>(m_startWindow[3])};
  if (m_startResolution.size() >= 2)
    d.m_dwResolution = MAKELONG(m_startResolution[1], m_startResolution[0]);
  if (m_bTraceSettings) {
    const DeviceWindow& w = d.m_window;
    trace("settings window " + Signed(w.left) + "," + Signed(w.top) + "," + Signed(w.right) + "," +
          Signed(w.bottom) + " res " + Str(HIWORD(d.m_dwResolution)) + "," + Str(LOWORD(d.m_dwResolution)) +
          " mode " + Str(d.m_wColorMode) + " bits " + Str(d.m_dwColorBits) + " transform " +
          Str(d.m_dwTransform) + " adf " + Str(d.m_wADFMode) + " progress " +
          ((d.m_pProgress && d.m_pfnCheckProgress) ? "1" : "0"));
  }
  m_stream.clear();
  if (!m_bImage) return;
  Picture p;
  int width = d.m_window.right - d.m_window.left;
  int height = d.m_window.bottom - d.m_window.top;
  p.width = width > 0 ? static_cast<uint32_t>(width) : 0;
  p.height = height > 0 ? static_cast<uint32_t>(height) : 0;
  p.transform = d.m_dwTransform;
  switch (d.m_wColorMode) {
    case 0: p.bits = 1; break;
    case 1: p.bits = 8; break;
    default:
      p.bits = (d.m_dwColorBits & 0x100) ? 8 : 24;
      p.index = p.bits == 8;
      break;
  }
  m_stream = DeviceStream(p, interleave);
  if (m_stream.size() > m_dwLimit) m_stream.resize(m_dwLimit);
}

void CScriptedScan::BeforeRead(const std::function<void(const std::string&)>& trace) {
  ++m_dwReads;
  if (m_dwCancelAt == 0 || m_dwReads != m_dwCancelAt) return;
  HWND dialog = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), FindCancel, reinterpret_cast<LPARAM>(&dialog));
  if (!dialog) {
    trace("cancel no dialog");
    return;
  }
  HWND cancel = GetDlgItem(dialog, IDCANCEL);
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
  trace("cancel pressed");
}

DWORD CScriptedScan::Copy(DWORD position, BYTE* out, DWORD count) const {
  if (position >= m_stream.size()) return 0;
  DWORD n = static_cast<DWORD>(m_stream.size()) - position;
  if (n > count) n = count;
  std::memcpy(out, m_stream.data() + position, n);
  return n;
}

}  // namespace devscan
