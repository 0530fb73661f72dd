#include "m309x_fixture.h"

namespace m309xtest {

M309xTest::M309xTest(const char* module) : BoundModuleTest("m309x", module), m_module(module) {}

void M309xTest::AddM309x(const std::string& model, const std::string& more, WORD host, WORD target, WORD lun,
                         const char* family) {
  ASSERT_EQ(1, fwscsi::TheSim().SimAddTarget(host, target, lun, family, ("Model=" + model + ";" + more).c_str()))
      << fwscsi::TheSim().LastError();
}

void M309xTest::Profile(const std::string& section, const std::string& key, const std::string& value) {
  m_folder.WriteProfile(m_module, section, key, value);
}

std::string M309xTest::ProfileValue(const std::string& section, const std::string& key) {
  return m_folder.ReadProfile(m_module, section, key);
}

WORD M309xTest::Load() {
  m_ds.reset();
  Fresh();
  return m_ds->InitLibrary(m_path.c_str());
}

void M309xTest::ClearBoxes() { DeleteFileA(m_folder.Path("boxes.txt").c_str()); }

std::vector<BYTE> ChartBytes(unsigned res, const DeviceWindow& w, int mode) {
  auto units = [res](unsigned px) { return (px * 1200 + res - 1) / res; };
  return fwscsi::Expected(units(w.left), units(w.top), units(w.right - w.left), units(w.bottom - w.top), res, res,
                          mode == 0 ? 0 : 2, mode == 0 ? 1 : 8);
}

}  // namespace m309xtest
