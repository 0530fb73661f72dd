#include "devtest_fixture.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "devtest.h"
#include "zbtest/bin_dir.h"

namespace devtest {

std::string BinDir() { return zbtest::BinDir(); }

std::string ModuleDir() { return BinDir() + "devtest\\"; }

std::string BesideModule(const std::string& modulePath, const char* extension) {
  std::string::size_type dot = modulePath.rfind('.'), slash = modulePath.rfind('\\');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) dot = modulePath.size();
  return modulePath.substr(0, dot) + "." + extension;
}

void WriteScript(const std::string& modulePath, const std::string& key, const std::string& value) {
  WritePrivateProfileStringA(DEVTEST_SCRIPT_SECTION, key.c_str(), value.c_str(),
                             BesideModule(modulePath, "INI").c_str());
}

std::vector<std::string> ReadTrace(const std::string& modulePath) {
  std::vector<std::string> lines;
  std::ifstream in(BesideModule(modulePath, DEVTEST_TRACE_EXTENSION));
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

ScratchFolder::ScratchFolder(const char* tag) {
  static int counter = 0;
  char tmp[MAX_PATH];
  GetTempPathA(MAX_PATH, tmp);
  m_dir = std::string(tmp) + "zb_" + tag + "_" + std::to_string(GetCurrentProcessId()) + "_" +
          std::to_string(++counter) + "\\";
  CreateDirectoryA(m_dir.c_str(), nullptr);
}

ScratchFolder::~ScratchFolder() {
  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileA((m_dir + "*").c_str(), &data);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) DeleteFileA((m_dir + data.cFileName).c_str());
    } while (FindNextFileA(find, &data));
    FindClose(find);
  }
  RemoveDirectoryA(m_dir.c_str());
}

std::string ScratchFolder::Copy(const std::string& from, const std::string& name) {
  std::string to = m_dir + name;
  return CopyFileA(from.c_str(), to.c_str(), FALSE) ? to : std::string();
}

std::string ScratchFolder::CopyModule(const std::string& name, const std::string& variant) {
  return Copy(ModuleDir() + variant, name);
}

void ScratchFolder::WriteFile(const std::string& name, const std::string& text) {
  std::ofstream(m_dir + name, std::ios::binary) << text;
}

std::string ScratchFolder::ReadFile(const std::string& name) const {
  std::ifstream in(m_dir + name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void ScratchFolder::Script(const std::string& module, const std::string& key, const std::string& value) {
  WriteScript(Path(module), key, value);
}

void ScratchFolder::WriteProfile(const std::string& module, const std::string& section, const std::string& key,
                                 const std::string& value) {
  WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(),
                             BesideModule(Path(module), "INI").c_str());
}

std::string ScratchFolder::ReadProfile(const std::string& module, const std::string& section,
                                       const std::string& key) const {
  char buf[1024];
  DWORD n = GetPrivateProfileStringA(section.c_str(), key.c_str(), "", buf, sizeof buf,
                                     BesideModule(Path(module), "INI").c_str());
  return std::string(buf, n);
}

std::vector<std::string> ScratchFolder::Trace(const std::string& module) const { return ReadTrace(Path(module)); }

void ScratchFolder::ClearTrace(const std::string& module) {
  DeleteFileA(BesideModule(Path(module), DEVTEST_TRACE_EXTENSION).c_str());
}

BOOL WINAPI RecordLogLine(void* recorder, LPCSTR text) {
  if (!recorder) return FALSE;
  static_cast<LogRecorder*>(recorder)->lines.push_back(text ? text : "(null)");
  return TRUE;
}

int Count(const std::vector<std::string>& lines, const std::string& line) {
  int n = 0;
  for (const std::string& l : lines) n += l == line;
  return n;
}

StubCaller::StubCaller(const ScratchFolder& folder, TW_UINT32 appId, const char* productName) : m_folder(folder) {
  m_app.Id = appId;
  m_app.ProtocolMajor = 1;
  m_app.ProtocolMinor = 5;
  m_app.SupportedGroups = DG_CONTROL | DG_IMAGE;
  lstrcpynA(m_app.Manufacturer, "Zembra Tests", sizeof m_app.Manufacturer);
  lstrcpynA(m_app.ProductName, productName, sizeof m_app.ProductName);
}

StubCaller::~StubCaller() {
  if (m_stub) FreeLibrary(m_stub);
}

WORD StubCaller::Control(WORD dat, WORD msg, void* data) { return Call(DG_CONTROL, dat, msg, data); }

WORD StubCaller::Image(WORD dat, WORD msg, void* data) { return Call(DG_IMAGE, dat, msg, data); }

WORD StubCaller::Call(TW_UINT32 dg, WORD dat, WORD msg, void* data) {
  if (!m_entry) {
    m_stub = LoadLibraryA(m_folder.Path("dsbanu.ds").c_str());
    if (m_stub) m_entry = reinterpret_cast<DSENTRYPROC>(GetProcAddress(m_stub, "DS_Entry"));
    if (!m_entry) return 0xFFFF;
  }
  return m_entry(&m_app, dg, dat, msg, data);
}

WORD StubCaller::Open(TW_UINT32 sourceId) {
  TW_IDENTITY source = {};
  source.Id = sourceId;
  return Control(DAT_IDENTITY, MSG_OPENDS, &source);
}

}  // namespace devtest
