#include "m309x_fixture.h"

namespace m309xtest {

M309xTest::M309xTest(const char* module) : m_folder("m309x"), m_module(module) {
  m_path = m_folder.Copy(devtest::BinDir() + module, module);
  m_host = LoadLibraryA(fwscsi::HostPath().c_str());
  SetEnvironmentVariableA("ZB_MSGBOX_LOG", m_folder.Path("boxes.txt").c_str());
  SetEnvironmentVariableA("ZB_VIRTUAL_CLOCK", "250");
  ScannerDS::SetEngineModule(m_host);
}

M309xTest::~M309xTest() {
  m_ds.reset();
  ScannerDS::SetEngineModule(nullptr);
  if (m_host) FreeLibrary(m_host);
  for (const char* name : {"ZB_MSGBOX_LOG", "ZB_VIRTUAL_CLOCK", "ZB_MSGBOX_ANSWER"}) SetEnvironmentVariableA(name, nullptr);
}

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
  m_ds.reset(new ScannerDS);
  m_ds->SetLog(&m_log);
  return m_ds->InitLibrary(m_path.c_str());
}

void M309xTest::Answer(int id) {
  SetEnvironmentVariableA("ZB_MSGBOX_ANSWER", id ? std::to_string(id).c_str() : nullptr);
}

std::string M309xTest::Boxes() { return m_folder.ReadFile("boxes.txt"); }

void M309xTest::ClearBoxes() { DeleteFileA(m_folder.Path("boxes.txt").c_str()); }

DWORD M309xTest::Code(const std::function<void()>& call) {
  try {
    call();
  } catch (CZScannerDSException* e) {
    const DWORD code = e->GetCode();
    e->Delete();
    return code;
  }
  return 0;
}

void M309xTest::Setup(unsigned res, int mode, DeviceWindow window) {
  Ds().SetRes(Res(WORD(res), WORD(res)));
  Ds().SetColorMode(WORD(mode), mode == 0 ? 2 : 256);
  Ds().SetWindow(window);
}

std::vector<BYTE> M309xTest::ReadAll(size_t total, size_t piece) {
  std::vector<BYTE> got(total + 64, 0xA5);
  size_t done = 0;
  while (done < total) {
    const size_t want = piece ? std::min(piece, total - done) : total - done;
    const DWORD n = Ds().Read(got.data() + done, static_cast<DWORD>(want));
    EXPECT_LE(n, want);
    if (n == 0) break;
    done += n;
  }
  for (size_t i = total; i < got.size(); ++i) EXPECT_EQ(0xA5, got[i]);
  got.resize(done);
  return got;
}

std::vector<BYTE> ChartBytes(unsigned res, const DeviceWindow& w, int mode) {
  auto units = [res](unsigned px) { return (px * 1200 + res - 1) / res; };
  return fwscsi::Expected(units(w.left), units(w.top), units(w.right - w.left), units(w.bottom - w.top), res, res,
                          mode == 0 ? 0 : 2, mode == 0 ? 1 : 8);
}

}  // namespace m309xtest
