// Helpers of the Source Manager and twacquire tests: scratch folders, the
// environment, BMP files read back as pixels, the Source Manager loaded in
// this process, and twacquire run as a child process.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "testsource.h"
#include "twain.h"

namespace dsmtest {

std::string BinDir();              // with a trailing backslash
std::string TestSourcePath();      // the built gradient.ds
std::string TestSourceDir();       // its folder
std::string ProductOf(const std::string& baseName);  // "Zembra Test Source " + baseName

// A folder of its own under the temporary directory, removed with all it
// holds when the object goes.
class Scratch {
 public:
  Scratch();
  ~Scratch();
  const std::string& dir() const { return dir_; }
  std::string Path(const std::string& relative) const { return dir_ + "\\" + relative; }
  // Creates the folders on the way.
  void Copy(const std::string& from, const std::string& relative) const;
  void Write(const std::string& relative, const std::string& text) const;

 private:
  std::string dir_;
};

// Sets an environment variable (nullptr removes it) and restores it.
class EnvVar {
 public:
  EnvVar(const char* name, const char* value);
  ~EnvVar();

 private:
  std::string name_, old_;
  bool had_;
};

struct Bitmap {
  bool ok = false;
  std::string error;
  int width = 0, height = 0, bits = 0;
  int32_t xPelsPerMeter = 0, yPelsPerMeter = 0;
  std::vector<testsource::Rgb> pixels;  // top row first
  testsource::Rgb at(int x, int y) const { return pixels[size_t(y) * width + x]; }
};
Bitmap ReadBmp(const std::string& path);

// The pixel of the bed gradient that image pixel (x, y) shows, or the
// first mismatch as text ("" when everything matches).
std::string CompareWithBed(const Bitmap& b, int pixelType, int width, int height, int x0, int y0);

bool FileExists(const std::string& path);

// An application identity as a TWAIN application fills it.
TW_IDENTITY AppIdentity(const char* name);

// Our twain_32.dll loaded in this process.
class Dsm {
 public:
  Dsm();
  ~Dsm();
  bool loaded() const { return entry_ != nullptr; }
  TW_UINT16 operator()(pTW_IDENTITY origin, pTW_IDENTITY dest, TW_UINT32 dg, TW_UINT16 dat,
                       TW_UINT16 msg, TW_MEMREF data) const {
    return entry_(origin, dest, dg, dat, msg, data);
  }
  // The Source Manager's own condition code for origin.
  TW_UINT16 Status(pTW_IDENTITY origin) const;
  // The source's condition code, asked through the Source Manager.
  TW_UINT16 SourceStatus(pTW_IDENTITY origin, pTW_IDENTITY source) const;

 private:
  HMODULE module_ = nullptr;
  DSMENTRYPROC entry_ = nullptr;
};

// A hidden top-level window owned by the calling thread.
class Window {
 public:
  Window();
  ~Window();
  HWND hwnd() const { return hwnd_; }
  // Takes the next null message posted to the window, waiting up to the
  // given time; false when none came.
  bool TakeNull(MSG* msg, DWORD waitMs = 2000) const;
  // True when no null message is waiting.
  bool NoNullWaiting() const;

 private:
  HWND hwnd_;
};

struct Child {
  DWORD exitCode = 0xFFFFFFFF;
  std::string out, err;
};
// Runs bin\twacquire.exe with args in folder cwd; output is captured.
Child RunTwacquire(const std::string& args, const std::string& cwd);

std::vector<std::string> Lines(const std::string& text);

}  // namespace dsmtest
