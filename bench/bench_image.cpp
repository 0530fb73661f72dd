// Image operations of the engine beside ImageMagick's on the same large
// image in the same run: an A4 page at 300 dpi (2480 x 3508 pixels), once in
// 24-bit colour and once in 8-bit grey. Rotation by 90 and 180 degrees and
// the mirror on both; ordered dither and colour reduction to the engine's
// palette on the colour page.
//
// Both sides are timed file to file, each run writing a file that does not
// exist yet (the one before is removed outside the timing), less the same
// tool's plain copy of the page, so that what is compared is the operation
// and not the tool's reading and writing of BMP files:
//   engine       the store's TransformToFile, memory use on, less its
//                CopyToFile of the same page; for the dither and the
//                reduction (DitherToFile, which writes an 8-bit page), less
//                DitherToFile with a method that converts nothing: the same
//                reads, buffers and writes without the pixel work. Each run
//                beside a run of the baseline, the median of the differences
//                (half a millisecond at least: below that the runs scatter
//                by more than the operation costs beyond its baseline)
//   ImageMagick  /usr/bin/convert page.bmp <operation> BMP3:out.bmp
//                (-rotate -90, -rotate 180, -flop, -ordered-dither o8x8,6,
//                +dither -remap with the engine's 236 colours), less convert
//                page.bmp BMP3:out.bmp; run by /bin/sh through Wine's
//                Unix-path support and timed there with date +%s%N. The
//                operation is given eight times in one run (once for the
//                slow remap), each run beside a run of the copy, and the
//                median of the differences is shared out among the eight:
//                its threads' time varies from run to run by more than one
//                operation costs
// Throughput is the page's pixel bytes over that time, in 10^6 bytes per
// second. One line per operation:
//   bench OPERATION engine_MBps=X imagemagick_MBps=Y ratio=Z
// with ratio = engine throughput / ImageMagick throughput. Lines beginning
// "bench_image:" give the times behind them.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "image_store.h"

namespace {

const uint32_t kWidth = 2480, kHeight = 3508;  // A4 at 300 dpi
const int kRuns = 7;

double Now() {
  static LARGE_INTEGER frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return f;
  }();
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return (double)t.QuadPart / (double)frequency.QuadPart;
}

std::string UnixPath(const std::string& windowsPath) {
  using Fn = char*(CDECL*)(LPCWSTR);
  auto fn = reinterpret_cast<Fn>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name"));
  if (!fn) return "";
  std::wstring w(windowsPath.begin(), windowsPath.end());
  char* p = fn(w.c_str());
  if (!p) return "";
  std::string s = p;
  HeapFree(GetProcessHeap(), 0, p);
  return s;
}

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::string ReadText(const std::string& path) {
  std::string s;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
    std::fclose(f);
  }
  return s;
}

bool WriteText(const std::string& path, const std::string& text) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  return std::fclose(f) == 0 && ok;
}

// A page with smooth gradients, sharp edges and some grain, so that the
// dither and the reduction meet every kind of pixel.
void WritePage(const std::string& path, bool colour) {
  CImageStore store(nullptr);
  store.OpenWrite(path.c_str());
  store.SetColorInterleave(colour ? 3 : 1, 1);
  store.SetResolution(300, 300);
  store.SetSize(kWidth, kHeight, colour ? 24 : 8);
  const uint32_t rowBytes = colour ? 3 * kWidth : kWidth;
  const uint32_t rows = 64;
  std::vector<uint8_t> block((size_t)rowBytes * rows);
  uint32_t seed = 12345;
  for (uint32_t y0 = 0; y0 < kHeight; y0 += rows) {
    const uint32_t n = std::min(rows, kHeight - y0);
    for (uint32_t r = 0; r < n; ++r) {
      const uint32_t y = y0 + r;
      uint8_t* p = &block[(size_t)r * rowBytes];
      for (uint32_t x = 0; x < kWidth; ++x) {
        seed = seed * 1103515245u + 12345u;
        const int grain = (int)((seed >> 16) & 15) - 8;
        const bool box = ((x / 310) + (y / 438)) % 3 == 0;
        int a = (int)(x * 255 / (kWidth - 1)) + grain;
        int b = (int)(y * 255 / (kHeight - 1)) + grain;
        int c = box ? 255 - a : (a + b) / 2;
        auto clamp = [](int v) { return (uint8_t)std::min(255, std::max(0, v)); };
        if (colour) {
          p[3 * x] = clamp(a);
          p[3 * x + 1] = clamp(b);
          p[3 * x + 2] = clamp(c);
        } else {
          p[x] = clamp((a + b + c) / 3);
        }
      }
    }
    store.Append(block.data(), rowBytes * n);
  }
  store.Close();
}

// The engine's palette of colour-reduced images as a 236 x 1 picture, the
// map ImageMagick reduces to.
void WritePalette(const std::string& path) {
  CImageStore store(nullptr);
  store.OpenWrite(path.c_str());
  store.SetColorInterleave(3, 1);
  store.SetResolution(72, 72);
  store.SetSize(236, 1, 24);
  std::vector<uint8_t> row;
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 6; ++j)
      for (int k = 0; k < 6; ++k) row.insert(row.end(), {(uint8_t)(51 * i), (uint8_t)(51 * j), (uint8_t)(51 * k)});
  for (int g = 0; g < 20; ++g) {
    uint8_t v = (uint8_t)(g * 255 / 19);
    row.insert(row.end(), {v, v, v});
  }
  store.Append(row.data(), (uint32_t)row.size());
  store.Close();
}

// One run of op on a store opened on the page, writing `out` afresh, in
// seconds.
double EngineRun(const std::string& page, const std::string& out,
                 const std::function<void(CImageStore&)>& op) {
  DeleteFileA(out.c_str());
  CImageStore store(nullptr);
  store.OpenRead(page.c_str());
  store.SetUseMemory(1);
  store.SetProgressMode(0);
  double t0 = Now();
  op(store);
  double t = Now() - t0;
  store.Close();
  return t;
}

struct Timing {
  double operation;  // the best run
  double net;        // the operation less the copy
};

// kRuns of op, each beside a run of the baseline: the best run of each, and
// the median of the runs' differences (robust to the machine's other work).
// Where the operation's own work is below what the runs scatter by, the net
// time is taken as that scatter's floor, half a millisecond.
Timing EngineTime(const std::string& page, const std::string& out, const std::function<void(CImageStore&)>& op,
                  const std::function<void(CImageStore&)>& base) {
  std::vector<double> diffs;
  double best = 1e30;
  for (int i = 0; i < kRuns; ++i) {
    const double b = EngineRun(page, out, base);
    const double t = EngineRun(page, out, op);
    best = std::min(best, t);
    diffs.push_back(t - b);
  }
  std::sort(diffs.begin(), diffs.end());
  return {best, std::max(diffs[diffs.size() / 2], 0.5e-3)};
}

struct Operation {
  const char* name;    // as printed
  bool colour;         // which page
  bool toGrey;         // a dither: writes an 8-bit page from a colour one
  const char* magick;  // convert's arguments between input and output
  int repeat;          // how many times convert applies it in one run
  std::function<void(CImageStore&, const std::string&)> file;
};

}  // namespace

int main() {
  char tmp[MAX_PATH];
  GetTempPathA(MAX_PATH, tmp);
  char name[64];
  std::snprintf(name, sizeof name, "zbbench%lu\\", GetCurrentProcessId());
  const std::string dir = std::string(tmp) + name;
  if (!CreateDirectoryA(dir.c_str(), nullptr)) {
    std::printf("bench_image: cannot create %s\n", dir.c_str());
    return 1;
  }
  const std::string rgb = dir + "rgb.bmp", grey = dir + "grey.bmp", palette = dir + "palette.bmp",
                    out = dir + "out.bmp";
  std::vector<std::string> files = {rgb, grey, palette, out};
  int rc = 0;
  try {
    WritePage(rgb, true);
    WritePage(grey, false);
    WritePalette(palette);

    auto turned = [](uint16_t rotation, uint16_t mirror) {
      return [=](CImageStore& s, const std::string& to) {
        s.SetRotation(rotation);
        s.SetMirror(mirror);
        s.TransformToFile(to.c_str());
      };
    };
    auto dithered = [](uint16_t method) {
      return [=](CImageStore& s, const std::string& to) { s.DitherToFile(to.c_str(), method); };
    };
    const std::vector<Operation> ops = {
        {"rotate90_rgb", true, false, "-rotate -90", 8, turned(1, 0)},
        {"rotate180_rgb", true, false, "-rotate 180", 8, turned(2, 0)},
        {"mirror_rgb", true, false, "-flop", 8, turned(0, 0x80)},
        {"dither_rgb", true, true, "-ordered-dither o8x8,6", 8, dithered(1)},
        {"reduce_rgb", true, true, "+dither -remap palette.bmp", 1, dithered(0)},
        {"rotate90_grey", false, false, "-rotate -90", 8, turned(1, 0)},
        {"rotate180_grey", false, false, "-rotate 180", 8, turned(2, 0)},
        {"mirror_grey", false, false, "-flop", 8, turned(0, 0x80)},
    };

    // ImageMagick first, while nothing else of ours runs: one script for
    // every operation, times in microseconds.
    const std::string unixDir = UnixPath(dir);
    struct Magick {
      double net, copy;
    };
    std::map<std::string, Magick> magick;
    if (!unixDir.empty() && Exists("Z:\\usr\\bin\\convert")) {
      // Each run of the operation beside a run of the plain copy: the median
      // of the differences, and the best copy.
      std::string script =
          "cd '" + unixDir + "' || exit 1\n"
          "t() { rm -f o.bmp; s=$(date +%s%N); /usr/bin/convert \"$@\" >/dev/null 2>&1 || echo fail >> im.err;"
          " e=$(date +%s%N); echo $(( (e - s) / 1000 )); }\n"
          "pair() { page=$1; shift; : > d.tmp; : > c.tmp; i=0; while [ $i -lt " + std::to_string(kRuns) + " ]; do"
          " c=$(t $page BMP3:o.bmp); o=$(t $page \"$@\" BMP3:o.bmp); echo $((o - c)) >> d.tmp; echo $c >> c.tmp;"
          " i=$((i + 1)); done;"
          " echo \"$(sort -n d.tmp | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}') $(sort -n c.tmp | head -n 1)\"; }\n"
          ": > im.txt\n";
      for (const Operation& op : ops) {
        std::string args;
        for (int i = 0; i < op.repeat; ++i) args += std::string(" ") + op.magick;
        script += std::string("echo \"") + op.name + " " + std::to_string(op.repeat) + " $(pair " +
                  (op.colour ? "rgb.bmp" : "grey.bmp") + args + ")\" >> im.txt\n";
      }
      script += "rm -f o.bmp d.tmp c.tmp\necho done > im.done\n";
      files.insert(files.end(), {dir + "im.sh", dir + "im.txt", dir + "im.done", dir + "im.err", dir + "o.bmp",
                                 dir + "d.tmp", dir + "c.tmp"});
      WriteText(dir + "im.sh", script);
      std::string cmd = "/bin/sh " + unixDir + "im.sh";
      STARTUPINFOA si = {sizeof si};
      PROCESS_INFORMATION pi = {};
      if (CreateProcessA(nullptr, &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
        // The Unix process runs detached from us: wait for its last word.
        for (int i = 0; i < 6000 && !Exists(dir + "im.done"); ++i) Sleep(100);
      }
      if (Exists(dir + "im.err")) std::printf("bench_image: convert failed: see the operations marked 0\n");
      std::string text = ReadText(dir + "im.txt");
      size_t at = 0;
      while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        // name, repetitions, net microseconds of them all, the best copy's
        char op[64];
        double repeat = 1, net = 0, copy = 0;
        if (std::sscanf(line.c_str(), "%63s %lf %lf %lf", op, &repeat, &net, &copy) == 4 && repeat > 0)
          magick[op] = {net / repeat / 1e6, copy / 1e6};
        at = end + 1;
      }
    } else {
      std::printf("bench_image: no /usr/bin/convert beside Wine\n");
    }

    // Then the engine, on the same pages.
    auto copy = [&](CImageStore& s) { s.CopyToFile(out.c_str()); };
    double copyRgb = 1e30, copyGrey = 1e30;
    for (int i = 0; i < kRuns; ++i) {
      copyRgb = std::min(copyRgb, EngineRun(rgb, out, copy));
      copyGrey = std::min(copyGrey, EngineRun(grey, out, copy));
    }
    std::printf("bench_image: %u x %u pixels; plain copies: engine %.1f / %.1f ms (colour / grey)\n", kWidth,
                kHeight, copyRgb * 1e3, copyGrey * 1e3);
    for (const Operation& op : ops) {
      const std::string& page = op.colour ? rgb : grey;
      // The dither's baseline: method 2, which the kernel leaves alone.
      auto idle = [&](CImageStore& s) { s.DitherToFile(out.c_str(), 2); };
      const Timing engine = EngineTime(page, out, [&](CImageStore& s) { op.file(s, out); }, op.toGrey ? std::function<void(CImageStore&)>(idle) : std::function<void(CImageStore&)>(copy));
      const double pixelBytes = (double)kWidth * kHeight * (op.colour ? 3 : 1);
      const bool measured = magick.count(op.name) != 0;
      const Magick m = measured ? magick[op.name] : Magick{0, 0};
      const double magickSeconds = std::max(m.net, 0.5e-3);
      const double engineMBps = pixelBytes / engine.net / 1e6;
      const double magickMBps = measured ? pixelBytes / magickSeconds / 1e6 : 0;
      std::printf("bench_image: %s: engine %.1f ms (best whole run %.1f), ImageMagick %.1f ms"
                  " (its copy %.1f)\n",
                  op.name, engine.net * 1e3, engine.operation * 1e3, magickSeconds * 1e3, m.copy * 1e3);
      std::printf("bench %s engine_MBps=%.1f imagemagick_MBps=%.1f ratio=%.2f\n", op.name, engineMBps,
                  magickMBps, magickMBps > 0 ? engineMBps / magickMBps : 0.0);
    }
  } catch (CException* e) {
    std::printf("bench_image: the engine failed\n");
    e->Delete();
    rc = 1;
  }
  for (const std::string& f : files) DeleteFileA(f.c_str());
  RemoveDirectoryA(dir.c_str());
  return rc;
}
