// A Fujitsu module (devsuda unless a test names another) loaded through the
// engine's binding against the simulated bus, its profile in a scratch
// folder, message boxes recorded with a scripted answer, busy waits on
// virtual time.
#pragma once

#include <string>
#include <vector>

#include "bound_module.h"

namespace m309xtest {

using fwscsi::Res;
constexpr WORD kTarget = 6;

class M309xTest : public fwscsi::BoundModuleTest {
 protected:
  // The module under test (a Fujitsu one), copied into a scratch folder.
  explicit M309xTest(const char* module = "devsuda.dll");

  void AddM309x(const std::string& model, const std::string& more = "", WORD host = 0, WORD target = kTarget,
                WORD lun = 0, const char* family = "M309x");
  // A key of devsuda's profile.
  void Profile(const std::string& section, const std::string& key, const std::string& value);
  std::string ProfileValue(const std::string& section, const std::string& key);
  // Loads the module (a binding of its own each time): 1 when the device
  // object was made.
  WORD Load();
  void ClearBoxes();
  DWORD Query(const char* key, WORD target = kTarget) { return fwscsi::TheSim().Value(0, target, 0, key); }
  DWORD ListByte(int n) { return Query(("list." + std::to_string(n)).c_str()); }
  // An engine log line written so far holds `text`.
  bool Logged(const std::string& text) const {
    for (const std::string& line : m_log.lines)
      if (line.find(text) != std::string::npos) return true;
    return false;
  }

  std::string m_module;
};

// The bytes the scanner sends for a window given in pixels at `res` on the
// chart, as the module hands them on (B/W: white = 1).
std::vector<BYTE> ChartBytes(unsigned res, const DeviceWindow& w, int mode);

}  // namespace m309xtest
