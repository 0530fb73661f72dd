#include <gtest/gtest.h>

#include <string>

#include "win16/kernel.h"

namespace {

// Sets an environment variable for the life of the object.
class EnvVar {
 public:
  EnvVar(const char* name, const char* value) : m_name(name) {
    char buf[1024];
    DWORD n = GetEnvironmentVariableA(name, buf, sizeof buf);
    m_had = n > 0 && n < sizeof buf;
    if (m_had) m_old.assign(buf, n);
    SetEnvironmentVariableA(name, value);
  }
  ~EnvVar() { SetEnvironmentVariableA(m_name, m_had ? m_old.c_str() : nullptr); }

 private:
  const char* m_name;
  bool m_had = false;
  std::string m_old;
};

char WindowsDrive() {
  char dir[MAX_PATH];
  GetWindowsDirectoryA(dir, MAX_PATH);
  return static_cast<char>(toupper(dir[0]));
}

TEST(TempDrive, IsTheDriveOfTheTemporaryDirectory) {
  char path[MAX_PATH];
  ASSERT_GT(GetTempPathA(MAX_PATH, path), 0u);
  EXPECT_EQ(toupper(path[0]), GetTempDrive(0));
  struct Case {
    const char* tmp;
    char drive;
  } cases[] = {
      {"z:\\tmp\\", 'Z'},            // lower case in, upper case out
      {"C:\\windows\\temp\\", 'C'},
      {"\\\\server\\share\\tmp\\", WindowsDrive()},  // no drive letter
  };
  for (const Case& c : cases) {
    EnvVar tmp("TMP", c.tmp), temp("TEMP", c.tmp);
    EXPECT_EQ(c.drive, GetTempDrive(0)) << c.tmp;
  }
}

TEST(TempDrive, TempFileNameMakesANameInTheTemporaryDirectory) {
  char dir[MAX_PATH], name[MAX_PATH];
  ASSERT_GT(GetTempPathA(MAX_PATH, dir), 0u);
  ASSERT_EQ(1u, GetTempFileName16(GetTempDrive(0), "tmp", 1, name));
  std::string s(name);
  EXPECT_EQ(0u, s.find(dir)) << s;
  EXPECT_EQ(std::string::npos, s.find('\\', strlen(dir)));
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(name));  // a number given: no file made
  EXPECT_EQ(0u, GetTempFileName16(GetTempDrive(0), "tmp", 1, nullptr));
}

TEST(TempDrive, ForcedDriveUsesThatDrivesCurrentDirectory) {
  char cwd[MAX_PATH], name[MAX_PATH];
  GetCurrentDirectoryA(MAX_PATH, cwd);
  ASSERT_EQ(2u, GetTempFileName16(static_cast<BYTE>(TF_FORCEDRIVE | cwd[0]), "zb", 2, name));
  std::string expected = std::string(cwd);
  if (expected.back() != '\\') expected += '\\';
  EXPECT_EQ(0, lstrcmpiA(expected.c_str(), std::string(name).substr(0, expected.size()).c_str())) << name;
  EXPECT_EQ(0u, GetTempFileName16(TF_FORCEDRIVE | '1', "zb", 2, name));
}

bool g_hookCalled = false;
std::string g_hookRoot;
uint64_t g_hookFree = 0;
bool Hook(const char* root, uint64_t* freeBytes, uint64_t* totalBytes) {
  g_hookCalled = true;
  g_hookRoot = root;
  *freeBytes = g_hookFree;
  *totalBytes = g_hookFree * 2;
  return true;
}

uint32_t Product(const win16::DiskFree& f) {
  return f.availClusters * f.sectorsPerCluster * f.bytesPerSector;  // as a 32-bit caller multiplies
}

TEST(DiskFree, SaturatesAtFourGigabytes) {
  win16::SetDiskFreeHook(Hook);
  struct Case {
    uint64_t free;
    uint32_t product;
    DWORD saturated;
  } cases[] = {
      {0, 0, 0},
      {1048576, 1048576, 1048576},
      {0xFFFFF000ull, 0xFFFFF000u, 0xFFFFF000u},
      {0x100000000ull, 0xFFFFF000u, 0xFFFFFFFFu},       // 4 GB: one cluster short of wrapping
      {5ull * 1024 * 1024 * 1024, 0xFFFFF000u, 0xFFFFFFFFu},  // would wrap to 1 GB
      {1ull << 40, 0xFFFFF000u, 0xFFFFFFFFu},
  };
  for (const Case& c : cases) {
    g_hookFree = c.free;
    win16::DiskFree f = {};
    ASSERT_EQ(0u, win16::GetDiskFree(3, &f)) << c.free;
    EXPECT_EQ("C:\\", g_hookRoot);
    EXPECT_EQ(8u, f.sectorsPerCluster);
    EXPECT_EQ(512u, f.bytesPerSector);
    EXPECT_EQ(c.product, Product(f)) << c.free;
    EXPECT_LE(uint64_t(f.totalClusters) * 4096, 0xFFFFFFFFull);
    EXPECT_EQ(c.free, win16::DriveFreeBytes(3));
    EXPECT_EQ(c.saturated, win16::DriveFreeBytes32(3)) << c.free;
  }
  win16::SetDiskFreeHook(nullptr);
}

TEST(DiskFree, EnvironmentSteersEveryDrive) {
  EnvVar steer("ZB_DISK_FREE", "6442450944");  // 6 GB
  win16::DiskFree f = {};
  ASSERT_EQ(0u, win16::GetDiskFree(26, &f));
  EXPECT_EQ(0xFFFFF000u, Product(f));
  EXPECT_EQ(6442450944ull, win16::DriveFreeBytes(26));
  EXPECT_EQ(0xFFFFFFFFu, win16::DriveFreeBytes32(26));
}

TEST(DiskFree, RealDriveAgreesWithTheSystem) {
  char cwd[MAX_PATH];
  GetCurrentDirectoryA(MAX_PATH, cwd);
  unsigned drive = static_cast<unsigned>(toupper(cwd[0]) - 'A' + 1);
  char root[4] = {static_cast<char>(toupper(cwd[0])), ':', '\\', 0};
  ULARGE_INTEGER avail, total, totalFree;
  ASSERT_TRUE(GetDiskFreeSpaceExA(root, &avail, &total, &totalFree));
  win16::DiskFree f = {};
  ASSERT_EQ(0u, win16::GetDiskFree(drive, &f));
  ASSERT_EQ(0u, win16::GetDiskFree(0, &f));  // the current drive
  uint64_t cluster = uint64_t(f.sectorsPerCluster) * f.bytesPerSector;
  ASSERT_GT(cluster, 0u);
  uint64_t bytes = uint64_t(f.availClusters) * cluster;
  EXPECT_LE(bytes, 0xFFFFFFFFull);
  // Free space moves a little while other tests write; allow a few MB.
  uint64_t expected = std::min<uint64_t>(avail.QuadPart, 0xFFFFFFFFull / cluster * cluster);
  EXPECT_NEAR(double(expected), double(bytes), 64.0 * 1024 * 1024);
  EXPECT_NEAR(double(std::min<uint64_t>(avail.QuadPart, 0xFFFFFFFFull)), double(win16::DriveFreeBytes32(drive)),
              64.0 * 1024 * 1024);
}

TEST(DiskFree, MissingDrivesAnswerError15) {
  DWORD drives = GetLogicalDrives();
  unsigned missing = 0;
  for (unsigned d = 26; d >= 3; --d)
    if (!(drives & (1u << (d - 1)))) {
      missing = d;
      break;
    }
  ASSERT_NE(0u, missing);
  win16::DiskFree f = {1, 2, 3, 4};
  EXPECT_EQ(15u, win16::GetDiskFree(missing, &f));
  EXPECT_EQ(0u, f.availClusters + f.totalClusters + f.sectorsPerCluster + f.bytesPerSector);
  EXPECT_EQ(15u, win16::GetDiskFree(27, &f));
  EXPECT_EQ(15u, win16::GetDiskFree(3, nullptr));
  EXPECT_EQ(0u, win16::DriveFreeBytes(missing));
  EXPECT_EQ(0u, win16::DriveFreeBytes32(27));
}

}  // namespace
