// The whole chain's throughput, as an application meets it: this program,
// copied into a scratch source folder, acquires through our twain_32.dll,
// the Microtek stub dsbanu.ds, dscore.dll, devbanu.dll and ZQJASP16.DLL
// from a simulated ScanMaker III; each acquisition runs in a child process
// of its own, so that its peak working set (the application with the whole
// source) is its own. A4 at 600 dpi in 24-bit colour by memory transfer
// (the application keeps one strip at a time) and by file transfer, A4 at
// 150 dpi by native transfer (inside the native transfer's 16 MB); an empty
// session (open and close) for the working set without an image; and a
// plain write and read back of a file of the same size on the same disk.
// Medians of three runs. Prints, one line each:
//   bench e2e XFER scan_MBps=X file_MBps=Y ratio=Z peak_MB=M
//   bench e2e empty peak_MB=M
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "twain.h"

namespace {

const char kProduct[] = "Zembra Microtek SM II/III (16)";
constexpr int kRuns = 3;

std::string Dir() {
  char path[MAX_PATH];
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string s(path);
  return s.substr(0, s.find_last_of("\\/") + 1);
}

double Now() {
  LARGE_INTEGER t, f;
  QueryPerformanceCounter(&t);
  QueryPerformanceFrequency(&f);
  return double(t.QuadPart) / double(f.QuadPart);
}

double PeakMB() {
  PROCESS_MEMORY_COUNTERS pm = {};
  pm.cb = sizeof pm;
  GetProcessMemoryInfo(GetCurrentProcess(), &pm, sizeof pm);
  return pm.PeakWorkingSetSize / (1024.0 * 1024.0);
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// --- the application (child) ---------------------------------------------------

DSMENTRYPROC g_entry = nullptr;
TW_IDENTITY g_app = {};
TW_IDENTITY g_source = {};

TW_UINT16 Call(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) {
  return g_entry(&g_app, &g_source, dg, dat, msg, data);
}

TW_UINT16 SetOne(TW_UINT16 cap, TW_UINT16 type, TW_UINT32 value) {
  TW_CAPABILITY c = {cap, TWON_ONEVALUE, GlobalAlloc(GHND, sizeof(TW_ONEVALUE))};
  auto* one = static_cast<pTW_ONEVALUE>(GlobalLock(c.hContainer));
  one->ItemType = type;
  one->Item = value;
  GlobalUnlock(c.hContainer);
  TW_UINT16 rc = Call(DG_CONTROL, DAT_CAPABILITY, MSG_SET, &c);
  GlobalFree(c.hContainer);
  return rc;
}

TW_FIX32 Fix(double v) {
  const long x = static_cast<long>(v * 65536.0 + 0.5);
  return {static_cast<TW_INT16>(x >> 16), static_cast<TW_UINT16>(x & 0xFFFF)};
}

TW_UINT32 FixBits(double v) {
  TW_FIX32 f = Fix(v);
  TW_UINT32 bits;
  std::memcpy(&bits, &f, sizeof bits);
  return bits;
}

// One acquisition: "memory", "file", "native" or "empty". Prints
// "seconds=S bytes=B peak_MB=M" or "failed WHAT".
int Child(const std::string& xfer, const std::string& dir) {
  HMODULE dsm = LoadLibraryA((dir + "twain_32.dll").c_str());
  g_entry = dsm ? reinterpret_cast<DSMENTRYPROC>(GetProcAddress(dsm, "DSM_Entry")) : nullptr;
  if (!g_entry) return std::printf("failed twain_32.dll\n"), 1;
  g_app.Version.MajorNum = 1;
  g_app.ProtocolMajor = 1;
  g_app.ProtocolMinor = 5;
  g_app.SupportedGroups = DG_CONTROL | DG_IMAGE;
  lstrcpynA(g_app.ProductName, "bench_e2e", sizeof g_app.ProductName);
  HWND parent = CreateWindowExA(0, "STATIC", "bench", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  if (g_entry(&g_app, nullptr, DG_CONTROL, DAT_PARENT, MSG_OPENDSM, &parent) != TWRC_SUCCESS)
    return std::printf("failed MSG_OPENDSM\n"), 1;
  lstrcpynA(g_source.ProductName, kProduct, sizeof g_source.ProductName);
  if (g_entry(&g_app, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &g_source) != TWRC_SUCCESS)
    return std::printf("failed MSG_OPENDS\n"), 1;
  double seconds = 0;
  unsigned long long bytes = 0;
  if (xfer != "empty") {
    const TW_UINT16 mech = xfer == "memory" ? TWSX_MEMORY : xfer == "file" ? TWSX_FILE : TWSX_NATIVE;
    const double dpi = xfer == "native" ? 150 : 600;
    SetOne(ICAP_XFERMECH, TWTY_UINT16, mech);
    SetOne(ICAP_UNITS, TWTY_UINT16, TWUN_INCHES);
    SetOne(ICAP_PIXELTYPE, TWTY_UINT16, TWPT_RGB);
    SetOne(ICAP_XRESOLUTION, TWTY_FIX32, FixBits(dpi));
    SetOne(ICAP_YRESOLUTION, TWTY_FIX32, FixBits(dpi));
    TW_IMAGELAYOUT layout = {};
    layout.Frame = {Fix(0), Fix(0), Fix(8.27), Fix(11.69)};  // A4
    if (Call(DG_IMAGE, DAT_IMAGELAYOUT, MSG_SET, &layout) != TWRC_SUCCESS) return std::printf("failed layout\n"), 1;
    const double start = Now();
    TW_USERINTERFACE ui = {0, 0, parent};
    if (Call(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui) != TWRC_SUCCESS)
      return std::printf("failed MSG_ENABLEDS\n"), 1;
    MSG msg = {parent, WM_NULL, 0, 0, 0, {0, 0}};
    TW_EVENT event = {&msg, MSG_NULL};
    if (Call(DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event) != TWRC_DSEVENT || event.TWMessage != MSG_XFERREADY)
      return std::printf("failed MSG_XFERREADY\n"), 1;
    TW_UINT16 rc = TWRC_FAILURE;
    if (mech == TWSX_MEMORY) {
      TW_SETUPMEMXFER setup = {};
      Call(DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, &setup);
      std::vector<BYTE> strip(setup.Preferred ? setup.Preferred : 0x10000);
      do {
        TW_IMAGEMEMXFER mx = {};
        mx.Memory.Flags = TWMF_APPOWNS | TWMF_POINTER;
        mx.Memory.Length = static_cast<TW_UINT32>(strip.size());
        mx.Memory.TheMem = strip.data();
        rc = Call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &mx);
        if (rc == TWRC_SUCCESS || rc == TWRC_XFERDONE) bytes += mx.BytesWritten;
      } while (rc == TWRC_SUCCESS);
    } else if (mech == TWSX_FILE) {
      TW_SETUPFILEXFER setup = {};
      lstrcpynA(setup.FileName, (dir + "E2E.BMP").c_str(), sizeof setup.FileName);
      setup.Format = TWFF_BMP;
      Call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &setup);
      rc = Call(DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, nullptr);
      WIN32_FILE_ATTRIBUTE_DATA a;
      if (GetFileAttributesExA((dir + "E2E.BMP").c_str(), GetFileExInfoStandard, &a)) bytes = a.nFileSizeLow;
    } else {
      TW_UINT32 handle = 0;
      rc = Call(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &handle);
      HGLOBAL dib = reinterpret_cast<HGLOBAL>(static_cast<uintptr_t>(handle));
      if (dib) bytes = GlobalSize(dib), GlobalFree(dib);
    }
    seconds = Now() - start;
    if (rc != TWRC_XFERDONE) return std::printf("failed transfer %u\n", rc), 1;
    TW_PENDINGXFERS pending = {};
    Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending);
    Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui);
    DeleteFileA((dir + "E2E.BMP").c_str());
  }
  g_entry(&g_app, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &g_source);
  g_entry(&g_app, nullptr, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, &parent);
  std::printf("seconds=%.4f bytes=%llu peak_MB=%.1f\n", seconds, bytes, PeakMB());
  return 0;
}

// --- the benchmark (parent) ------------------------------------------------------

bool Copy(const std::string& from, const std::string& to) { return CopyFileA(from.c_str(), to.c_str(), FALSE) != 0; }

struct Result {
  bool ok = false;
  double seconds = 0, peak = 0;
  unsigned long long bytes = 0;
  std::string out;
};

Result RunChild(const std::string& folder, const std::string& xfer) {
  Result r;
  const std::string outPath = folder + "child.out";
  SECURITY_ATTRIBUTES sa = {sizeof sa, nullptr, TRUE};
  HANDLE out = CreateFileA(outPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &sa, CREATE_ALWAYS, 0, nullptr);
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdOutput = out;
  si.hStdError = out;
  si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  PROCESS_INFORMATION pi = {};
  std::string command = "\"" + folder + "bench_e2e.exe\" --one " + xfer;
  std::vector<char> line(command.begin(), command.end());
  line.push_back('\0');
  if (CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, folder.c_str(), &si, &pi)) {
    if (WaitForSingleObject(pi.hProcess, 300000) == WAIT_TIMEOUT) TerminateProcess(pi.hProcess, 99);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
  }
  CloseHandle(out);
  if (FILE* f = std::fopen(outPath.c_str(), "rb")) {
    char buf[512];
    size_t n = std::fread(buf, 1, sizeof buf - 1, f);
    buf[n] = '\0';
    std::fclose(f);
    r.out = buf;
  }
  DeleteFileA(outPath.c_str());
  r.ok = std::sscanf(r.out.c_str(), "seconds=%lf bytes=%llu peak_MB=%lf", &r.seconds, &r.bytes, &r.peak) == 3;
  return r;
}

// Writes `bytes` to a file in the folder in 1 MB blocks, flushes it, reads
// it back and deletes it: the disk's own speed for the same amount, measured
// as bench_chain measures it.
double FileSeconds(const std::string& folder, unsigned long long bytes) {
  const std::string path = folder + "plain.bin";
  std::vector<BYTE> block(1 << 20, 0x5A);
  const double start = Now();
  HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  for (unsigned long long done = 0; done < bytes;) {
    DWORD n = static_cast<DWORD>(std::min<unsigned long long>(block.size(), bytes - done)), w = 0;
    WriteFile(h, block.data(), n, &w, nullptr);
    done += n;
  }
  FlushFileBuffers(h);
  CloseHandle(h);
  h = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  for (DWORD r = 1; r != 0;) ReadFile(h, block.data(), static_cast<DWORD>(block.size()), &r, nullptr);
  CloseHandle(h);
  const double seconds = Now() - start;
  DeleteFileA(path.c_str());
  return seconds;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string dir = Dir();
  if (argc >= 3 && std::string(argv[1]) == "--one") return Child(argv[2], dir);

  // The source folder: the chain as ./dev scan installs it.
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  const std::string folder = std::string(temp) + "zb_bench_e2e_" + std::to_string(GetCurrentProcessId()) + "\\";
  CreateDirectoryA(folder.c_str(), nullptr);
  CreateDirectoryA((folder + "tmp").c_str(), nullptr);
  const char* files[][2] = {{"dsbanu.ds", "dsbanu.ds"},      {"dscore.dll", "dscore.DLL"},
                            {"devbanu.dll", "devbanu.DLL"},  {"ZQJASP16.DLL", "ZQJASP16.DLL"},
                            {"twain_32.dll", "twain_32.dll"}, {"bench_e2e.exe", "bench_e2e.exe"}};
  for (auto& f : files)
    if (!Copy(dir + f[0], folder + f[1])) return std::printf("bench e2e: %s missing\n", f[0]), 1;
  auto write = [&](const std::string& name, const std::string& text) {
    if (FILE* f = std::fopen((folder + name).c_str(), "wb")) std::fputs(text.c_str(), f), std::fclose(f);
  };
  write("ZQJASP16.INI",
        "[ZQJASP16]\r\nAdapters=1\r\nTransferBuffer=65536\r\n[Device 0:4:0]\r\nFamily=Microtek\r\n"
        "Model=ScanMakerIII\r\nBed=Chart\r\n");
  // The engine's temporary files in the folder, on the same disk.
  write("dscore.INI", "[" + folder + "devbanu.DLL]\r\nTempPath=" + folder + "tmp\\\r\n");
  SetEnvironmentVariableA("ZB_TWAIN_DIR", folder.c_str());
  SetEnvironmentVariableA("ZB_MSGBOX_LOG", (folder + "boxes.txt").c_str());
  // The simulated scanner's mechanical waits are not the chain's cost.
  SetEnvironmentVariableA("ZB_VIRTUAL_CLOCK", "250");

  int rc = 0;
  std::vector<double> empty;
  for (int run = 0; run < kRuns; ++run) {
    Result r = RunChild(folder, "empty");
    if (r.ok) empty.push_back(r.peak);
  }
  for (const char* xfer : {"memory", "file", "native"}) {
    std::vector<double> scan, file, peak;
    std::string failure;
    for (int run = 0; run < kRuns; ++run) {
      Result r = RunChild(folder, xfer);
      if (!r.ok || r.seconds <= 0) {
        failure = r.out;
        break;
      }
      const double mb = r.bytes / (1024.0 * 1024.0);
      scan.push_back(mb / r.seconds);
      file.push_back(mb / FileSeconds(folder, r.bytes));
      peak.push_back(r.peak);
    }
    if (!failure.empty() || scan.empty()) {
      std::printf("bench e2e %s failed: %s\n", xfer, failure.c_str());
      rc = 1;
      continue;
    }
    const double s = Median(scan), f = Median(file);
    std::printf("bench e2e %s scan_MBps=%.1f file_MBps=%.1f ratio=%.2f peak_MB=%.1f\n", xfer, s, f, f > 0 ? s / f : 0,
                Median(peak));
  }
  std::printf("bench e2e empty peak_MB=%.1f\n", Median(empty));
  // The folder goes with everything in it.
  for (const char* name : {"dsbanu.ds", "dscore.DLL", "devbanu.DLL", "ZQJASP16.DLL", "twain_32.dll", "bench_e2e.exe",
                           "ZQJASP16.INI", "dscore.INI", "devbanu.INI", "boxes.txt", "E2E.BMP"})
    DeleteFileA((folder + name).c_str());
  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileA((folder + "tmp\\*").c_str(), &data);
  if (find != INVALID_HANDLE_VALUE) {
    do DeleteFileA((folder + "tmp\\" + data.cFileName).c_str());
    while (FindNextFileA(find, &data));
    FindClose(find);
  }
  RemoveDirectoryA((folder + "tmp").c_str());
  RemoveDirectoryA(folder.c_str());
  return rc;
}
