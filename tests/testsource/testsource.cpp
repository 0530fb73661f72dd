// The tests' own TWAIN data source: a fixed gradient (testsource.h) by
// native, memory and file transfer, without any dialog. It keeps one
// session per application Id and speaks to its application through the
// Source Manager, which it loads by name for the moment of each message.
#include <windows.h>

#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "afx/catchall.h"
#include "testsource.h"
#include "twain.h"
#include "twain_fix32.h"

namespace {

using namespace testsource;

constexpr int kLargestSide = 4000;

struct Session {
  TW_IDENTITY app;
  TW_IDENTITY self;
  int state = 4;
  TW_UINT16 cc = TWCC_SUCCESS;
  TW_UINT16 mech = TWSX_NATIVE;
  TW_UINT16 pixel = TWPT_RGB;
  TW_FIX32 xres, yres;
  TW_FRAME frame;
  TW_INT16 xferCount = -1;
  int pending = 0;
  bool showUI = false;
  bool memoryActive = false;
  uint32_t rowsDone = 0;
  std::string fileName = "TWAIN.BMP";
};

struct Geometry {
  int x0, y0, width, height;
};

std::mutex g_lock;
std::map<TW_UINT32, Session> g_sessions;
TW_UINT16 g_noSessionCc = TWCC_SUCCESS;

using twfix::FromFix32;
using twfix::ToFix32;

TW_FRAME DefaultFrame() {
  TW_FRAME f;
  f.Left = ToFix32(0);
  f.Top = ToFix32(0);
  f.Right = ToFix32(kDefaultRight);
  f.Bottom = ToFix32(kDefaultBottom);
  return f;
}

Geometry GeometryOf(const TW_FRAME& f, TW_FIX32 xres, TW_FIX32 yres) {
  const double l = FromFix32(f.Left), t = FromFix32(f.Top), r = FromFix32(f.Right), b = FromFix32(f.Bottom);
  const double x = FromFix32(xres), y = FromFix32(yres);
  return {static_cast<int>(std::lround(l * x)), static_cast<int>(std::lround(t * y)),
          static_cast<int>(std::lround((r - l) * x)), static_cast<int>(std::lround((b - t) * y))};
}

bool Usable(const TW_FRAME& f, TW_FIX32 xres, TW_FIX32 yres) {
  if (FromFix32(f.Left) < 0 || FromFix32(f.Top) < 0) return false;
  Geometry g = GeometryOf(f, xres, yres);
  return g.width >= 1 && g.height >= 1 && g.width <= kLargestSide && g.height <= kLargestSide;
}

int BitsOf(TW_UINT16 pixel) { return pixel == TWPT_BW ? 1 : pixel == TWPT_RGB ? 24 : 8; }
uint32_t TwainRowBytes(const Session& s, const Geometry& g) {
  return (static_cast<uint32_t>(g.width) * BitsOf(s.pixel) + 7) / 8;
}
uint32_t DibStride(const Session& s, const Geometry& g) {
  return (static_cast<uint32_t>(g.width) * BitsOf(s.pixel) + 31) / 32 * 4;
}

// Image row y as TWAIN sends it: red, green, blue; black-and-white most
// significant bit first with 1 for white (0 is black, the chocolate flavor).
// With dib set, the DIB's order instead: blue, green, red.
void FillRow(const Session& s, const Geometry& g, int y, uint8_t* out, bool dib) {
  const int by = g.y0 + y;
  for (int x = 0; x < g.width; ++x) {
    const int bx = g.x0 + x;
    switch (s.pixel) {
      case TWPT_BW:
        if (BedWhite(bx, by)) out[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
        break;
      case TWPT_RGB: {
        Rgb c = BedRgb(bx, by);
        out[x * 3 + 0] = dib ? c.b : c.r;
        out[x * 3 + 1] = c.g;
        out[x * 3 + 2] = dib ? c.r : c.b;
        break;
      }
      default:
        out[x] = BedGray(bx, by);
        break;
    }
  }
}

std::vector<RGBQUAD> DibPalette(const Session& s) {
  std::vector<RGBQUAD> pal;
  auto add = [&](Rgb c) { pal.push_back(RGBQUAD{c.b, c.g, c.r, 0}); };
  if (s.pixel == TWPT_BW) {
    add({0, 0, 0});
    add({255, 255, 255});
  } else if (s.pixel == TWPT_GRAY) {
    for (int i = 0; i < 256; ++i) add({uint8_t(i), uint8_t(i), uint8_t(i)});
  } else if (s.pixel == TWPT_PALETTE) {
    for (int i = 0; i < 256; ++i) add(PaletteColor(i));
  }
  return pal;
}

// A packed DIB: header, colour table, rows bottom-up.
std::vector<uint8_t> BuildDib(const Session& s) {
  const Geometry g = GeometryOf(s.frame, s.xres, s.yres);
  const std::vector<RGBQUAD> pal = DibPalette(s);
  const uint32_t stride = DibStride(s, g);
  BITMAPINFOHEADER ih;
  std::memset(&ih, 0, sizeof ih);
  ih.biSize = sizeof ih;
  ih.biWidth = g.width;
  ih.biHeight = g.height;
  ih.biPlanes = 1;
  ih.biBitCount = static_cast<WORD>(BitsOf(s.pixel));
  ih.biCompression = BI_RGB;
  ih.biSizeImage = stride * g.height;
  ih.biXPelsPerMeter = static_cast<LONG>(std::lround(FromFix32(s.xres) / 0.0254));
  ih.biYPelsPerMeter = static_cast<LONG>(std::lround(FromFix32(s.yres) / 0.0254));
  ih.biClrUsed = static_cast<DWORD>(pal.size());
  std::vector<uint8_t> dib(sizeof ih + pal.size() * sizeof(RGBQUAD) + ih.biSizeImage, 0);
  std::memcpy(dib.data(), &ih, sizeof ih);
  if (!pal.empty()) std::memcpy(dib.data() + sizeof ih, pal.data(), pal.size() * sizeof(RGBQUAD));
  uint8_t* bits = dib.data() + sizeof ih + pal.size() * sizeof(RGBQUAD);
  for (int y = 0; y < g.height; ++y) FillRow(s, g, y, bits + size_t(g.height - 1 - y) * stride, true);
  return dib;
}

std::string ProductName() {
  HMODULE self = nullptr;
  GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCSTR>(&ProductName), &self);
  char path[MAX_PATH] = {};
  GetModuleFileNameA(self, path, MAX_PATH - 1);
  std::string base = path;
  size_t slash = base.find_last_of("\\/");
  if (slash != std::string::npos) base = base.substr(slash + 1);
  size_t dot = base.rfind('.');
  if (dot != std::string::npos) base = base.substr(0, dot);
  return (kProductPrefix + base).substr(0, sizeof(TW_STR32) - 1);
}

void FillIdentity(TW_IDENTITY* id, TW_UINT32 idValue) {
  std::memset(id, 0, sizeof *id);
  id->Id = idValue;
  id->Version.MajorNum = 1;
  id->Version.MinorNum = 0;
  id->Version.Language = TWLG_ENGLISH;
  id->Version.Country = TWCY_USA;
  std::strcpy(id->Version.Info, "1.0 test fixture");
  id->ProtocolMajor = TWON_PROTOCOLMAJOR;
  id->ProtocolMinor = TWON_PROTOCOLMINOR;
  id->SupportedGroups = DG_CONTROL | DG_IMAGE;
  std::strcpy(id->Manufacturer, "Zembra");
  std::strcpy(id->ProductFamily, "Zembra test sources");
  std::string name = ProductName();
  std::memcpy(id->ProductName, name.c_str(), name.size() + 1);
}

bool EnvironmentSet(const char* name) { return GetEnvironmentVariableA(name, nullptr, 0) > 0; }

// A message to the application through the Source Manager, loaded by name
// for the moment of the call.
TW_UINT16 Notify(TW_IDENTITY self, TW_IDENTITY app, TW_UINT16 msg) {
  HMODULE dsm = LoadLibraryA("twain_32.dll");
  if (!dsm) return TWRC_FAILURE;
  TW_UINT16 rc = TWRC_FAILURE;
  auto entry = reinterpret_cast<DSMENTRYPROC>(GetProcAddress(dsm, "DSM_Entry"));
  if (entry) rc = entry(&self, &app, DG_CONTROL, DAT_NULL, msg, nullptr);
  FreeLibrary(dsm);
  return rc;
}

// A message the current call leaves to send once the lock is released.
struct Outgoing {
  bool send = false;
  TW_UINT16 msg = MSG_NULL;
  TW_IDENTITY self, app;
};

TW_UINT16 Fail(Session& s, TW_UINT16 cc) {
  s.cc = cc;
  return TWRC_FAILURE;
}
TW_UINT16 Done(Session& s, TW_UINT16 rc = TWRC_SUCCESS) {
  s.cc = TWCC_SUCCESS;
  return rc;
}
bool InStates(const Session& s, int lo, int hi) { return s.state >= lo && s.state <= hi; }

void Send(Outgoing* out, const Session& s, TW_UINT16 msg) {
  out->send = true;
  out->msg = msg;
  out->self = s.self;
  out->app = s.app;
}

// ---- capabilities ------------------------------------------------------------

TW_UINT16 CapType(TW_UINT16 cap) {
  switch (cap) {
    case ICAP_XFERMECH: case ICAP_PIXELTYPE: case ICAP_BITDEPTH: case ICAP_UNITS:
    case ICAP_PIXELFLAVOR: case ICAP_COMPRESSION:
      return TWTY_UINT16;
    case ICAP_XRESOLUTION: case ICAP_YRESOLUTION:
      return TWTY_FIX32;
    case CAP_XFERCOUNT:
      return TWTY_INT16;
  }
  return 0;
}

TW_UINT32 FixItem(TW_FIX32 f) {
  TW_UINT32 v;
  std::memcpy(&v, &f, sizeof v);
  return v;
}

TW_UINT32 CapValue(const Session& s, TW_UINT16 cap) {
  switch (cap) {
    case ICAP_XFERMECH: return s.mech;
    case ICAP_PIXELTYPE: return s.pixel;
    case ICAP_BITDEPTH: return static_cast<TW_UINT32>(BitsOf(s.pixel));
    case ICAP_UNITS: return TWUN_INCHES;
    case ICAP_PIXELFLAVOR: return TWPF_CHOCOLATE;
    case ICAP_COMPRESSION: return TWCP_NONE;
    case ICAP_XRESOLUTION: return FixItem(s.xres);
    case ICAP_YRESOLUTION: return FixItem(s.yres);
    case CAP_XFERCOUNT: return static_cast<TW_UINT16>(s.xferCount);
  }
  return 0;
}

void ResetCap(Session& s, TW_UINT16 cap) {
  switch (cap) {
    case ICAP_XFERMECH: s.mech = TWSX_NATIVE; break;
    case ICAP_PIXELTYPE: s.pixel = TWPT_RGB; break;
    case ICAP_XRESOLUTION: s.xres = ToFix32(kDefaultDpi); break;
    case ICAP_YRESOLUTION: s.yres = ToFix32(kDefaultDpi); break;
    case CAP_XFERCOUNT: s.xferCount = -1; break;
  }
}

bool SetCap(Session& s, TW_UINT16 cap, TW_UINT32 item) {
  const TW_UINT16 v16 = static_cast<TW_UINT16>(item);
  switch (cap) {
    case ICAP_XFERMECH:
      if (v16 != TWSX_NATIVE && v16 != TWSX_FILE && v16 != TWSX_MEMORY) return false;
      s.mech = v16;
      return true;
    case ICAP_PIXELTYPE:
      if (v16 != TWPT_BW && v16 != TWPT_GRAY && v16 != TWPT_RGB && v16 != TWPT_PALETTE) return false;
      s.pixel = v16;
      return true;
    case ICAP_BITDEPTH: return v16 == BitsOf(s.pixel);
    case ICAP_UNITS: return v16 == TWUN_INCHES;
    case ICAP_PIXELFLAVOR: return v16 == TWPF_CHOCOLATE;
    case ICAP_COMPRESSION: return v16 == TWCP_NONE;
    case ICAP_XRESOLUTION:
    case ICAP_YRESOLUTION: {
      TW_FIX32 f;
      std::memcpy(&f, &item, sizeof f);
      if (FromFix32(f) < 10 || FromFix32(f) > 1200) return false;
      TW_FIX32 x = cap == ICAP_XRESOLUTION ? f : s.xres, y = cap == ICAP_YRESOLUTION ? f : s.yres;
      if (!Usable(s.frame, x, y)) return false;
      s.xres = x;
      s.yres = y;
      return true;
    }
    case CAP_XFERCOUNT: {
      const TW_INT16 n = static_cast<TW_INT16>(v16);
      if (n == 0 || n < -1) return false;
      s.xferCount = n;
      return true;
    }
  }
  return false;
}

TW_UINT16 Capability(Session& s, TW_UINT16 msg, TW_CAPABILITY* cap) {
  if (!cap) return Fail(s, TWCC_BADVALUE);
  const TW_UINT16 type = CapType(cap->Cap);
  if (!type) return Fail(s, TWCC_BADCAP);
  switch (msg) {
    case MSG_GET:
    case MSG_GETCURRENT:
    case MSG_GETDEFAULT:
    case MSG_RESET: {
      if (msg == MSG_RESET ? s.state != 4 : !InStates(s, 4, 7)) return Fail(s, TWCC_SEQERROR);
      Session defaults = s;
      ResetCap(defaults, cap->Cap);
      if (msg == MSG_RESET) ResetCap(s, cap->Cap);
      HGLOBAL h = GlobalAlloc(GHND, sizeof(TW_ONEVALUE));
      if (!h) return Fail(s, TWCC_LOWMEMORY);
      auto* one = static_cast<TW_ONEVALUE*>(GlobalLock(h));
      one->ItemType = type;
      one->Item = CapValue(msg == MSG_GETDEFAULT ? defaults : s, cap->Cap);
      GlobalUnlock(h);
      cap->ConType = TWON_ONEVALUE;
      cap->hContainer = h;
      return Done(s);
    }
    case MSG_SET: {
      if (s.state != 4) return Fail(s, TWCC_SEQERROR);
      if (cap->ConType != TWON_ONEVALUE || !cap->hContainer ||
          GlobalSize(cap->hContainer) < sizeof(TW_ONEVALUE))
        return Fail(s, TWCC_BADVALUE);
      auto* one = static_cast<TW_ONEVALUE*>(GlobalLock(cap->hContainer));
      if (!one) return Fail(s, TWCC_BADVALUE);
      const TW_UINT32 item = one->Item;
      GlobalUnlock(cap->hContainer);
      return SetCap(s, cap->Cap, item) ? Done(s) : Fail(s, TWCC_BADVALUE);
    }
  }
  return Fail(s, TWCC_BADPROTOCOL);
}

// ---- DG_CONTROL ----------------------------------------------------------------

TW_UINT16 PendingXfers(Session& s, TW_UINT16 msg, TW_PENDINGXFERS* p, Outgoing* out) {
  if (!p) return Fail(s, TWCC_BADVALUE);
  switch (msg) {
    case MSG_GET:
      if (!InStates(s, 4, 7)) return Fail(s, TWCC_SEQERROR);
      p->Count = static_cast<TW_UINT16>(s.state >= 6 ? s.pending : 0);
      return Done(s);
    case MSG_ENDXFER:
      if (!InStates(s, 6, 7)) return Fail(s, TWCC_SEQERROR);
      if (s.pending > 0) --s.pending;
      s.memoryActive = false;
      s.rowsDone = 0;
      s.state = s.pending ? 6 : 5;
      p->Count = static_cast<TW_UINT16>(s.pending);
      // With its "dialog" up, the source asks to be closed once the last
      // image is taken, as a user closing the dialog would.
      if (!s.pending && s.showUI) Send(out, s, MSG_CLOSEDSREQ);
      return Done(s);
    case MSG_RESET:
      if (s.state != 6) return Fail(s, TWCC_SEQERROR);
      s.pending = 0;
      s.state = 5;
      p->Count = 0;
      return Done(s);
  }
  return Fail(s, TWCC_BADPROTOCOL);
}

TW_UINT16 UserInterface(Session& s, TW_UINT16 msg, TW_USERINTERFACE* ui, Outgoing* out) {
  if (!ui) return Fail(s, TWCC_BADVALUE);
  if (msg == MSG_ENABLEDS) {
    if (s.state != 4) return Fail(s, TWCC_SEQERROR);
    s.state = 5;
    s.showUI = ui->ShowUI != 0;
    ui->ModalUI = 0;
    s.pending = s.xferCount > 0 ? s.xferCount : 1;
    s.memoryActive = false;
    s.rowsDone = 0;
    Send(out, s, s.showUI && EnvironmentSet(kUiCancelVariable) ? MSG_CLOSEDSREQ : MSG_XFERREADY);
    return Done(s);
  }
  if (msg == MSG_DISABLEDS) {
    if (!InStates(s, 5, 7)) return Fail(s, TWCC_SEQERROR);
    s.state = 4;
    s.pending = 0;
    return Done(s);
  }
  return Fail(s, TWCC_BADPROTOCOL);
}

TW_UINT16 Control(Session& s, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data, Outgoing* out) {
  switch (dat) {
    case DAT_CAPABILITY:
      return Capability(s, msg, static_cast<TW_CAPABILITY*>(data));
    case DAT_EVENT:
      if (msg != MSG_PROCESSEVENT || !data) return Fail(s, msg != MSG_PROCESSEVENT ? TWCC_BADPROTOCOL : TWCC_BADVALUE);
      if (!InStates(s, 5, 7)) return Fail(s, TWCC_SEQERROR);
      return Done(s, TWRC_NOTDSEVENT);  // no dialog, so no message of ours
    case DAT_PENDINGXFERS:
      return PendingXfers(s, msg, static_cast<TW_PENDINGXFERS*>(data), out);
    case DAT_USERINTERFACE:
      return UserInterface(s, msg, static_cast<TW_USERINTERFACE*>(data), out);
    case DAT_STATUS: {
      if (msg != MSG_GET) return Fail(s, TWCC_BADPROTOCOL);
      auto* st = static_cast<TW_STATUS*>(data);
      if (!st) return Fail(s, TWCC_BADVALUE);
      st->ConditionCode = s.cc;
      st->Reserved = 0;
      return TWRC_SUCCESS;
    }
    case DAT_SETUPMEMXFER: {
      if (msg != MSG_GET) return Fail(s, TWCC_BADPROTOCOL);
      if (!data) return Fail(s, TWCC_BADVALUE);
      if (!InStates(s, 4, 7)) return Fail(s, TWCC_SEQERROR);
      const uint32_t row = TwainRowBytes(s, GeometryOf(s.frame, s.xres, s.yres));
      auto* m = static_cast<TW_SETUPMEMXFER*>(data);
      m->MinBufSize = row;
      m->MaxBufSize = TWON_DONTCARE32;
      m->Preferred = row * 5;  // a few strips per image, the last one short
      return Done(s);
    }
    case DAT_SETUPFILEXFER: {
      auto* f = static_cast<TW_SETUPFILEXFER*>(data);
      if (!f) return Fail(s, TWCC_BADVALUE);
      switch (msg) {
        case MSG_SET:
          if (!InStates(s, 4, 6)) return Fail(s, TWCC_SEQERROR);
          if (f->Format != TWFF_BMP) return Fail(s, TWCC_BADVALUE);
          s.fileName.assign(f->FileName, strnlen(f->FileName, sizeof f->FileName));
          return Done(s);
        case MSG_RESET:
          if (s.state != 4) return Fail(s, TWCC_SEQERROR);
          s.fileName = "TWAIN.BMP";
          [[fallthrough]];
        case MSG_GET:
        case MSG_GETDEFAULT: {
          if (!InStates(s, 4, 7)) return Fail(s, TWCC_SEQERROR);
          std::string name = msg == MSG_GETDEFAULT ? std::string("TWAIN.BMP") : s.fileName;
          std::memset(f->FileName, 0, sizeof f->FileName);
          std::memcpy(f->FileName, name.c_str(), std::min(name.size(), sizeof f->FileName - 1));
          f->Format = TWFF_BMP;
          return Done(s);
        }
      }
      return Fail(s, TWCC_BADPROTOCOL);
    }
    case DAT_XFERGROUP:
      if (msg != MSG_GET || !data) return Fail(s, TWCC_BADPROTOCOL);
      if (!InStates(s, 4, 7)) return Fail(s, TWCC_SEQERROR);
      *static_cast<TW_UINT32*>(data) = DG_IMAGE;
      return Done(s);
    case kDatNotify:
      if (!InStates(s, 4, 7)) return Fail(s, TWCC_SEQERROR);
      Send(out, s, msg);
      return Done(s);
  }
  return Fail(s, TWCC_BADPROTOCOL);
}

// ---- DG_IMAGE --------------------------------------------------------------------

TW_UINT16 MemoryStrip(Session& s, TW_IMAGEMEMXFER* mx) {
  if (!mx) return Fail(s, TWCC_BADVALUE);
  if (!InStates(s, 6, 7) || (s.state == 7 && !s.memoryActive) || s.mech != TWSX_MEMORY)
    return Fail(s, TWCC_SEQERROR);
  const Geometry g = GeometryOf(s.frame, s.xres, s.yres);
  const uint32_t row = TwainRowBytes(s, g);
  if (!mx->Memory.TheMem || mx->Memory.Length < row) return Fail(s, TWCC_BADVALUE);
  const bool handle = (mx->Memory.Flags & TWMF_HANDLE) != 0;
  auto* buf = static_cast<uint8_t*>(handle ? GlobalLock(mx->Memory.TheMem) : mx->Memory.TheMem);
  if (!buf) return Fail(s, TWCC_BADVALUE);
  s.state = 7;
  s.memoryActive = true;
  const uint32_t rows = std::min<uint32_t>(mx->Memory.Length / row, g.height - s.rowsDone);
  std::memset(buf, 0, size_t(rows) * row);
  for (uint32_t i = 0; i < rows; ++i) FillRow(s, g, static_cast<int>(s.rowsDone + i), buf + size_t(i) * row, false);
  if (handle) GlobalUnlock(mx->Memory.TheMem);
  mx->Compression = TWCP_NONE;
  mx->BytesPerRow = row;
  mx->Columns = static_cast<TW_UINT32>(g.width);
  mx->Rows = rows;
  mx->XOffset = 0;
  mx->YOffset = s.rowsDone;
  mx->BytesWritten = rows * row;
  s.rowsDone += rows;
  if (s.rowsDone < static_cast<uint32_t>(g.height)) return Done(s);
  s.memoryActive = false;
  return Done(s, TWRC_XFERDONE);
}

TW_UINT16 Image(Session& s, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) {
  switch (dat) {
    case DAT_IMAGEINFO: {
      if (msg != MSG_GET) return Fail(s, TWCC_BADPROTOCOL);
      auto* info = static_cast<TW_IMAGEINFO*>(data);
      if (!info) return Fail(s, TWCC_BADVALUE);
      if (!InStates(s, 6, 7)) return Fail(s, TWCC_SEQERROR);
      const Geometry g = GeometryOf(s.frame, s.xres, s.yres);
      std::memset(info, 0, sizeof *info);
      info->XResolution = s.xres;
      info->YResolution = s.yres;
      info->ImageWidth = g.width;
      info->ImageLength = g.height;
      info->SamplesPerPixel = s.pixel == TWPT_RGB ? 3 : 1;
      for (int i = 0; i < info->SamplesPerPixel; ++i) info->BitsPerSample[i] = s.pixel == TWPT_BW ? 1 : 8;
      info->BitsPerPixel = static_cast<TW_INT16>(BitsOf(s.pixel));
      info->Planar = 0;
      info->PixelType = static_cast<TW_INT16>(s.pixel);
      info->Compression = TWCP_NONE;
      return Done(s);
    }
    case DAT_IMAGELAYOUT: {
      auto* lay = static_cast<TW_IMAGELAYOUT*>(data);
      if (!lay) return Fail(s, TWCC_BADVALUE);
      switch (msg) {
        case MSG_GET:
        case MSG_GETDEFAULT:
          if (!InStates(s, 4, 6)) return Fail(s, TWCC_SEQERROR);
          lay->Frame = msg == MSG_GET ? s.frame : DefaultFrame();
          lay->DocumentNumber = lay->PageNumber = lay->FrameNumber = 1;
          return Done(s);
        case MSG_SET:
          if (s.state != 4) return Fail(s, TWCC_SEQERROR);
          if (!Usable(lay->Frame, s.xres, s.yres)) return Fail(s, TWCC_BADVALUE);
          s.frame = lay->Frame;
          return Done(s);
        case MSG_RESET:
          if (s.state != 4) return Fail(s, TWCC_SEQERROR);
          s.frame = DefaultFrame();
          lay->Frame = s.frame;
          return Done(s);
      }
      return Fail(s, TWCC_BADPROTOCOL);
    }
    case DAT_PALETTE8: {
      if (msg != MSG_GET && msg != MSG_GETDEFAULT) return Fail(s, TWCC_BADPROTOCOL);
      auto* pal = static_cast<TW_PALETTE8*>(data);
      if (!pal) return Fail(s, TWCC_BADVALUE);
      if (!InStates(s, 4, 7)) return Fail(s, TWCC_SEQERROR);
      if (s.pixel != TWPT_PALETTE && s.pixel != TWPT_GRAY) return Fail(s, TWCC_BADVALUE);
      pal->NumColors = 256;
      pal->PaletteType = s.pixel == TWPT_GRAY ? TWPA_GRAY : TWPA_RGB;
      for (int i = 0; i < 256; ++i) {
        Rgb c = s.pixel == TWPT_GRAY ? Rgb{uint8_t(i), uint8_t(i), uint8_t(i)} : PaletteColor(i);
        pal->Colors[i] = TW_ELEMENT8{static_cast<TW_UINT8>(i), c.r, c.g, c.b};
      }
      return Done(s);
    }
    case DAT_IMAGEMEMXFER:
      if (msg != MSG_GET) return Fail(s, TWCC_BADPROTOCOL);
      return MemoryStrip(s, static_cast<TW_IMAGEMEMXFER*>(data));
    case DAT_IMAGENATIVEXFER: {
      if (msg != MSG_GET) return Fail(s, TWCC_BADPROTOCOL);
      if (!data) return Fail(s, TWCC_BADVALUE);
      if (s.state != 6 || s.mech != TWSX_NATIVE) return Fail(s, TWCC_SEQERROR);
      std::vector<uint8_t> dib = BuildDib(s);
      HGLOBAL h = GlobalAlloc(GHND, dib.size());
      if (!h) return Fail(s, TWCC_LOWMEMORY);
      std::memcpy(GlobalLock(h), dib.data(), dib.size());
      GlobalUnlock(h);
      *static_cast<TW_UINT32*>(data) = static_cast<TW_UINT32>(reinterpret_cast<uintptr_t>(h));
      s.state = 7;
      return Done(s, TWRC_XFERDONE);
    }
    case DAT_IMAGEFILEXFER: {
      if (msg != MSG_GET) return Fail(s, TWCC_BADPROTOCOL);
      if (s.state != 6 || s.mech != TWSX_FILE) return Fail(s, TWCC_SEQERROR);
      std::vector<uint8_t> dib = BuildDib(s);
      BITMAPFILEHEADER fh;
      std::memset(&fh, 0, sizeof fh);
      const auto* ih = reinterpret_cast<const BITMAPINFOHEADER*>(dib.data());
      fh.bfType = 0x4D42;
      fh.bfSize = static_cast<DWORD>(sizeof fh + dib.size());
      fh.bfOffBits = static_cast<DWORD>(sizeof fh + dib.size() - ih->biSizeImage);
      HANDLE f = CreateFileA(s.fileName.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
      if (f == INVALID_HANDLE_VALUE) return Fail(s, TWCC_OPERATIONERROR);
      DWORD a = 0, b = 0;
      const bool ok = WriteFile(f, &fh, sizeof fh, &a, nullptr) &&
                      WriteFile(f, dib.data(), static_cast<DWORD>(dib.size()), &b, nullptr) &&
                      a == sizeof fh && b == dib.size();
      CloseHandle(f);
      if (!ok) {
        DeleteFileA(s.fileName.c_str());
        return Fail(s, TWCC_OPERATIONERROR);
      }
      s.state = 7;
      return Done(s, TWRC_XFERDONE);
    }
  }
  return Fail(s, TWCC_BADPROTOCOL);
}

TW_UINT16 Entry(pTW_IDENTITY origin, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) {
  if (!origin) return TWRC_FAILURE;
  Outgoing out;
  TW_UINT16 rc;
  {
    std::lock_guard<std::mutex> g(g_lock);
    auto it = g_sessions.find(origin->Id);
    Session* s = it == g_sessions.end() ? nullptr : &it->second;
    if (dg == DG_CONTROL && dat == DAT_IDENTITY) {
      auto* id = static_cast<pTW_IDENTITY>(data);
      if (!id) return TWRC_FAILURE;
      switch (msg) {
        case MSG_GET:
          FillIdentity(id, s ? s->self.Id : 0);
          return TWRC_SUCCESS;
        case MSG_OPENDS: {
          if (s) return Fail(*s, TWCC_SEQERROR);
          if (EnvironmentSet(kOpenFailsVariable)) {
            g_noSessionCc = TWCC_MAXCONNECTIONS;
            return TWRC_FAILURE;
          }
          Session n;
          n.app = *origin;
          FillIdentity(&n.self, id->Id);
          n.xres = n.yres = ToFix32(kDefaultDpi);
          n.frame = DefaultFrame();
          g_sessions[origin->Id] = n;
          g_noSessionCc = TWCC_SUCCESS;
          return TWRC_SUCCESS;
        }
        case MSG_CLOSEDS:
          if (!s) {
            g_noSessionCc = TWCC_SEQERROR;
            return TWRC_FAILURE;
          }
          if (s->state != 4) return Fail(*s, TWCC_SEQERROR);
          g_sessions.erase(it);
          return TWRC_SUCCESS;
      }
      if (s) return Fail(*s, TWCC_BADPROTOCOL);
      g_noSessionCc = TWCC_BADPROTOCOL;
      return TWRC_FAILURE;
    }
    if (!s) {
      if (dg == DG_CONTROL && dat == DAT_STATUS && msg == MSG_GET && data) {
        static_cast<TW_STATUS*>(data)->ConditionCode = g_noSessionCc;
        return TWRC_SUCCESS;
      }
      g_noSessionCc = TWCC_SEQERROR;
      return TWRC_FAILURE;
    }
    if (dg == DG_CONTROL)
      rc = Control(*s, dat, msg, data, &out);
    else if (dg == DG_IMAGE)
      rc = Image(*s, dat, msg, data);
    else
      rc = Fail(*s, TWCC_BADPROTOCOL);
  }
  if (!out.send) return rc;
  // Outside the lock: the Source Manager may be called from any thread.
  TW_UINT16 answer = Notify(out.self, out.app, out.msg);
  if (dat == kDatNotify) return answer;
  if (out.msg == MSG_XFERREADY && answer != TWRC_FAILURE) {
    std::lock_guard<std::mutex> g(g_lock);
    auto it = g_sessions.find(origin->Id);
    if (it != g_sessions.end() && it->second.state == 5) it->second.state = 6;
  }
  return rc;
}

}  // namespace

extern "C" TW_UINT16 WINAPI DS_Entry(pTW_IDENTITY pOrigin, TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG,
                                     TW_MEMREF pData) {
  return afx::CatchAll<TW_UINT16>(TWRC_FAILURE, [&] { return Entry(pOrigin, DG, DAT, MSG, pData); });
}
