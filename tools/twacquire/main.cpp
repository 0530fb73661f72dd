// twacquire: a TWAIN application for the command line. It lists the
// sources the Source Manager finds, or opens one, negotiates the settings
// asked for, acquires images by native, memory or file transfer and writes
// them as BMP files.
//
// Output names: with --out FILE.bmp the first image goes to FILE.bmp, the
// second to FILE-2.bmp, the third to FILE-3.bmp and so on (without an
// extension the number is appended). The full path of every file written is
// printed on stdout, one a line; progress and warnings go to stderr.
//
// Exit status: 0 when at least one image was written (or --list ran),
// 1 on a failure (the failing triplet, return code and condition code are
// printed), 2 for wrong arguments.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "session.h"
#include "transfers.h"
#include "twain_names.h"

namespace twacquire {
namespace {

const char kUsage[] =
    "usage: twacquire [--list] [--source NAME] [--xfer native|memory|file]\n"
    "                 [--pixel bw|gray|palette|rgb] [--dpi N] [--frame L,T,R,B]\n"
    "                 [--count N] [--ui] [--out FILE.bmp]\n"
    "  --list    print the product name of every source, one a line\n"
    "  --source  the source to open by product name (default: the default source)\n"
    "  --xfer    transfer mechanism (default native)\n"
    "  --pixel   pixel type (default: what the source has)\n"
    "  --dpi     resolution in dots per inch\n"
    "  --frame   scan area in inches: left, top, right, bottom\n"
    "  --count   number of images (default 1); FILE.bmp, FILE-2.bmp, ...\n"
    "  --ui      show the source's own dialog\n"
    "  --out     output file (default scan.bmp in the current directory)\n";

constexpr UINT kInterruptMessage = WM_APP + 1;

struct Options {
  bool list = false;
  std::string source;
  TW_UINT16 xfer = TWSX_NATIVE;
  int pixel = -1;
  int dpi = 0;
  bool frame = false;
  double left = 0, top = 0, right = 0, bottom = 0;
  int count = 1;
  bool ui = false;
  std::string out = "scan.bmp";
};

class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

bool ParseInt(const std::string& text, int lo, int hi, int* out) {
  char* end = nullptr;
  long v = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end || v < lo || v > hi) return false;
  *out = static_cast<int>(v);
  return true;
}

bool ParseFrame(const std::string& text, Options* o) {
  double v[4];
  const char* p = text.c_str();
  for (int i = 0; i < 4; ++i) {
    char* end = nullptr;
    v[i] = std::strtod(p, &end);
    if (end == p || v[i] < 0 || v[i] > 1000) return false;
    p = end;
    if (i < 3) {
      if (*p != ',') return false;
      ++p;
    }
  }
  if (*p || v[2] <= v[0] || v[3] <= v[1]) return false;
  o->frame = true;
  o->left = v[0];
  o->top = v[1];
  o->right = v[2];
  o->bottom = v[3];
  return true;
}

Options Parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i], value;
    bool hasValue = false;
    size_t eq = arg.find('=');
    if (arg.compare(0, 2, "--") == 0 && eq != std::string::npos) {
      value = arg.substr(eq + 1);
      arg = arg.substr(0, eq);
      hasValue = true;
    }
    auto take = [&]() -> std::string {
      if (hasValue) return value;
      if (i + 1 >= argc) throw UsageError(arg + " needs a value");
      return argv[++i];
    };
    if (arg == "--help" || arg == "-h" || arg == "/?") {
      std::fputs(kUsage, stdout);
      std::exit(0);
    } else if (arg == "--list") {
      o.list = true;
    } else if (arg == "--ui") {
      o.ui = true;
    } else if (arg == "--source") {
      o.source = take();
      if (o.source.empty()) throw UsageError("--source needs a product name");
      // An identity carries 33 characters of a product name; a longer name
      // (the ScanJet's has 34) is the source whose identity holds its first 33.
    } else if (arg == "--xfer") {
      std::string v = take();
      if (v == "native") o.xfer = TWSX_NATIVE;
      else if (v == "memory") o.xfer = TWSX_MEMORY;
      else if (v == "file") o.xfer = TWSX_FILE;
      else throw UsageError("--xfer takes native, memory or file");
    } else if (arg == "--pixel") {
      std::string v = take();
      if (v == "bw") o.pixel = TWPT_BW;
      else if (v == "gray") o.pixel = TWPT_GRAY;
      else if (v == "palette") o.pixel = TWPT_PALETTE;
      else if (v == "rgb") o.pixel = TWPT_RGB;
      else throw UsageError("--pixel takes bw, gray, palette or rgb");
    } else if (arg == "--dpi") {
      if (!ParseInt(take(), 1, 32767, &o.dpi)) throw UsageError("--dpi takes a whole number from 1 to 32767");
    } else if (arg == "--frame") {
      if (!ParseFrame(take(), &o))
        throw UsageError("--frame takes L,T,R,B in inches with L < R and T < B");
    } else if (arg == "--count") {
      if (!ParseInt(take(), 1, 32767, &o.count)) throw UsageError("--count takes a whole number from 1 to 32767");
    } else if (arg == "--out") {
      o.out = take();
      if (o.out.empty()) throw UsageError("--out needs a file name");
    } else {
      throw UsageError("unknown argument " + arg);
    }
  }
  return o;
}

std::string FullPath(const std::string& name) {
  char buf[MAX_PATH * 2];
  DWORD n = GetFullPathNameA(name.c_str(), sizeof buf, buf, nullptr);
  return n > 0 && n < sizeof buf ? std::string(buf, n) : name;
}

// Image k (1-based): FILE.bmp, FILE-2.bmp, FILE-3.bmp, ...
std::string OutputName(const std::string& out, int k) {
  if (k <= 1) return FullPath(out);
  size_t slash = out.find_last_of("\\/:");
  size_t dot = out.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash) ||
      dot == (slash == std::string::npos ? 0 : slash + 1))
    return FullPath(out + "-" + std::to_string(k));
  return FullPath(out.substr(0, dot) + "-" + std::to_string(k) + out.substr(dot));
}

const char* PixelName(int type) {
  switch (type) {
    case TWPT_BW: return "black and white";
    case TWPT_GRAY: return "gray";
    case TWPT_RGB: return "RGB";
    case TWPT_PALETTE: return "palette";
    case TWPT_CMY: return "CMY";
    case TWPT_CMYK: return "CMYK";
  }
  return "unknown pixel type";
}

volatile bool g_interrupted = false;
HWND g_window = nullptr;

BOOL WINAPI OnConsoleEvent(DWORD) {
  g_interrupted = true;
  if (g_window) PostMessageA(g_window, kInterruptMessage, 0, 0);
  return TRUE;
}

// The hidden top-level window that parents the source and receives the
// Source Manager's wake-up messages.
class ParentWindow {
 public:
  ParentWindow() {
    WNDCLASSA wc;
    std::memset(&wc, 0, sizeof wc);
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = kClass;
    atom_ = RegisterClassA(&wc);
    hwnd_ = CreateWindowExA(0, kClass, "twacquire", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                            320, 200, nullptr, nullptr, wc.hInstance, nullptr);
    if (!hwnd_) throw Failure("cannot create the parent window (error " + std::to_string(GetLastError()) + ")");
  }
  ~ParentWindow() {
    if (hwnd_) DestroyWindow(hwnd_);
    if (atom_) UnregisterClassA(kClass, GetModuleHandleA(nullptr));
  }
  HWND hwnd() const { return hwnd_; }

 private:
  static constexpr const char* kClass = "ZembraTwacquireParent";
  ATOM atom_ = 0;
  HWND hwnd_ = nullptr;
};

class Acquisition {
 public:
  Acquisition(Session& s, const Options& o, HWND parent) : s_(s), o_(o), parent_(parent) {}

  void Negotiate() {
    static const char* const kMech[] = {"native", "file", "memory"};
    if (!Set(ICAP_XFERMECH, TWTY_UINT16, o_.xfer, kMech[o_.xfer], o_.xfer != TWSX_NATIVE)) {
      TW_UINT32 mech;
      if (s_.GetCurrent(ICAP_XFERMECH, &mech) && mech != o_.xfer)
        throw Failure("the source does not transfer by " + std::string(kMech[o_.xfer]));
    }
    if (o_.pixel >= 0) {
      static const TW_UINT16 kDepth[] = {1, 8, 24, 8};
      if (Set(ICAP_PIXELTYPE, TWTY_UINT16, static_cast<TW_UINT32>(o_.pixel), PixelName(o_.pixel), false))
        Set(ICAP_BITDEPTH, TWTY_UINT16, kDepth[o_.pixel], std::to_string(kDepth[o_.pixel]), false);
    }
    Set(ICAP_UNITS, TWTY_UINT16, TWUN_INCHES, "inches", false);
    TW_UINT32 units = TWUN_INCHES;
    bool inches = !s_.GetCurrent(ICAP_UNITS, &units) || units == TWUN_INCHES;
    if (o_.dpi > 0) {
      TW_FIX32 f = ToFix32(o_.dpi);
      TW_UINT32 v;
      std::memcpy(&v, &f, sizeof v);
      // A source takes the resolutions it offers; between two of them it may
      // refuse and keep one of its own, which is then the one it scans at.
      const bool x = s_.SetCapability(ICAP_XRESOLUTION, TWTY_FIX32, v) == TWRC_SUCCESS;
      const bool y = s_.SetCapability(ICAP_YRESOLUTION, TWTY_FIX32, v) == TWRC_SUCCESS;
      TW_UINT32 got = 0;
      if ((!x || !y) && s_.GetCurrent(ICAP_XRESOLUTION, &got)) {
        TW_FIX32 g;
        std::memcpy(&g, &got, sizeof g);
        Note("the source does not offer %d dpi; it scans at %.0f dpi", o_.dpi, FromFix32(g));
      } else if (!x || !y) {
        Set(ICAP_XRESOLUTION, TWTY_FIX32, v, std::to_string(o_.dpi), false);
      }
    }
    if (o_.frame) {
      if (inches)
        SetFrame();
      else
        Warn("the source does not work in inches; the frame is left as the source has it");
    }
    Set(CAP_XFERCOUNT, TWTY_INT16, static_cast<TW_UINT32>(o_.count), std::to_string(o_.count), false);
    TW_UINT32 flavor;
    if (s_.GetCurrent(ICAP_PIXELFLAVOR, &flavor)) flavor_ = static_cast<TW_UINT16>(flavor);
  }

  void Run() {
    TW_USERINTERFACE ui;
    std::memset(&ui, 0, sizeof ui);
    ui.ShowUI = o_.ui ? 1 : 0;
    ui.ModalUI = 0;
    ui.hParent = parent_;
    TW_UINT16 rc = s_.SourceCall(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui);
    if (rc != TWRC_SUCCESS && rc != TWRC_CHECKSTATUS) s_.Fail(true, DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, rc);
    s_.set_state(5);
    Note(o_.ui ? "waiting for the source's dialog" : "waiting for the source");
    bool finished = false;
    MSG msg;
    while (!finished) {
      BOOL got = GetMessageA(&msg, nullptr, 0, 0);
      if (got == 0 || got == -1 || g_interrupted) throw Failure("interrupted");
      TW_EVENT event;
      event.pEvent = &msg;
      event.TWMessage = MSG_NULL;
      rc = s_.SourceCall(DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event);
      if (rc != TWRC_DSEVENT) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
      }
      switch (event.TWMessage) {
        case MSG_XFERREADY:
          s_.set_state(6);
          TransferPending();
          // Without its dialog a source has nothing more to offer once its
          // pending transfers are done; with it, the user may scan again.
          finished = saved_ >= o_.count || !o_.ui;
          break;
        case MSG_CLOSEDSREQ:
        case MSG_CLOSEDSOK:
          closeRequested_ = true;
          finished = true;
          break;
      }
    }
  }

  int saved() const { return saved_; }
  bool closeRequested() const { return closeRequested_; }

 private:
  bool Set(TW_UINT16 cap, TW_UINT16 type, TW_UINT32 value, const std::string& text, bool required) {
    TW_UINT16 rc = s_.SetCapability(cap, type, value);
    if (rc == TWRC_SUCCESS) return true;
    std::string why = s_.Describe(true, DG_CONTROL, DAT_CAPABILITY, MSG_SET, rc, twnames::Cap(cap) + " " + text);
    if (rc == TWRC_CHECKSTATUS) {
      Warn(why + "; the source chose a value of its own");
      return true;
    }
    if (required) throw Failure(why);
    Warn(why + "; going on with what the source has");
    return false;
  }

  void SetFrame() {
    TW_IMAGELAYOUT layout;
    std::memset(&layout, 0, sizeof layout);
    if (s_.SourceCall(DG_IMAGE, DAT_IMAGELAYOUT, MSG_GET, &layout) != TWRC_SUCCESS) {
      std::memset(&layout, 0, sizeof layout);
      layout.DocumentNumber = layout.PageNumber = layout.FrameNumber = 1;
    }
    layout.Frame.Left = ToFix32(o_.left);
    layout.Frame.Top = ToFix32(o_.top);
    layout.Frame.Right = ToFix32(o_.right);
    layout.Frame.Bottom = ToFix32(o_.bottom);
    TW_UINT16 rc = s_.SourceCall(DG_IMAGE, DAT_IMAGELAYOUT, MSG_SET, &layout);
    if (rc == TWRC_SUCCESS) return;
    std::string why = s_.Describe(true, DG_IMAGE, DAT_IMAGELAYOUT, MSG_SET, rc);
    if (rc == TWRC_CHECKSTATUS) {
      if (s_.SourceCall(DG_IMAGE, DAT_IMAGELAYOUT, MSG_GET, &layout) == TWRC_SUCCESS) {
        char frame[128];
        std::snprintf(frame, sizeof frame, "%.3f,%.3f,%.3f,%.3f", FromFix32(layout.Frame.Left),
                      FromFix32(layout.Frame.Top), FromFix32(layout.Frame.Right),
                      FromFix32(layout.Frame.Bottom));
        why += "; the source uses the frame " + std::string(frame);
      }
      Warn(why);
      return;
    }
    Warn(why + "; going on with the source's frame");
  }

  // State 6: every pending image, each ended with MSG_ENDXFER; images
  // beyond --count are given back with MSG_RESET.
  void TransferPending() {
    while (s_.state() == 6) {
      TW_PENDINGXFERS pending;
      std::memset(&pending, 0, sizeof pending);
      if (saved_ >= o_.count) {
        TW_UINT16 rc = s_.SourceCall(DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &pending);
        if (rc != TWRC_SUCCESS) s_.Fail(true, DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, rc);
        s_.set_state(5);
        return;
      }
      TW_IMAGEINFO info;
      std::memset(&info, 0, sizeof info);
      TW_UINT16 rc = s_.SourceCall(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info);
      if (rc != TWRC_SUCCESS) s_.Fail(true, DG_IMAGE, DAT_IMAGEINFO, MSG_GET, rc);
      const int k = saved_ + 1;
      Note("image %d: %ld x %ld pixels, %s, %d bits per pixel, %.0f x %.0f dpi", k,
           static_cast<long>(info.ImageWidth), static_cast<long>(info.ImageLength), PixelName(info.PixelType),
           info.BitsPerPixel, FromFix32(info.XResolution), FromFix32(info.YResolution));
      std::string path = OutputName(o_.out, k);
      switch (o_.xfer) {
        case TWSX_MEMORY: rc = MemoryTransfer(s_, info, flavor_, path, g_interrupted); break;
        case TWSX_FILE: rc = FileTransfer(s_, path, &path); break;
        default: rc = NativeTransfer(s_, path); break;
      }
      std::memset(&pending, 0, sizeof pending);
      TW_UINT16 end = s_.SourceCall(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending);
      if (end != TWRC_SUCCESS) s_.Fail(true, DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, end);
      s_.set_state(pending.Count != 0 ? 6 : 5);
      if (rc == TWRC_XFERDONE) {
        ++saved_;
        Note("image %d written to %s", k, path.c_str());
        std::printf("%s\n", path.c_str());
        std::fflush(stdout);
      } else {
        Note("image %d was cancelled at the source", k);
      }
    }
  }

  Session& s_;
  const Options& o_;
  HWND parent_;
  TW_UINT16 flavor_ = TWPF_CHOCOLATE;
  int saved_ = 0;
  bool closeRequested_ = false;
};

int Run(const Options& o) {
  Session s;
  int status = 0;
  try {
    ParentWindow window;
    g_window = window.hwnd();
    s.Load();
    s.OpenManager(window.hwnd());
    if (o.list) {
      s.ForEachSource([](const TW_IDENTITY& id) {
        std::printf("%s\n", id.ProductName);
        std::fflush(stdout);
      });
    } else {
      s.OpenSource(o.source);
      Acquisition a(s, o, window.hwnd());
      a.Negotiate();
      a.Run();
      if (a.saved() == 0) {
        Note(a.closeRequested() ? "the source was closed before it transferred an image"
                                : "no image was transferred");
        status = 1;
      } else if (a.saved() < o.count) {
        Warn("the source delivered " + std::to_string(a.saved()) + " of " + std::to_string(o.count) + " images");
      }
    }
    if (!s.Close()) status = status ? status : 1;
  } catch (const Failure& e) {
    Note("%s", e.what());
    s.Close();
    status = 1;
  } catch (const std::exception& e) {
    Note("%s", e.what());
    s.Close();
    status = 1;
  }
  g_window = nullptr;
  return status;
}

}  // namespace
}  // namespace twacquire

int main(int argc, char** argv) {
  using namespace twacquire;
  Options o;
  try {
    o = Parse(argc, argv);
  } catch (const UsageError& e) {
    std::fprintf(stderr, "twacquire: %s\n%s", e.what(), kUsage);
    return 2;
  }
  SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
  return Run(o);
}
