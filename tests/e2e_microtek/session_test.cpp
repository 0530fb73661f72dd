// Long sessions with the Microtek source, driven in this process through our
// Source Manager as an application drives it: many scans in one session,
// and what the source reports about each image against what it delivers.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "chain.h"
#include "expected.h"
#include "twain.h"
#include "zbtest/module_seams.h"

namespace e2e {
namespace {

TW_FIX32 Fix(double v) {
  const long x = static_cast<long>(v * 65536.0 + (v < 0 ? -0.5 : 0.5));
  TW_FIX32 f;
  f.Whole = static_cast<TW_INT16>(x >> 16);
  f.Frac = static_cast<TW_UINT16>(x & 0xFFFF);
  return f;
}

double Unfix(TW_FIX32 f) { return f.Whole + f.Frac / 65536.0; }

// A capability set through a one-value container.
TW_UINT16 SetOne(acqtest::Source& s, TW_UINT16 cap, TW_UINT16 type, TW_UINT32 value) {
  TW_CAPABILITY c = {cap, TWON_ONEVALUE, GlobalAlloc(GHND, sizeof(TW_ONEVALUE))};
  auto* one = static_cast<pTW_ONEVALUE>(GlobalLock(c.hContainer));
  one->ItemType = type;
  one->Item = value;
  GlobalUnlock(c.hContainer);
  TW_UINT16 rc = s.Call(DG_CONTROL, DAT_CAPABILITY, MSG_SET, &c);
  GlobalFree(c.hContainer);
  return rc;
}

TW_UINT32 FixBits(double v) {
  TW_FIX32 f = Fix(v);
  TW_UINT32 bits;
  std::memcpy(&bits, &f, sizeof bits);
  return bits;
}

// The chain of the end-to-end tests, opened in this process. The folder's
// ZQJASP16.DLL is loaded first, so the device module's load by name finds
// that one (and the folder's bus) rather than the one beside this program.
class Session {
 public:
  explicit Session(const Model& model, const std::string& device = "") {
    chain.Scanner(model, device);
    scsi_ = LoadLibraryA(chain.s.folder().Path("ZQJASP16.DLL").c_str());
  }
  ~Session() {
    chain.s.Close();
    if (scsi_) FreeLibrary(scsi_);
  }
  acqtest::Source& s() { return chain.s; }

  // Inches, the pixel type, the resolution and the frame, as twacquire sets them.
  void Settle(int pixel, unsigned res, double left, double top, double right, double bottom) {
    ASSERT_EQ(TWRC_SUCCESS, SetOne(s(), ICAP_UNITS, TWTY_UINT16, TWUN_INCHES));
    ASSERT_EQ(TWRC_SUCCESS, SetOne(s(), ICAP_PIXELTYPE, TWTY_UINT16, static_cast<TW_UINT32>(pixel)));
    ASSERT_EQ(TWRC_SUCCESS, SetOne(s(), ICAP_XRESOLUTION, TWTY_FIX32, FixBits(res)));
    ASSERT_EQ(TWRC_SUCCESS, SetOne(s(), ICAP_YRESOLUTION, TWTY_FIX32, FixBits(res)));
    TW_IMAGELAYOUT layout = {};
    layout.Frame = {Fix(left), Fix(top), Fix(right), Fix(bottom)};
    ASSERT_EQ(TWRC_SUCCESS, s().Call(DG_IMAGE, DAT_IMAGELAYOUT, MSG_SET, &layout));
  }

  Chain chain;
  zbtest::ModuleSeams seams_{chain.s.folder().Path("boxes.txt")};

 private:
  HMODULE scsi_ = nullptr;
};

// The image cut to its first `width` pixels of every row.
acqtest::Image Narrowed(const acqtest::Image& image, uint32_t width) {
  acqtest::Image out = image;
  out.width = width;
  out.rows.assign(size_t(out.RowBytes()) * out.height, 0);
  const uint32_t keep = (width * image.bits + 7) / 8;
  for (uint32_t y = 0; y < image.height; ++y) {
    std::memcpy(&out.rows[size_t(y) * out.RowBytes()], &image.rows[size_t(y) * image.RowBytes()], keep);
    // Bits of the last byte beyond the width are padding.
    if (uint32_t extra = (keep * 8) - width * image.bits)
      out.rows[size_t(y) * out.RowBytes() + keep - 1] &= static_cast<uint8_t>(0xFF << extra);
  }
  return out;
}

struct LongCase {
  const char* name;
  int pixel;
  unsigned res;
};

// Resolutions and frames whose pixel grid the device and the engine round:
// the frame's width is no whole number of the line's 4-byte or 32-pixel
// groups.
const LongCase kLong[] = {
    {"bw_72", TWPT_BW, 72},
    {"grey_150", TWPT_GRAY, 150},
    {"colour_78", TWPT_RGB, 78},
};

class LongSession : public ::testing::TestWithParam<LongCase> {};

TEST_P(LongSession, EveryScanDeliversTheSameImageAndTheFrameReadsBackAsSet) {
  const LongCase& c = GetParam();
  Session session(kIII);
  ASSERT_TRUE(session.s().Open()) << session.s().Log();
  const double left = 0.5, top = 1.5, right = 1.5, bottom = 2.25;
  session.Settle(c.pixel, c.res, left, top, right, bottom);
  // The first image is the bed's; the engine may widen a line to whole
  // 4-byte (black and white: 32-pixel) groups, so it is compared with the
  // bed over the frame's own width. Every later image is the first again.
  acqtest::Image first;
  for (int scan = 1; scan <= 12; ++scan) {
    SCOPED_TRACE("scan " + std::to_string(scan));
    ASSERT_TRUE(session.s().Enable()) << session.s().Log();
    const TW_IMAGEINFO info = session.s().Info();
    acqtest::Image got;
    ASSERT_EQ(TWRC_XFERDONE, session.s().Native(&got));
    if (scan == 1) {
      first = got;
      const Frame frame = LayoutFrame(left, top, right, bottom);
      acqtest::Image want = MicrotekImage(kIII, c.res, frame, c.pixel);
      ASSERT_GE(got.width, want.width);
      ASSERT_LT(got.width, want.width + (c.pixel == TWPT_BW ? 32 : 4));
      EXPECT_EQ("", acqtest::ComparePixels(Narrowed(got, want.width), want));
    }
    ASSERT_EQ("", acqtest::ComparePixels(got, first));
    // What the source said of the image is what came.
    EXPECT_EQ(static_cast<TW_INT32>(got.width), info.ImageWidth);
    EXPECT_EQ(static_cast<TW_INT32>(got.height), info.ImageLength);
    EXPECT_EQ(static_cast<TW_INT16>(c.res), info.XResolution.Whole);
    TW_UINT16 count = 99;
    EXPECT_EQ(TWRC_SUCCESS, session.s().EndXfer(&count));
    EXPECT_EQ(0, count);
    EXPECT_EQ(TWRC_SUCCESS, session.s().Disable());
    TW_IMAGELAYOUT layout = {};
    ASSERT_EQ(TWRC_SUCCESS, session.s().Call(DG_IMAGE, DAT_IMAGELAYOUT, MSG_GET, &layout));
    EXPECT_NEAR(left, Unfix(layout.Frame.Left), 1.0 / 1200);
    EXPECT_NEAR(top, Unfix(layout.Frame.Top), 1.0 / 1200);
    EXPECT_NEAR(right, Unfix(layout.Frame.Right), 1.0 / 1200);
    EXPECT_NEAR(bottom, Unfix(layout.Frame.Bottom), 1.0 / 1200);
  }
  EXPECT_EQ("", session.chain.Boxes());
}

INSTANTIATE_TEST_SUITE_P(Microtek, LongSession, ::testing::ValuesIn(kLong),
                         [](const ::testing::TestParamInfo<LongCase>& i) { return std::string(i.param.name); });

// The values of a TW_FIX32 capability as MSG_GET answers them.
std::vector<double> Offered(acqtest::Source& s, TW_UINT16 cap) {
  std::vector<double> values;
  TW_CAPABILITY c = {cap, TWON_DONTCARE16, nullptr};
  if (s.Call(DG_CONTROL, DAT_CAPABILITY, MSG_GET, &c) != TWRC_SUCCESS || !c.hContainer) return values;
  const void* p = GlobalLock(c.hContainer);
  if (c.ConType == TWON_ENUMERATION) {
    auto* e = static_cast<const TW_ENUMERATION*>(p);
    auto* items = reinterpret_cast<const TW_FIX32*>(e->ItemList);
    for (TW_UINT32 i = 0; i < e->NumItems; ++i) values.push_back(Unfix(items[i]));
  } else if (c.ConType == TWON_ARRAY) {
    auto* a = static_cast<const TW_ARRAY*>(p);
    auto* items = reinterpret_cast<const TW_FIX32*>(a->ItemList);
    for (TW_UINT32 i = 0; i < a->NumItems; ++i) values.push_back(Unfix(items[i]));
  } else if (c.ConType == TWON_RANGE) {
    auto* r = static_cast<const TW_RANGE*>(p);
    TW_FIX32 lo, hi, step;
    std::memcpy(&lo, &r->MinValue, 4);
    std::memcpy(&hi, &r->MaxValue, 4);
    std::memcpy(&step, &r->StepSize, 4);
    for (double v = Unfix(lo); v <= Unfix(hi) && Unfix(step) > 0; v += Unfix(step)) values.push_back(v);
  } else if (c.ConType == TWON_ONEVALUE) {
    TW_FIX32 f;
    std::memcpy(&f, &static_cast<const TW_ONEVALUE*>(p)->Item, 4);
    values.push_back(Unfix(f));
  }
  GlobalUnlock(c.hContainer);
  GlobalFree(c.hContainer);
  return values;
}

// The scanner takes its resolution as a whole percent of its optical
// resolution (above that, of its largest): only those resolutions are
// offered, so the image is scanned at the resolution the source reports.
TEST(Resolution, EveryOfferedResolutionIsOneTheScannerScansAt) {
  for (const Model* model : {&kIII, &kII}) {
    SCOPED_TRACE(model->name);
    Session session(*model);
    ASSERT_TRUE(session.s().Open()) << session.s().Log();
    const std::vector<double> offered = Offered(session.s(), ICAP_XRESOLUTION);
    ASSERT_FALSE(offered.empty());
    for (double r : offered) {
      const unsigned res = static_cast<unsigned>(r + 0.5);
      const unsigned base = res <= model->optical ? model->optical : model->largest;
      EXPECT_EQ(0u, res * 100 % base) << res << " dpi";
    }
    // A resolution between two of them is answered with one of them, and
    // the image says what it was scanned at.
    session.Settle(TWPT_GRAY, 150, 0.5, 1.5, 1.5, 2.25);
    SetOne(session.s(), ICAP_XRESOLUTION, TWTY_FIX32, FixBits(99));
    SetOne(session.s(), ICAP_YRESOLUTION, TWTY_FIX32, FixBits(99));
    ASSERT_TRUE(session.s().Enable()) << session.s().Log();
    const TW_IMAGEINFO info = session.s().Info();
    const unsigned res = static_cast<unsigned>(info.XResolution.Whole);
    EXPECT_EQ(0u, res * 100 % model->optical) << res;
    acqtest::Image got;
    ASSERT_EQ(TWRC_XFERDONE, session.s().Native(&got));
    EXPECT_EQ("", acqtest::ComparePixels(Narrowed(got, got.width & ~3u),
                                         Narrowed(MicrotekImage(*model, res, LayoutFrame(0.5, 1.5, 1.5, 2.25), TWPT_GRAY),
                                                  got.width & ~3u)));
  }
}

TW_UINT16 Pending(acqtest::Source& s) {
  TW_PENDINGXFERS pending = {};
  pending.Count = 0x7777;
  EXPECT_EQ(TWRC_SUCCESS, s.Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_GET, &pending));
  return pending.Count;
}

// While an image waits (state 6) or is under way (state 7) the flatbed
// counts it; after MSG_ENDXFER nothing is pending.
TEST(PendingXfers, AnImageWaitingOrUnderWayIsCounted) {
  Session session(kIII);
  ASSERT_TRUE(session.s().Open()) << session.s().Log();
  session.Settle(TWPT_GRAY, 150, 0.5, 1.5, 1.5, 2.25);
  ASSERT_TRUE(session.s().Enable()) << session.s().Log();
  EXPECT_EQ(1, Pending(session.s()));
  acqtest::Image got;
  ASSERT_EQ(TWRC_XFERDONE, session.s().Native(&got));
  EXPECT_EQ(1, Pending(session.s()));
  TW_UINT16 count = 99;
  EXPECT_EQ(TWRC_SUCCESS, session.s().EndXfer(&count));
  EXPECT_EQ(0, count);
  EXPECT_EQ(0, Pending(session.s()));
}

// MSG_DISABLEDS in the middle of a memory transfer ends that image; the next
// transfer of any kind delivers the whole next image.
TEST(Disable, InTheMiddleOfAMemoryTransferLeavesTheNextTransferWhole) {
  for (int pixel : {TWPT_GRAY, TWPT_RGB})
  for (const char* next : {"native", "memory", "file"}) {
    SCOPED_TRACE(std::string(next) + (pixel == TWPT_RGB ? " after colour" : " after grey"));
    Session session(kIII);
    ASSERT_TRUE(session.s().Open()) << session.s().Log();
    session.Settle(pixel, 150, 0.5, 1.5, 2.5, 3.5);
    ASSERT_TRUE(session.s().Enable()) << session.s().Log();
    std::vector<uint8_t> buffer(4096);
    TW_IMAGEMEMXFER strip = {};
    strip.Memory.Flags = TWMF_APPOWNS | TWMF_POINTER;
    strip.Memory.Length = static_cast<TW_UINT32>(buffer.size());
    strip.Memory.TheMem = buffer.data();
    ASSERT_EQ(TWRC_SUCCESS, session.s().Call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &strip));
    EXPECT_EQ(TWRC_SUCCESS, session.s().Disable());
    ASSERT_TRUE(session.s().Enable()) << session.s().Log();
    acqtest::Image got;
    const std::string n = next;
    const TW_UINT16 rc = n == "native" ? session.s().Native(&got) : n == "memory" ? session.s().Memory(&got)
                                                                                   : session.s().File(&got);
    EXPECT_EQ(TWRC_XFERDONE, rc) << session.s().Log();
    const acqtest::Image want = MicrotekImage(kIII, 150, LayoutFrame(0.5, 1.5, 2.5, 3.5), pixel);
    EXPECT_EQ("", acqtest::ComparePixels(Narrowed(got, want.width), want)) << got.error;
  }
}

ULONGLONG ProcessorMs() {
  FILETIME created, ended, kernel, user;
  if (!GetProcessTimes(GetCurrentProcess(), &created, &ended, &kernel, &user)) return 0;
  return ((ULONGLONG(kernel.dwHighDateTime) << 32 | kernel.dwLowDateTime) +
          (ULONGLONG(user.dwHighDateTime) << 32 | user.dwLowDateTime)) /
         10000;
}

// On the real clock a scanner that answers busy for a while is waited for
// asleep: the application's process uses a fraction of a processor.
TEST(Waiting, ForTheScannerGivesTheProcessorBack) {
  Session session(kIII, "BusyPolls=12\r\n");
  SetEnvironmentVariableA("ZB_VIRTUAL_CLOCK", nullptr);
  ASSERT_TRUE(session.s().Open()) << session.s().Log();
  session.Settle(TWPT_GRAY, 150, 0.5, 1.5, 1.5, 2.25);
  const ULONGLONG cpu = ProcessorMs();
  const DWORD started = GetTickCount();
  ASSERT_TRUE(session.s().Enable()) << session.s().Log();
  acqtest::Image got;
  ASSERT_EQ(TWRC_XFERDONE, session.s().Native(&got));
  const DWORD wall = GetTickCount() - started;
  const ULONGLONG used = ProcessorMs() - cpu;
  // Twelve busy polls of 250 ms: three seconds of waiting at least.
  EXPECT_GE(wall, 2500u);
  EXPECT_LT(used, wall / 2) << "processor " << used << " ms of " << wall << " ms";
}

// A bed whose length is no whole number of inches (document-size code 2,
// 11.69 inches) scans to its last line.
TEST(Bed, OfNoWholeInchesScansToItsBottom) {
  Session session(kIII, "Inquiry60=2\r\n");
  ASSERT_TRUE(session.s().Open()) << session.s().Log();
  const double left = 0.5, top = 11.0, right = 1.5, bottom = 11.6;
  session.Settle(TWPT_GRAY, 150, left, top, right, bottom);
  ASSERT_TRUE(session.s().Enable()) << session.s().Log();
  acqtest::Image got;
  ASSERT_EQ(TWRC_XFERDONE, session.s().Native(&got));
  const acqtest::Image want = MicrotekImage(kIII, 150, LayoutFrame(left, top, right, bottom), TWPT_GRAY);
  EXPECT_EQ(want.height, got.height);
  EXPECT_EQ("", acqtest::ComparePixels(Narrowed(got, want.width), want));
}

}  // namespace
}  // namespace e2e
