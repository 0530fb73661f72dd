#include "support_test.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "support/profile.h"

namespace supporttest {

namespace {

void RemoveTree(const std::string& dir) {
  WIN32_FIND_DATAA fd;
  HANDLE h = FindFirstFileA((dir + "*").c_str(), &fd);
  if (h != INVALID_HANDLE_VALUE) {
    do {
      std::string name = fd.cFileName;
      if (name == "." || name == "..") continue;
      std::string path = dir + name;
      if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveTree(path + "\\");
      } else {
        SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(path.c_str());
      }
    } while (FindNextFileA(h, &fd));
    FindClose(h);
  }
  RemoveDirectoryA(dir.c_str());
}

std::vector<std::string> s_debugTexts;

LONG CALLBACK OnDebugOutput(EXCEPTION_POINTERS* info) {
  const EXCEPTION_RECORD* r = info->ExceptionRecord;
  if (r->ExceptionCode != DBG_PRINTEXCEPTION_C || r->NumberParameters < 2) return EXCEPTION_CONTINUE_SEARCH;
  // The length counts the terminating zero.
  std::size_t n = (std::size_t)r->ExceptionInformation[0];
  const char* text = (const char*)r->ExceptionInformation[1];
  if (n && text[n - 1] == 0) --n;
  s_debugTexts.emplace_back(text, n);
  return EXCEPTION_CONTINUE_EXECUTION;
}

}  // namespace

ScratchDir::ScratchDir() {
  static int s_count = 0;
  char temp[MAX_PATH + 1];
  GetTempPathA(sizeof temp, temp);
  char name[64];
  std::snprintf(name, sizeof name, "zbsupport_%lu_%d\\", GetCurrentProcessId(), ++s_count);
  m_path = std::string(temp) + name;
  RemoveTree(m_path);
  CreateDirectoryA(m_path.c_str(), nullptr);
}

ScratchDir::~ScratchDir() { RemoveTree(m_path); }

std::string ReadBytes(const std::string& path, const std::string& missing) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return missing;
  std::string bytes;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, n);
  std::fclose(f);
  return bytes;
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return;
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

bool FileExists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::vector<std::string> ListDir(const std::string& dir) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA fd;
  HANDLE h = FindFirstFileA((dir + "*").c_str(), &fd);
  if (h != INVALID_HANDLE_VALUE) {
    do {
      std::string name = fd.cFileName;
      if (name != "." && name != "..") names.push_back(name);
    } while (FindNextFileA(h, &fd));
    FindClose(h);
  }
  std::sort(names.begin(), names.end());
  return names;
}

DebugOutputCapture::DebugOutputCapture() {
  s_debugTexts.clear();
  m_handler = AddVectoredExceptionHandler(1, OnDebugOutput);
}

DebugOutputCapture::~DebugOutputCapture() { RemoveVectoredExceptionHandler(m_handler); }

const std::vector<std::string>& DebugOutputCapture::Texts() const { return s_debugTexts; }

void DebugOutputCapture::Clear() { s_debugTexts.clear(); }

NoProfile::NoProfile() { zb::SetProfileFile(""); }

FileLog::FileLog(const std::string& path) {
  SetMode(1);
  SetFileName(path.c_str());
  Enable();
}

int LineSink::WriteLine(const char* text) {
  if ((int)lines.size() == failAt) {
    failAt = -1;
    throw std::bad_alloc();
  }
  lines.push_back(text);
  return 1;
}

}  // namespace supporttest
