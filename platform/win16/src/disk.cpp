// The temporary drive, Windows 3.1 temporary names and the free space of a
// drive in 32-bit form.
#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "win16/kernel.h"

namespace {

win16::DiskFreeHook g_diskHook = nullptr;

bool IsDriveSpec(const char* path) {
  return path && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':';
}

// The environment's steer of the disk figures, when set.
bool EnvDiskFree(uint64_t* bytes) {
  char buf[64];
  DWORD n = GetEnvironmentVariableA("ZB_DISK_FREE", buf, sizeof buf);
  if (n == 0 || n >= sizeof buf) return false;
  *bytes = std::strtoull(buf, nullptr, 10);
  return true;
}

// "X:\" of drive (1 = A:), or of the current directory for 0.
bool DriveRoot(unsigned drive, char root[4]) {
  char letter;
  if (drive == 0) {
    char cwd[MAX_PATH];
    DWORD n = GetCurrentDirectoryA(MAX_PATH, cwd);
    if (n == 0 || n >= MAX_PATH || !IsDriveSpec(cwd)) return false;
    letter = cwd[0];
  } else if (drive <= 26) {
    letter = static_cast<char>('A' + drive - 1);
  } else {
    return false;
  }
  root[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
  root[1] = ':';
  root[2] = '\\';
  root[3] = 0;
  return true;
}

struct DriveFigures {
  uint64_t freeBytes = 0;
  uint64_t totalBytes = 0;
  DWORD sectorsPerCluster = 8;
  DWORD bytesPerSector = 512;
};

bool QueryDrive(unsigned drive, DriveFigures* out) {
  char root[4];
  if (!DriveRoot(drive, root)) return false;
  uint64_t steered;
  if (g_diskHook) return g_diskHook(root, &out->freeBytes, &out->totalBytes);
  if (EnvDiskFree(&steered)) {
    out->freeBytes = out->totalBytes = steered;
    return true;
  }
  // No "insert a disk" box for an empty removable drive.
  DWORD oldMode = 0;
  SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &oldMode);
  ULARGE_INTEGER avail = {}, total = {}, totalFree = {};
  bool ok = GetDiskFreeSpaceExA(root, &avail, &total, &totalFree) != 0;
  DWORD spc = 0, bps = 0, freeClusters = 0, clusters = 0;
  if (ok && GetDiskFreeSpaceA(root, &spc, &bps, &freeClusters, &clusters) && spc && bps) {
    out->sectorsPerCluster = spc;
    out->bytesPerSector = bps;
  }
  SetThreadErrorMode(oldMode, nullptr);
  if (!ok) return false;
  out->freeBytes = avail.QuadPart;
  out->totalBytes = total.QuadPart;
  return true;
}

}  // namespace

BYTE WINAPI GetTempDrive(BYTE) {
  char path[MAX_PATH + 1];
  DWORD n = GetTempPathA(sizeof path, path);
  if (n > 0 && n < sizeof path && IsDriveSpec(path)) return static_cast<BYTE>(std::toupper(path[0]));
  n = GetWindowsDirectoryA(path, sizeof path);
  if (n > 0 && n < sizeof path && IsDriveSpec(path)) return static_cast<BYTE>(std::toupper(path[0]));
  return 'C';
}

UINT WINAPI GetTempFileName16(BYTE drive, LPCSTR prefix, UINT unique, LPSTR out) {
  if (!out) return 0;
  char dir[MAX_PATH];
  DWORD n;
  if (drive & TF_FORCEDRIVE) {
    char spec[3] = {static_cast<char>(drive & 0x7F), ':', 0};
    if (!IsDriveSpec(spec)) return 0;
    n = GetFullPathNameA(spec, MAX_PATH, dir, nullptr);
  } else {
    n = GetTempPathA(MAX_PATH, dir);
  }
  if (n == 0 || n >= MAX_PATH) return 0;
  return GetTempFileNameA(dir, prefix ? prefix : "", unique, out);
}

namespace win16 {

unsigned GetDiskFree(unsigned drive, DiskFree* free) {
  if (!free) return 15;
  *free = DiskFree{};
  DriveFigures f;
  if (!QueryDrive(drive, &f)) return 15;  // invalid drive
  uint64_t cluster = uint64_t(f.sectorsPerCluster) * f.bytesPerSector;
  if (cluster == 0 || cluster > 0xFFFFFFFFu) return 15;
  // At most as many clusters as keep the byte product within 32 bits.
  uint64_t most = 0xFFFFFFFFu / cluster;
  free->availClusters = static_cast<uint32_t>(std::min(f.freeBytes / cluster, most));
  free->totalClusters = static_cast<uint32_t>(std::min(f.totalBytes / cluster, most));
  free->sectorsPerCluster = f.sectorsPerCluster;
  free->bytesPerSector = f.bytesPerSector;
  return 0;
}

uint64_t DriveFreeBytes(unsigned drive) {
  DriveFigures f;
  return QueryDrive(drive, &f) ? f.freeBytes : 0;
}

DWORD DriveFreeBytes32(unsigned drive) {
  return static_cast<DWORD>(std::min<uint64_t>(DriveFreeBytes(drive), 0xFFFFFFFFu));
}

void SetDiskFreeHook(DiskFreeHook hook) { g_diskHook = hook; }

}  // namespace win16
