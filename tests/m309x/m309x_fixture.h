// A Fujitsu module (devsuda unless a test names another) loaded through the
// engine's binding against the simulated bus, its profile in a scratch
// folder, message boxes recorded with a scripted answer, busy waits on
// virtual time.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "binding/scannerds.h"
#include "fixture.h"
#include "support/scanner_ds_exception.h"

namespace m309xtest {

constexpr DWORD Res(WORD x, WORD y) { return (DWORD(x) << 16) | y; }
constexpr WORD kTarget = 6;

class M309xTest : public fwscsi::BusTest {
 protected:
  // The module under test (a Fujitsu one), copied into a scratch folder.
  explicit M309xTest(const char* module = "devsuda.dll");
  ~M309xTest() override;

  void AddM309x(const std::string& model, const std::string& more = "", WORD host = 0, WORD target = kTarget,
                WORD lun = 0, const char* family = "M309x");
  // A key of devsuda's profile.
  void Profile(const std::string& section, const std::string& key, const std::string& value);
  std::string ProfileValue(const std::string& section, const std::string& key);
  // Loads the module (a binding of its own each time): 1 when the device
  // object was made.
  WORD Load();
  ScannerDS& Ds() { return *m_ds; }
  // The answer of every following box (0: its default button).
  void Answer(int id);
  std::string Boxes();
  void ClearBoxes();
  DWORD Query(const char* key, WORD target = kTarget) { return fwscsi::TheSim().Value(0, target, 0, key); }
  DWORD ListByte(int n) { return Query(("list." + std::to_string(n)).c_str()); }
  // The device's condition code after a call that may raise (0: none).
  DWORD Code(const std::function<void()>& call);
  // Resolution, colour mode (0 B/W, 1 grey) and window in pixels.
  void Setup(unsigned res, int mode, DeviceWindow window);
  std::vector<BYTE> ReadAll(size_t total, size_t piece = 0);
  // An engine log line written so far holds `text`.
  bool Logged(const std::string& text) const {
    for (const std::string& line : m_log.lines)
      if (line.find(text) != std::string::npos) return true;
    return false;
  }

  devtest::ScratchFolder m_folder;
  std::string m_module;
  std::string m_path;
  HMODULE m_host = nullptr;
  fwscsi::RecordingLog m_log;
  std::unique_ptr<ScannerDS> m_ds;
};

// The bytes the scanner sends for a window given in pixels at `res` on the
// chart, as the module hands them on (B/W: white = 1).
std::vector<BYTE> ChartBytes(unsigned res, const DeviceWindow& w, int mode);

}  // namespace m309xtest
