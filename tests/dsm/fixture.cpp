#include "fixture.h"

#include "zbtest/bin_dir.h"
#include "zbtest/child.h"

#include <cstdio>
#include <cstring>

namespace dsmtest {
namespace {

void RemoveTree(const std::string& dir) {
  WIN32_FIND_DATAA fd;
  HANDLE h = FindFirstFileA((dir + "\\*").c_str(), &fd);
  if (h != INVALID_HANDLE_VALUE) {
    do {
      if (!std::strcmp(fd.cFileName, ".") || !std::strcmp(fd.cFileName, "..")) continue;
      std::string p = dir + "\\" + fd.cFileName;
      if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        RemoveTree(p);
      else
        DeleteFileA(p.c_str());
    } while (FindNextFileA(h, &fd));
    FindClose(h);
  }
  RemoveDirectoryA(dir.c_str());
}

void MakeParents(const std::string& path) {
  for (size_t i = 3; i < path.size(); ++i)
    if (path[i] == '\\') CreateDirectoryA(path.substr(0, i).c_str(), nullptr);
}

std::string ReadAll(const std::string& path) {
  std::string text;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return text;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
  std::fclose(f);
  return text;
}

}  // namespace

std::string BinDir() { return zbtest::BinDir(); }

std::string TestSourceDir() { return BinDir() + "dsmtest"; }
std::string TestSourcePath() { return TestSourceDir() + "\\gradient.ds"; }
std::string ProductOf(const std::string& baseName) { return testsource::kProductPrefix + baseName; }

Scratch::Scratch() {
  static int counter = 0;
  char tmp[MAX_PATH];
  GetTempPathA(MAX_PATH, tmp);
  dir_ = std::string(tmp) + "zb_dsm_" + std::to_string(GetCurrentProcessId()) + "_" +
         std::to_string(GetCurrentThreadId()) + "_" + std::to_string(++counter);
  if (dir_.back() == '\\') dir_.pop_back();
  CreateDirectoryA(dir_.c_str(), nullptr);
}

Scratch::~Scratch() { RemoveTree(dir_); }

void Scratch::Copy(const std::string& from, const std::string& relative) const {
  MakeParents(Path(relative));
  CopyFileA(from.c_str(), Path(relative).c_str(), FALSE);
}

void Scratch::Write(const std::string& relative, const std::string& text) const {
  MakeParents(Path(relative));
  FILE* f = std::fopen(Path(relative).c_str(), "wb");
  if (f) {
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  }
}

EnvVar::EnvVar(const char* name, const char* value) : name_(name) {
  char buf[4096];
  DWORD n = GetEnvironmentVariableA(name, buf, sizeof buf);
  had_ = n > 0 && n < sizeof buf;
  if (had_) old_.assign(buf, n);
  SetEnvironmentVariableA(name, value);
}

EnvVar::~EnvVar() { SetEnvironmentVariableA(name_.c_str(), had_ ? old_.c_str() : nullptr); }

bool FileExists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

Bitmap ReadBmp(const std::string& path) {
  Bitmap b;
  std::string data = ReadAll(path);
  BITMAPFILEHEADER fh;
  BITMAPINFOHEADER ih;
  if (data.size() < sizeof fh + sizeof ih) {
    b.error = "no BMP file at " + path;
    return b;
  }
  std::memcpy(&fh, data.data(), sizeof fh);
  std::memcpy(&ih, data.data() + sizeof fh, sizeof ih);
  if (fh.bfType != 0x4D42 || ih.biSize < sizeof ih || ih.biCompression != BI_RGB || ih.biWidth <= 0 ||
      ih.biHeight == 0) {
    b.error = "not a plain BMP file: " + path;
    return b;
  }
  b.width = ih.biWidth;
  b.height = ih.biHeight < 0 ? -ih.biHeight : ih.biHeight;
  b.bits = ih.biBitCount;
  b.xPelsPerMeter = ih.biXPelsPerMeter;
  b.yPelsPerMeter = ih.biYPelsPerMeter;
  size_t colors = ih.biClrUsed ? ih.biClrUsed : (b.bits <= 8 ? size_t(1) << b.bits : 0);
  const size_t palAt = sizeof fh + ih.biSize;
  const size_t stride = (size_t(b.width) * b.bits + 31) / 32 * 4;
  if (palAt + colors * 4 > data.size() || fh.bfOffBits + stride * b.height > data.size()) {
    b.error = "BMP file shorter than its header says: " + path;
    return b;
  }
  const auto* bytes = reinterpret_cast<const uint8_t*>(data.data());
  b.pixels.resize(size_t(b.width) * b.height);
  for (int y = 0; y < b.height; ++y) {
    const int fileRow = ih.biHeight > 0 ? b.height - 1 - y : y;
    const uint8_t* row = bytes + fh.bfOffBits + size_t(fileRow) * stride;
    for (int x = 0; x < b.width; ++x) {
      testsource::Rgb c{0, 0, 0};
      if (b.bits == 24) {
        c = {row[x * 3 + 2], row[x * 3 + 1], row[x * 3]};
      } else if (b.bits <= 8) {
        const size_t bit = size_t(x) * b.bits;
        const unsigned index = (row[bit / 8] >> (8 - b.bits - bit % 8)) & ((1u << b.bits) - 1);
        if (index >= colors) {
          b.error = "pixel index beyond the colour table";
          return b;
        }
        const uint8_t* q = bytes + palAt + index * 4;
        c = {q[2], q[1], q[0]};
      } else {
        b.error = "unexpected bit depth";
        return b;
      }
      b.pixels[size_t(y) * b.width + x] = c;
    }
  }
  b.ok = true;
  return b;
}

std::string CompareWithBed(const Bitmap& b, int pixelType, int width, int height, int x0, int y0) {
  if (!b.ok) return b.error;
  if (b.width != width || b.height != height)
    return "size " + std::to_string(b.width) + "x" + std::to_string(b.height) + ", expected " +
           std::to_string(width) + "x" + std::to_string(height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      testsource::Rgb want = testsource::BedPixel(pixelType, x0 + x, y0 + y), got = b.at(x, y);
      if (!(want == got)) {
        char text[160];
        std::snprintf(text, sizeof text, "pixel (%d,%d) is %d,%d,%d, expected %d,%d,%d", x, y, got.r, got.g,
                      got.b, want.r, want.g, want.b);
        return text;
      }
    }
  return "";
}

TW_IDENTITY AppIdentity(const char* name) {
  TW_IDENTITY id;
  std::memset(&id, 0, sizeof id);
  id.Version.MajorNum = 1;
  id.Version.Language = TWLG_ENGLISH;
  id.Version.Country = TWCY_USA;
  std::strcpy(id.Version.Info, "test");
  id.ProtocolMajor = TWON_PROTOCOLMAJOR;
  id.ProtocolMinor = TWON_PROTOCOLMINOR;
  id.SupportedGroups = DG_CONTROL | DG_IMAGE;
  std::strcpy(id.Manufacturer, "Zembra");
  std::strcpy(id.ProductFamily, "Tests");
  std::strncpy(id.ProductName, name, sizeof id.ProductName - 1);
  return id;
}

Dsm::Dsm() {
  module_ = LoadLibraryA((BinDir() + "twain_32.dll").c_str());
  if (module_) entry_ = reinterpret_cast<DSMENTRYPROC>(GetProcAddress(module_, "DSM_Entry"));
}

Dsm::~Dsm() {
  if (module_) FreeLibrary(module_);
}

TW_UINT16 Dsm::Status(pTW_IDENTITY origin) const {
  TW_STATUS st;
  std::memset(&st, 0xEE, sizeof st);
  if (entry_(origin, nullptr, DG_CONTROL, DAT_STATUS, MSG_GET, &st) != TWRC_SUCCESS) return 0xFFFF;
  return st.ConditionCode;
}

TW_UINT16 Dsm::SourceStatus(pTW_IDENTITY origin, pTW_IDENTITY source) const {
  TW_STATUS st;
  std::memset(&st, 0xEE, sizeof st);
  if (entry_(origin, source, DG_CONTROL, DAT_STATUS, MSG_GET, &st) != TWRC_SUCCESS) return 0xFFFF;
  return st.ConditionCode;
}

Window::Window() {
  hwnd_ = CreateWindowExA(0, "STATIC", "dsm test", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                          GetModuleHandleA(nullptr), nullptr);
}

Window::~Window() {
  if (hwnd_) DestroyWindow(hwnd_);
}

bool Window::TakeNull(MSG* msg, DWORD waitMs) const {
  const DWORD start = GetTickCount();
  do {
    if (PeekMessageA(msg, hwnd_, WM_NULL, WM_NULL, PM_REMOVE)) return true;
    Sleep(5);
  } while (GetTickCount() - start < waitMs);
  return false;
}

bool Window::NoNullWaiting() const {
  MSG msg;
  return !PeekMessageA(&msg, hwnd_, WM_NULL, WM_NULL, PM_NOREMOVE);
}

Child RunTwacquire(const std::string& args, const std::string& cwd) {
  zbtest::ChildOptions o;
  o.commandLine = "\"" + BinDir() + "twacquire.exe\" " + args;
  o.directory = cwd;
  o.timeoutMs = 60000;
  o.separateErrors = true;
  zbtest::ChildResult r = zbtest::RunChild(o);
  Child c;
  c.exitCode = r.exitCode;
  c.out = r.out;
  c.err = r.err;
  return c;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (char ch : text) {
    if (ch == '\r') continue;
    if (ch == '\n') {
      lines.push_back(line);
      line.clear();
    } else {
      line += ch;
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

}  // namespace dsmtest
