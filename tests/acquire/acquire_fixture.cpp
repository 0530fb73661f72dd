#include "acquire_fixture.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace acqtest {
namespace {

const char kWindowClass[] = "ZembraAcquireTestWindow";

uint32_t Read32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
uint16_t Read16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// The packed DIB at `p` (size bytes): header, colour table, rows.
Image FromDibBytes(const uint8_t* p, size_t size, size_t rowsAt) {
  Image image;
  if (size < 40 || Read32(p) != 40) {
    image.error = "no 40-byte BITMAPINFOHEADER";
    return image;
  }
  int32_t width = static_cast<int32_t>(Read32(p + 4)), height = static_cast<int32_t>(Read32(p + 8));
  image.bits = Read16(p + 14);
  if (width <= 0 || height <= 0 || Read32(p + 16) != 0) {
    image.error = "size " + std::to_string(width) + " x " + std::to_string(height) + " or compression";
    return image;
  }
  image.width = static_cast<uint32_t>(width);
  image.height = static_cast<uint32_t>(height);
  image.xPelsPerMeter = static_cast<int32_t>(Read32(p + 24));
  uint32_t colors = Read32(p + 32);
  if (colors == 0 && image.bits <= 8) colors = 1u << image.bits;
  size_t tableBytes = size_t(colors) * 4;
  if (rowsAt == 0) rowsAt = 40 + tableBytes;
  size_t rowBytes = image.RowBytes();
  if (40 + tableBytes > size || rowsAt + rowBytes * image.height > size) {
    image.error = "the DIB is shorter than its header says";
    return image;
  }
  image.table.assign(p + 40, p + 40 + tableBytes);
  image.rows.assign(p + rowsAt, p + rowsAt + rowBytes * image.height);
  image.ok = true;
  return image;
}

std::string Hex(unsigned v) {
  char b[16];
  std::snprintf(b, sizeof b, "0x%02X", v);
  return b;
}

void BuildTable(Image* image, int pixelType) {
  image->table.clear();
  if (image->bits == 24) return;
  if (pixelType == TWPT_BW) {
    image->table = {0, 0, 0, 0, 255, 255, 255, 0};
  } else if (pixelType == TWPT_GRAY) {
    for (unsigned i = 0; i < 256; ++i) image->table.insert(image->table.end(), {uint8_t(i), uint8_t(i), uint8_t(i), 0});
  } else {
    image->table.assign(1024, 0);
    uint8_t* e = image->table.data();
    for (unsigned i = 0; i < 6; ++i)
      for (unsigned j = 0; j < 6; ++j)
        for (unsigned k = 0; k < 6; ++k, e += 4) {
          e[0] = uint8_t(51 * i);
          e[1] = uint8_t(51 * j);
          e[2] = uint8_t(51 * k);
        }
    for (unsigned n = 0; n < 20; ++n, e += 4) e[0] = e[1] = e[2] = uint8_t(n * 255 / 19);
  }
}

}  // namespace

Image FromPackedDib(HGLOBAL dib) {
  Image image;
  if (!dib) {
    image.error = "no DIB";
    return image;
  }
  const uint8_t* p = static_cast<const uint8_t*>(GlobalLock(dib));
  if (!p) {
    image.error = "the DIB cannot be locked";
    return image;
  }
  image = FromDibBytes(p, GlobalSize(dib), 0);
  GlobalUnlock(dib);
  return image;
}

Image FromBmpFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  std::string bytes = s.str();
  Image image;
  if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M') {
    image.error = "no BMP file at " + path;
    return image;
  }
  const uint8_t* p = reinterpret_cast<const uint8_t*>(bytes.data());
  uint32_t offBits = Read32(p + 10);
  if (Read32(p + 2) != bytes.size()) {
    image.error = "file size field " + std::to_string(Read32(p + 2)) + ", file " + std::to_string(bytes.size());
    return image;
  }
  if (offBits < 54 || offBits > bytes.size()) {
    image.error = "bad offset of the rows";
    return image;
  }
  return FromDibBytes(p + 14, bytes.size() - 14, offBits - 14);
}

std::string ComparePixels(const Image& got, const Image& want) {
  if (!got.ok) return "no image: " + got.error;
  if (got.width != want.width || got.height != want.height || got.bits != want.bits)
    return "image " + std::to_string(got.width) + " x " + std::to_string(got.height) + " x " + std::to_string(got.bits) +
           ", wanted " + std::to_string(want.width) + " x " + std::to_string(want.height) + " x " +
           std::to_string(want.bits);
  if (got.table != want.table) {
    for (size_t i = 0; i < got.table.size() && i < want.table.size(); ++i)
      if (got.table[i] != want.table[i])
        return "colour table entry " + std::to_string(i / 4) + " byte " + std::to_string(i % 4) + ": " +
               Hex(got.table[i]) + ", wanted " + Hex(want.table[i]);
    return "colour table of " + std::to_string(got.table.size() / 4) + " entries, wanted " +
           std::to_string(want.table.size() / 4);
  }
  const uint32_t rowBytes = want.RowBytes();
  const uint32_t bits = want.width * want.bits;
  for (uint32_t y = 0; y < want.height; ++y) {
    const uint8_t* g = &got.rows[size_t(y) * rowBytes];
    const uint8_t* w = &want.rows[size_t(y) * rowBytes];
    for (uint32_t b = 0; b < (bits + 7) / 8; ++b) {
      uint8_t mask = 0xFF;
      if (b == bits / 8) mask = static_cast<uint8_t>(0xFF00 >> (bits % 8));
      if ((g[b] & mask) != (w[b] & mask))
        return "row " + std::to_string(want.height - 1 - y) + " (from the top) byte " + std::to_string(b) + ": " +
               Hex(g[b]) + ", wanted " + Hex(w[b]);
    }
  }
  return "";
}

Image BlankImage(uint32_t width, uint32_t height, int pixelType) {
  Image image;
  image.ok = true;
  image.width = width;
  image.height = height;
  image.bits = pixelType == TWPT_BW ? 1 : pixelType == TWPT_GRAY ? 8 : 24;
  image.rows.assign(size_t(image.RowBytes()) * height, 0);
  if (pixelType == TWPT_BW) {
    image.table = {0, 0, 0, 0, 255, 255, 255, 0};
  } else if (pixelType == TWPT_GRAY) {
    for (unsigned v = 0; v < 256; ++v) image.table.insert(image.table.end(), {uint8_t(v), uint8_t(v), uint8_t(v), 0});
  }
  return image;
}

Image SampledImage(uint32_t width, uint32_t height, int pixelType,
                   const std::function<Sample(uint32_t i, uint32_t j)>& at) {
  Image image = BlankImage(width, height, pixelType);
  const uint32_t rowBytes = image.RowBytes();
  for (uint32_t j = 0; j < height; ++j) {
    uint8_t* row = &image.rows[size_t(height - 1 - j) * rowBytes];
    for (uint32_t i = 0; i < width; ++i) {
      const Sample s = at(i, j);
      if (pixelType == TWPT_BW) {
        if (s.white) row[i / 8] |= uint8_t(0x80 >> (i % 8));
      } else if (pixelType == TWPT_GRAY) {
        row[i] = uint8_t(s.grey);
      } else {
        row[3 * i] = uint8_t(s.b);
        row[3 * i + 1] = uint8_t(s.g);
        row[3 * i + 2] = uint8_t(s.r);
      }
    }
  }
  return image;
}

uint32_t TransformCode(int rotation, int mirror) {
  static const uint32_t kRotation[] = {0, 1, 2, 4};
  return kRotation[rotation & 3] | (mirror ? 0x80 : 0);
}

Image Expected(uint32_t width, uint32_t height, int pixelType, uint32_t transform, bool reduced) {
  devscan::Picture p;
  p.width = width;
  p.height = height;
  p.transform = transform;
  switch (pixelType) {
    case TWPT_BW: p.bits = 1; break;
    case TWPT_GRAY: p.bits = 8; break;
    case TWPT_PALETTE:
      p.bits = reduced ? 24 : 8;
      p.index = !reduced;
      break;
    default: p.bits = 24; break;
  }
  Image image;
  image.ok = true;
  image.width = p.OutWidth();
  image.height = p.OutHeight();
  image.bits = p.bits;
  image.rows = p.DibRows();
  if (pixelType == TWPT_PALETTE && reduced) {
    // Each pixel on the fixed palette: 36 x level(first byte) + 6 x
    // level(second) + level(third), the levels of 51.
    const uint32_t from = devscan::DibRowBytes(image.width, 24), to = devscan::DibRowBytes(image.width, 8);
    std::vector<uint8_t> rows(size_t(to) * image.height, 0);
    for (uint32_t y = 0; y < image.height; ++y)
      for (uint32_t x = 0; x < image.width; ++x) {
        const uint8_t* s = &image.rows[size_t(y) * from + 3 * x];
        rows[size_t(y) * to + x] = static_cast<uint8_t>((s[0] / 51) * 36 + (s[1] / 51) * 6 + s[2] / 51);
      }
    image.rows = rows;
    image.bits = 8;
  }
  BuildTable(&image, pixelType);
  return image;
}

// ---------------------------------------------------------------------------
// The source

Source::Source() : m_folder("acquire") {
  const std::string bin = devtest::BinDir();
  m_folder.Copy(bin + "dsbanu.ds", "dsbanu.ds");
  m_folder.Copy(bin + "dscore.dll", "dscore.DLL");
  m_folder.CopyModule(kDevice);
  m_temp = m_folder.Path("tmp\\");
  CreateDirectoryA(m_temp.c_str(), nullptr);
  m_folder.WriteFile("dscore.INI", "[Error Logging]\r\nLogFileName=" + m_folder.Path("zembrads.log") +
                                       "\r\nLOGMODE=1\r\nDebug=On\r\n");
  Final("TempPath", m_temp);
  // A flatbed of 8.5 x 11.67 inches at 100 and 200 dpi with every depth,
  // scanning the scripted picture.
  Device("BedSize", "10200,14000");
  Device("Resolution", "100,100");
  Device("StdRes", "100,100 200,200");
  Device("BWDepth", "2");
  Device("GrayDepth", "0x100");
  Device("ColorDepth", "0x01000000");
  Device("InterleaveCaps", "1");
  Device("Image", "1");
  Device("TraceSettings", "1");
  Final("FINALXResolution", "100");
  Final("FINALYResolution", "100");

  m_app.Id = 0;
  m_app.Version.MajorNum = 1;
  m_app.ProtocolMajor = 1;
  m_app.ProtocolMinor = 5;
  m_app.SupportedGroups = DG_CONTROL | DG_IMAGE;
  lstrcpynA(m_app.Manufacturer, "Zembra Tests", sizeof m_app.Manufacturer);
  lstrcpynA(m_app.ProductFamily, "Acquisition", sizeof m_app.ProductFamily);
  lstrcpynA(m_app.ProductName, "Acquisition Tests", sizeof m_app.ProductName);
}

Source::~Source() {
  Close();
  if (m_dsm) FreeLibrary(m_dsm);
  if (m_window) DestroyWindow(m_window);
  UnregisterClassA(kWindowClass, GetModuleHandleA(nullptr));
  SetEnvironmentVariableA("ZB_TWAIN_DIR", nullptr);
  // The temporary directory goes with the folder.
  for (const std::string& name : TempFiles()) DeleteFileA((m_temp + name).c_str());
  RemoveDirectoryA(m_temp.c_str());
}

void Source::Device(const std::string& key, const std::string& value) { m_folder.Script(kDevice, key, value); }

void Source::Final(const std::string& key, const std::string& value) {
  m_folder.WriteProfile("dscore.DLL", m_folder.Path(kDevice), key, value);
}

void Source::Frame(int left, int top, int width, int height) {
  Final("FINALXOrigin", std::to_string(left * 12));
  Final("FINALYOrigin", std::to_string(top * 12));
  Final("FINALImageWidth", std::to_string(width * 12));
  Final("FINALImageHeight", std::to_string(height * 12));
}

std::vector<std::string> Source::TempFiles() const {
  std::vector<std::string> names;
  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileA((m_temp + "*").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(data.cFileName);
  } while (FindNextFileA(find, &data));
  FindClose(find);
  return names;
}

bool Source::Open() {
  SetEnvironmentVariableA("ZB_TWAIN_DIR", m_folder.dir().c_str());
  if (!m_dsm) {
    m_dsm = LoadLibraryA((devtest::BinDir() + "twain_32.dll").c_str());
    if (!m_dsm) return false;
    m_entry = reinterpret_cast<DSMENTRYPROC>(GetProcAddress(m_dsm, "DSM_Entry"));
    if (!m_entry) return false;
  }
  if (!m_window) {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = kWindowClass;
    RegisterClassA(&wc);
    m_window = CreateWindowExA(0, kWindowClass, "acquire", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                               wc.hInstance, nullptr);
  }
  if (!m_dsmOpen) {
    HWND parent = m_window;
    if (m_entry(&m_app, nullptr, DG_CONTROL, DAT_PARENT, MSG_OPENDSM, &parent) != TWRC_SUCCESS) return false;
    m_dsmOpen = true;
  }
  std::memset(&m_source, 0, sizeof m_source);
  lstrcpynA(m_source.ProductName, kProduct, sizeof m_source.ProductName);
  if (m_entry(&m_app, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &m_source) != TWRC_SUCCESS) return false;
  m_sourceOpen = true;
  return true;
}

void Source::Close() {
  if (m_sourceOpen) {
    TW_PENDINGXFERS pending = {};
    // Whatever state the source is in, back to 4 and closed.
    Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending);
    Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &pending);
    Disable();
    m_entry(&m_app, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &m_source);
    m_sourceOpen = false;
  }
  if (m_dsmOpen) {
    HWND parent = m_window;
    m_entry(&m_app, nullptr, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, &parent);
    m_dsmOpen = false;
  }
}

TW_UINT16 Source::Call(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) {
  return m_entry ? m_entry(&m_app, &m_source, dg, dat, msg, data) : TWRC_FAILURE;
}

TW_UINT16 Source::ConditionCode() {
  TW_STATUS status = {};
  Call(DG_CONTROL, DAT_STATUS, MSG_GET, &status);
  return status.ConditionCode;
}

bool Source::Enable() {
  TW_USERINTERFACE ui = {};
  ui.ShowUI = 0;
  ui.hParent = m_window;
  if (Call(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui) != TWRC_SUCCESS) return false;
  MSG msg = {};
  msg.hwnd = m_window;
  msg.message = WM_NULL;
  TW_EVENT event = {&msg, MSG_NULL};
  TW_UINT16 rc = Call(DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event);
  return rc == TWRC_DSEVENT && event.TWMessage == MSG_XFERREADY;
}

TW_UINT16 Source::Disable() {
  TW_USERINTERFACE ui = {};
  ui.hParent = m_window;
  return Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui);
}

TW_IMAGEINFO Source::Info() {
  TW_IMAGEINFO info = {};
  Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info);
  return info;
}

TW_UINT16 Source::EndXfer(TW_UINT16* count) {
  TW_PENDINGXFERS pending = {};
  TW_UINT16 rc = Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending);
  if (count) *count = pending.Count;
  return rc;
}

TW_UINT16 Source::Native(Image* image) {
  TW_UINT32 handle = 0;
  TW_UINT16 rc = Call(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &handle);
  HGLOBAL dib = reinterpret_cast<HGLOBAL>(static_cast<uintptr_t>(handle));
  if (image) *image = FromPackedDib(rc == TWRC_XFERDONE ? dib : nullptr);
  if (dib) GlobalFree(dib);
  return rc;
}

TW_UINT16 Source::File(Image* image, const std::string& name) {
  TW_SETUPFILEXFER setup = {};
  std::string path = m_folder.Path(name);
  lstrcpynA(setup.FileName, path.c_str(), sizeof setup.FileName);
  setup.Format = TWFF_BMP;
  Call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &setup);
  TW_UINT16 rc = Call(DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, nullptr);
  if (image) *image = rc == TWRC_XFERDONE ? FromBmpFile(path) : Image();
  return rc;
}

TW_UINT16 Source::Memory(Image* image, TW_UINT32 buffer, std::vector<Strip>* strips, bool asHandle) {
  TW_IMAGEINFO info = Info();
  TW_SETUPMEMXFER setup = {};
  Call(DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, &setup);
  if (buffer == 0) buffer = setup.Preferred;
  std::vector<uint8_t> memory(buffer);
  Image out;
  out.width = static_cast<uint32_t>(info.ImageWidth);
  out.height = static_cast<uint32_t>(info.ImageLength);
  out.bits = static_cast<uint32_t>(info.BitsPerPixel);
  out.xPelsPerMeter = info.XResolution.Whole * 3937 / 100;
  out.rows.assign(size_t(out.RowBytes()) * out.height, 0);
  BuildTable(&out, info.PixelType);
  if (info.PixelType == TWPT_PALETTE) {
    TW_PALETTE8 palette = {};
    Call(DG_IMAGE, DAT_PALETTE8, MSG_GET, &palette);
    out.table.assign(1024, 0);
    for (unsigned k = 0; k < palette.NumColors && k < 256; ++k) {
      out.table[4 * k] = palette.Colors[k].Channel3;
      out.table[4 * k + 1] = palette.Colors[k].Channel2;
      out.table[4 * k + 2] = palette.Colors[k].Channel1;
    }
  }
  TW_UINT16 rc = TWRC_FAILURE;
  std::string error;
  HGLOBAL block = asHandle ? GlobalAlloc(GMEM_MOVEABLE, buffer) : nullptr;
  for (int n = 0; n < 100000; ++n) {
    Strip strip;
    strip.xfer.Memory.Flags = TWMF_APPOWNS | (asHandle ? TWMF_HANDLE : TWMF_POINTER);
    strip.xfer.Memory.Length = buffer;
    strip.xfer.Memory.TheMem = asHandle ? static_cast<TW_MEMREF>(block) : memory.data();
    rc = strip.rc = Call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &strip.xfer);
    if (strips) strips->push_back(strip);
    if (asHandle) {
      if (strip.xfer.Memory.TheMem != block || GlobalFlags(block) & GMEM_LOCKCOUNT) {
        error = "the handle came back changed or still locked";
        break;
      }
      std::memcpy(memory.data(), GlobalLock(block), buffer);
      GlobalUnlock(block);
    }
    if (rc != TWRC_SUCCESS && rc != TWRC_XFERDONE) break;
    const TW_IMAGEMEMXFER& x = strip.xfer;
    if (x.YOffset + x.Rows > out.height || x.BytesPerRow * x.Rows > buffer) {
      error = "a strip outside the image";
      break;
    }
    for (TW_UINT32 r = 0; r < x.Rows; ++r) {
      const uint8_t* src = memory.data() + size_t(r) * x.BytesPerRow;
      uint8_t* dst = &out.rows[size_t(out.height - 1 - (x.YOffset + r)) * out.RowBytes()];
      uint32_t bytes = (out.width * out.bits + 7) / 8;
      std::memcpy(dst, src, bytes);
      if (out.bits == 24)
        for (uint32_t c = 0; c < out.width; ++c) std::swap(dst[3 * c], dst[3 * c + 2]);
    }
    if (rc == TWRC_XFERDONE) break;
  }
  if (block) GlobalFree(block);
  out.ok = rc == TWRC_XFERDONE && error.empty();
  out.error = error.empty() ? "the memory transfer answered " + std::to_string(rc) : error;
  if (image) *image = out;
  return rc;
}

}  // namespace acqtest
