#include "source_folder.h"

#include <windows.h>

#include <algorithm>
#include <cstring>

namespace dsm {
namespace {

// Folders nested deeper than this are not searched (a loop of links or a
// runaway tree must not hang the enumeration).
constexpr int kMaxDepth = 16;

std::string Environment(const char* name) {
  char buf[MAX_PATH + 1];
  DWORD n = GetEnvironmentVariableA(name, buf, sizeof buf);
  if (n == 0 || n >= sizeof buf) return std::string();
  return std::string(buf, n);
}

bool EndsWithDs(const char* name) {
  size_t n = std::strlen(name);
  return n > 3 && _stricmp(name + n - 3, ".ds") == 0;
}

bool LessNoCase(const std::string& a, const std::string& b) {
  int c = _stricmp(a.c_str(), b.c_str());
  return c != 0 ? c < 0 : a < b;
}

void Collect(const std::string& folder, int depth, std::vector<std::string>& out) {
  std::vector<std::string> files, folders;
  WIN32_FIND_DATAA fd;
  HANDLE h = FindFirstFileA((folder + "\\*").c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return;
  do {
    if (std::strcmp(fd.cFileName, ".") == 0 || std::strcmp(fd.cFileName, "..") == 0) continue;
    if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) folders.push_back(fd.cFileName);
    } else if (EndsWithDs(fd.cFileName)) {
      files.push_back(fd.cFileName);
    }
  } while (FindNextFileA(h, &fd));
  FindClose(h);
  std::sort(files.begin(), files.end(), LessNoCase);
  std::sort(folders.begin(), folders.end(), LessNoCase);
  for (const auto& f : files) out.push_back(folder + "\\" + f);
  if (depth >= kMaxDepth) return;
  for (const auto& d : folders) Collect(folder + "\\" + d, depth + 1, out);
}

}  // namespace

std::string SourceFolder() {
  std::string dir = Environment("ZB_TWAIN_DIR");
  if (dir.empty()) {
    char win[MAX_PATH];
    UINT n = GetWindowsDirectoryA(win, MAX_PATH);
    dir = std::string(win, n < MAX_PATH ? n : 0) + "\\twain_32";
  }
  while (dir.size() > 3 && (dir.back() == '\\' || dir.back() == '/')) dir.pop_back();
  return dir;
}

std::string DefaultSourceName() { return Environment("ZB_TWAIN_DEFAULT"); }

std::vector<std::string> FindSourceFiles(const std::string& folder) {
  std::vector<std::string> out;
  if (!folder.empty()) Collect(folder, 0, out);
  return out;
}

HMODULE LoadQuietly(const std::string& path) {
  UINT old = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  HMODULE h = LoadLibraryA(path.c_str());
  SetErrorMode(old);
  return h;
}

bool IdentifySource(const std::string& path, pTW_IDENTITY app, TW_IDENTITY* out) {
  HMODULE h = LoadQuietly(path);
  if (!h) return false;
  bool ok = false;
  auto entry = reinterpret_cast<DSENTRYPROC>(GetProcAddress(h, "DS_Entry"));
  if (entry) {
    TW_IDENTITY id;
    std::memset(&id, 0, sizeof id);
    ok = entry(app, DG_CONTROL, DAT_IDENTITY, MSG_GET, &id) == TWRC_SUCCESS;
    if (ok) {
      // Whatever the source wrote, the texts end inside their fields and
      // the Id is ours to give.
      id.Id = 0;
      id.Version.Info[sizeof id.Version.Info - 1] = '\0';
      id.Manufacturer[sizeof id.Manufacturer - 1] = '\0';
      id.ProductFamily[sizeof id.ProductFamily - 1] = '\0';
      id.ProductName[sizeof id.ProductName - 1] = '\0';
      *out = id;
    }
  }
  FreeLibrary(h);
  return ok;
}

std::vector<FoundSource> ScanSources(pTW_IDENTITY app) {
  std::vector<FoundSource> found;
  for (const auto& path : FindSourceFiles(SourceFolder())) {
    FoundSource s;
    s.path = path;
    if (IdentifySource(path, app, &s.identity)) found.push_back(s);
  }
  return found;
}

const FoundSource* PickSource(const std::vector<FoundSource>& found, const std::string& name) {
  if (found.empty()) return nullptr;
  const std::string& wanted = name.empty() ? DefaultSourceName() : name;
  for (const auto& s : found)
    if (!wanted.empty() && FieldText(s.identity.ProductName) == wanted) return &s;
  return name.empty() ? &found.front() : nullptr;
}

}  // namespace dsm
