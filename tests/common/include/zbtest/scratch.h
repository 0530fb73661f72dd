// What the image tests share: a scratch directory of their own that must be
// left empty, and whole-file reads and writes.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace scratch {

inline std::vector<uint8_t> ReadAll(const std::string& path) {
  std::vector<uint8_t> data;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    uint8_t buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) data.insert(data.end(), buf, buf + n);
    std::fclose(f);
  }
  return data;
}

inline void WriteAll(const std::string& path, const std::vector<uint8_t>& data) {
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(nullptr, f);
  if (!data.empty()) std::fwrite(data.data(), 1, data.size(), f);
  std::fclose(f);
}

inline bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// A fresh directory under the temporary directory for each test; files the
// test names with File() are removed at its end, any other is reported as
// left behind (and removed).
class Test : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmp[MAX_PATH];
    GetTempPathA(MAX_PATH, tmp);
    // Process ids come round again from run to run: a name a run that was
    // ended from outside left behind is passed over.
    static int serial = 0;
    bool made = false;
    for (int tries = 0; tries < 1000 && !made; ++tries) {
      char name[64];
      std::snprintf(name, sizeof name, "zbimg%lu_%d\\", GetCurrentProcessId(), ++serial);
      dir = std::string(tmp) + name;
      made = CreateDirectoryA(dir.c_str(), nullptr) != FALSE;
    }
    ASSERT_TRUE(made) << dir;
  }
  void TearDown() override {
    for (const std::string& f : expected) DeleteFileA(f.c_str());
    if (RemoveDirectoryA(dir.c_str())) return;
    std::string left;
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((dir + "*").c_str(), &fd);
    if (h != INVALID_HANDLE_VALUE) {
      do {
        if (fd.cFileName[0] == '.') continue;
        left += std::string(" ") + fd.cFileName;
        DeleteFileA((dir + fd.cFileName).c_str());
      } while (FindNextFileA(h, &fd));
      FindClose(h);
    }
    RemoveDirectoryA(dir.c_str());
    ADD_FAILURE() << "files left behind:" << left;
  }
  std::string File(const char* name) {
    std::string p = dir + name;
    expected.push_back(p);
    return p;
  }

  std::string dir;
  std::vector<std::string> expected;
};

}  // namespace scratch
