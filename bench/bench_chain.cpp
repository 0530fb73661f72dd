// The scan chain's throughput: a full A4 page at 600 dpi in 24-bit one-pass
// colour from a simulated ScanMaker III through devbanu and ZQJASP16.DLL
// into memory, in strips as the engine's memory transfer asks for it; and,
// in the same run, a plain write and read back of a file of the same size
// on the same disk. Prints
//   bench chain scan_MBps=X file_MBps=Y ratio=Z peak_MB=M
#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "binding/scannerds.h"
#include "support/scanner_ds_exception.h"
#include "zqjasp/zqjasp.h"

namespace {

std::string Dir() {
  char path[MAX_PATH];
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string s(path);
  return s.substr(0, s.find_last_of("\\/") + 1);
}

double Seconds(LARGE_INTEGER a, LARGE_INTEGER b) {
  LARGE_INTEGER f;
  QueryPerformanceFrequency(&f);
  return double(b.QuadPart - a.QuadPart) / double(f.QuadPart);
}

LARGE_INTEGER Now() {
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return t;
}

}  // namespace

int main() {
  const std::string dir = Dir();
  SetEnvironmentVariableA("ZB_MSGBOX_LOG", (dir + "bench_chain_boxes.txt").c_str());
  HMODULE zq = LoadLibraryA((dir + "ZQJASP16.DLL").c_str());
  HMODULE engine = LoadLibraryA((dir + "dscore.dll").c_str());
  if (!zq || !engine) {
    std::printf("bench chain: ZQJASP16.DLL or dscore.dll missing\n");
    return 1;
  }
  auto reset = reinterpret_cast<PFN_ZQ_SimReset>(reinterpret_cast<void*>(GetProcAddress(zq, "SimReset")));
  auto add = reinterpret_cast<PFN_ZQ_SimAddTarget>(reinterpret_cast<void*>(GetProcAddress(zq, "SimAddTarget")));
  if (!reset || !add || !reset() || !add(0, 4, 0, "Microtek", "Model=ScanMakerIII;Bed=Chart")) {
    std::printf("bench chain: no simulated scanner\n");
    return 1;
  }
  // A4 at 600 dpi: 4960 x 7015 pixels.
  const DeviceWindow window = {0, 0, 4960, 7015};
  double scanSeconds = 0;
  unsigned long long bytes = 0;
  {
    ScannerDS::SetEngineModule(engine);
    ScannerDS device;
    try {
      device.InitLibrary((dir + "devbanu.dll").c_str());
      device.SetRes((600u << 16) | 600u);
      device.SetColorMode(2, 16777216);
      device.SetWindow(window);
      device.GetColorInterleave();
      const LARGE_INTEGER start = Now();
      device.StartScan();
      const DeviceWindow got = device.GetWindow();
      const size_t line = size_t(got.right - got.left) * 3;
      const size_t total = line * size_t(got.bottom - got.top);
      // The memory transfer's target and its strip buffer of whole lines.
      std::vector<BYTE> image(total);
      const size_t strip = (65536 / line) * line * 4;
      std::vector<BYTE> buffer(strip);
      while (bytes < total) {
        const DWORD n = device.Read(buffer.data(), DWORD(std::min<size_t>(strip, total - bytes)));
        if (n == 0) break;
        std::memcpy(image.data() + bytes, buffer.data(), n);
        bytes += n;
      }
      device.StopScan();
      scanSeconds = Seconds(start, Now());
      if (bytes != total) {
        std::printf("bench chain: scan delivered %llu of %zu bytes\n", bytes, total);
        return 1;
      }
    } catch (CZScannerDSException* e) {
      std::printf("bench chain: device error %lu\n", static_cast<unsigned long>(e->GetCode()));
      e->Delete();
      return 1;
    }
    ScannerDS::SetEngineModule(nullptr);
  }

  // The same number of bytes written to a file and read back.
  const std::string file = dir + "bench_chain.tmp";
  std::vector<BYTE> block(1 << 20, 0x5A);
  const LARGE_INTEGER fileStart = Now();
  HANDLE h = CreateFileA(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  for (unsigned long long done = 0; done < bytes;) {
    DWORD n = DWORD(std::min<unsigned long long>(block.size(), bytes - done)), w = 0;
    WriteFile(h, block.data(), n, &w, nullptr);
    done += n;
  }
  FlushFileBuffers(h);
  CloseHandle(h);
  h = CreateFileA(file.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  for (DWORD r = 1; r != 0;) ReadFile(h, block.data(), DWORD(block.size()), &r, nullptr);
  CloseHandle(h);
  const double fileSeconds = Seconds(fileStart, Now());
  DeleteFileA(file.c_str());
  DeleteFileA((dir + "bench_chain_boxes.txt").c_str());

  PROCESS_MEMORY_COUNTERS memory = {};
  memory.cb = sizeof memory;
  GetProcessMemoryInfo(GetCurrentProcess(), &memory, sizeof memory);
  const double mb = double(bytes) / (1024.0 * 1024.0);
  const double scan = mb / scanSeconds, plain = mb / fileSeconds;
  std::printf("bench chain scan_MBps=%.1f file_MBps=%.1f ratio=%.2f peak_MB=%.0f\n", scan, plain, scan / plain,
              double(memory.PeakWorkingSetSize) / (1024.0 * 1024.0));
  FreeLibrary(engine);
  FreeLibrary(zq);
  return 0;
}
