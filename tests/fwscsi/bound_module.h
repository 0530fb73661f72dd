// A family's device module loaded through the engine's binding against the
// simulated bus: the module copied into a scratch folder, the stand-in
// engine as the binding's engine, message boxes written to a file with a
// scripted answer, busy waits on virtual time. The family's fixture adds
// its scanner's address and settings.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "binding/scannerds.h"
#include "fixture.h"
#include "zbtest/module_seams.h"

namespace fwscsi {

// A resolution as the binding takes it: x in the high word.
constexpr DWORD Res(WORD x, WORD y) { return (DWORD(x) << 16) | y; }

// A progress callback that never asks to stop.
inline int16_t WINAPI NoProgress(int32_t, int32_t, ProgressObjectRecord*) { return 0; }

class BoundModuleTest : public BusTest {
 protected:
  // `module` (a file beside the test program) copied into a scratch folder
  // named after `tag`. No binding yet: Fresh() makes one.
  BoundModuleTest(const char* tag, const char* module);
  ~BoundModuleTest() override;

  // A binding of its own for the next module load.
  void Fresh();
  ScannerDS& Ds() { return *m_ds; }
  // The boxes shown so far, as the module's seam writes them.
  std::string Boxes() { return m_folder.ReadFile("boxes.txt"); }
  // The answer of every following box (0: its default button).
  void Answer(int button) { zbtest::ModuleSeams::Answer(button); }
  // The device's condition code after a call that may raise (0: none).
  DWORD Code(const std::function<void()>& call);
  // Resolution, colour mode (0 B/W, 1 grey, 2 colour) and window in pixels.
  void Setup(unsigned res, int mode, DeviceWindow window);
  // Reads the whole image in pieces of `piece` bytes (0: one read); checks
  // that no read writes past what it was asked for.
  std::vector<BYTE> ReadAll(size_t total, size_t piece = 0);

  devtest::ScratchFolder m_folder;
  zbtest::ModuleSeams m_seams{m_folder.Path("boxes.txt")};
  std::string m_path;
  HMODULE m_host = nullptr;
  RecordingLog m_log;
  std::unique_ptr<ScannerDS> m_ds;
};

}  // namespace fwscsi
