// Windows 3.1 kernel services that Win32 lacks or changed, rebuilt on Win32:
// the temporary drive, the free global memory and the free space of a drive
// in the 32-bit form a Windows 3.1 caller expects.
#pragma once

#include <windows.h>
#include <cstdint>

// The upper-case letter of the drive that holds the temporary directory
// (GetTempPath); the argument is ignored, as it always was. When the
// temporary directory has no drive letter (a network path) or cannot be
// found, the drive of the Windows directory, else 'C'.
BYTE WINAPI GetTempDrive(BYTE ignored);

// The free global memory in bytes: afx::FreeMemory() (the free-memory seam),
// saturated at 0xFFFFFFFF. The flags are ignored. Win32's own header has a
// macro of this name that always answers 1 MB; it is replaced here.
#ifdef GetFreeSpace
#undef GetFreeSpace
#endif
DWORD WINAPI GetFreeSpace(UINT flags);

// TF_FORCEDRIVE in the drive argument of GetTempFileName16.
#define TF_FORCEDRIVE 0x80

// The Windows 3.1 form of GetTempFileName: a name in the temporary directory
// (with TF_FORCEDRIVE in drive: in the current directory of the drive whose
// letter is in the low seven bits). With unique 0 a new file is created, as
// Win32 does; otherwise only the name is made. out must hold MAX_PATH
// characters. Answers the unique number used, 0 on failure.
UINT WINAPI GetTempFileName16(BYTE drive, LPCSTR prefix, UINT unique, LPSTR out);

namespace win16 {

// Free space of a drive in the C run time's old record: drive 1 is A:, 2 is
// B:, ..., 0 the current drive.
struct DiskFree {
  uint32_t totalClusters;
  uint32_t availClusters;
  uint32_t sectorsPerCluster;
  uint32_t bytesPerSector;
};

// Fills free from GetDiskFreeSpaceEx (the bytes available to the caller)
// with the drive's cluster geometry. The cluster counts are saturated so
// that clusters * sectors per cluster * bytes per sector never exceeds
// 0xFFFFFFFF: a 32-bit product of the fields is the free space, or the
// largest whole number of clusters below 4 GB when more is free. Figures
// steered by a test (below) use 8 sectors of 512 bytes per cluster. Answers 0
// on success, else a DOS error code (15: no such drive); free is then all 0.
unsigned GetDiskFree(unsigned drive, DiskFree* free);

// The free bytes available to the caller on a drive (1 = A:, 0 = current);
// 0 when the drive cannot be asked.
uint64_t DriveFreeBytes(unsigned drive);

// The same saturated at 0xFFFFFFFF.
DWORD DriveFreeBytes32(unsigned drive);

// Tests steer the disk figures the way they steer the free memory: a hook in
// this module, or across modules the environment variable ZB_DISK_FREE (free
// bytes of every drive; total = free). Unset means the real call. The hook
// answers false for a drive it does not know; root is "X:\".
using DiskFreeHook = bool (*)(const char* root, uint64_t* freeBytes, uint64_t* totalBytes);
void SetDiskFreeHook(DiskFreeHook hook);

}  // namespace win16
