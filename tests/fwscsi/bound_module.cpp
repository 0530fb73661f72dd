/*
 * Puts a copied device module and a host library in place, registers the host as the engine, and
 * gives tests a binding, scan settings and a checked read loop. Fresh() must run before Ds(),
 * Setup() or ReadAll(), which all dereference m_ds.
 */
#include "bound_module.h"

#include <algorithm>

#include "support/scanner_ds_exception.h"
#include "zbtest/code_of.h"

namespace fwscsi {

BoundModuleTest::BoundModuleTest(const char* tag, const char* module) : m_folder(tag) {
  m_path = m_folder.Copy(devtest::BinDir() + module, module);
  m_host = LoadLibraryA(HostPath().c_str());
  ScannerDS::SetEngineModule(m_host);
}

BoundModuleTest::~BoundModuleTest() {
  // The binding goes first, while the host library is still loaded. The engine handle is then
  // withdrawn before the host is freed.
  m_ds.reset();
  ScannerDS::SetEngineModule(nullptr);
  if (m_host) FreeLibrary(m_host);
}

void BoundModuleTest::Fresh() {
  m_ds.reset(new ScannerDS);
  m_ds->SetLog(&m_log);
}

DWORD BoundModuleTest::Code(const std::function<void()>& call) { return zbtest::CodeOf<CZScannerDSException>(call); }

void BoundModuleTest::Setup(unsigned res, int mode, DeviceWindow window) {
  Ds().SetRes(Res(WORD(res), WORD(res)));
  Ds().SetColorMode(WORD(mode), mode == 0 ? 2 : mode == 1 ? 256 : 16777216);
  Ds().SetWindow(window);
}

std::vector<BYTE> BoundModuleTest::ReadAll(size_t total, size_t piece) {
  // 64 guard bytes follow the image. With total 100 and piece 30 the loop asks for 30, 30, 30 and
  // 10; a read of 0 ends it early, and the result is then shorter than total.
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

}  // namespace fwscsi
