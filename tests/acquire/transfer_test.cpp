// How the transfers start, read and end the scan: the settings the device
// gets, the device's own changes, reads in pieces and in chunks, the memory
// strips, failures, a user's cancel, and the temporary files.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "acquire_fixture.h"

namespace {

using acqtest::Expected;
using acqtest::Image;
using acqtest::Source;
using acqtest::Strip;
using devtest::Count;

std::vector<std::string> Lines(const std::vector<std::string>& trace, const std::string& prefix) {
  std::vector<std::string> out;
  for (const std::string& line : trace)
    if (line.compare(0, prefix.size(), prefix) == 0) out.push_back(line);
  return out;
}

// The device calls from the start of the (last) scan on, without the reads.
std::vector<std::string> ScanCalls(const std::vector<std::string>& trace) {
  std::vector<std::string> out;
  for (const std::string& line : trace) {
    if (line == "StartScan") out.clear();
    if (line.rfind("Read ", 0) != 0) out.push_back(line);
  }
  return out;
}

TW_FIX32 Inches(double v) {
  long n = static_cast<long>(v * 65536.0 + 0.5);
  TW_FIX32 f;
  f.Whole = static_cast<TW_INT16>(n >> 16);
  f.Frac = static_cast<TW_UINT16>(n & 0xFFFF);
  return f;
}

// The free-memory figure the engine sees, for as long as the object lives.
struct FreeMemory {
  explicit FreeMemory(const char* bytes) { SetEnvironmentVariableA("ZB_FREE_MEMORY", bytes); }
  ~FreeMemory() { SetEnvironmentVariableA("ZB_FREE_MEMORY", nullptr); }
};

class Transfer : public ::testing::Test {
 protected:
  void Rgb(int width, int height) {
    s.Frame(2, 3, width, height);
    s.Final("FINALPixelType", std::to_string(TWPT_RGB));
  }
  // A scan started: ready in state 6.
  void Start() {
    ASSERT_TRUE(s.Open()) << s.Log();
    ASSERT_TRUE(s.Enable()) << s.Log();
  }
  Image Want(int pixelType = TWPT_RGB) {
    TW_IMAGEINFO info = s.Info();
    return Expected(static_cast<uint32_t>(info.ImageWidth), static_cast<uint32_t>(info.ImageLength), pixelType, 0,
                    false);
  }
  void EndAndClose() {
    TW_UINT16 count = 99;
    EXPECT_EQ(TWRC_SUCCESS, s.EndXfer(&count));
    EXPECT_EQ(0, count);
    s.Close();
  }
  Source s;
};

// ---------------------------------------------------------------------------
// The start of a scan

TEST_F(Transfer, TheDeviceHasEverySettingWhenItStartsAndStopsAfterTheLastRead) {
  s.Frame(10, 20, 30, 40);
  s.Final("FINALPixelType", std::to_string(TWPT_GRAY));
  s.Final("FINALXResolution", "200");
  s.Final("FINALYResolution", "200");
  Start();
  Image image;
  EXPECT_EQ(TWRC_XFERDONE, s.Native(&image));
  EndAndClose();
  // 200 dpi: the frame of 30 x 40 pixels at 100 dpi is 60 x 80 pixels
  // (60 already fills whole 4-byte units of grey).
  std::vector<std::string> calls = ScanCalls(s.Trace());
  std::vector<std::string> want = {"StartScan",
                                   "settings window 20,40,80,120 res 200,200 mode 1 bits 256 transform 0 adf 0 progress 1",
                                   "GetColorInterleave", "StopScan", "destroy", "unload"};
  EXPECT_EQ(want, calls);
  EXPECT_EQ(60u, image.width);
  EXPECT_EQ(80u, image.height);
}

struct Alignment {
  int pixelType;
  int asked;
  int width;
};

TEST_F(Transfer, TheWidthFillsWholeFourByteUnitsOfTheDepth) {
  // Colour 10 stays 10 (the rule rounds 33 bytes down to 32), 16 stays 16;
  // grey 13 becomes 16; black and white 100 becomes 96 and 104 becomes 128.
  const Alignment cases[] = {{TWPT_RGB, 10, 10}, {TWPT_RGB, 16, 16}, {TWPT_RGB, 11, 12},
                             {TWPT_GRAY, 13, 16}, {TWPT_BW, 100, 96}, {TWPT_BW, 104, 128}};
  for (const Alignment& a : cases) {
    Source t;
    t.Frame(0, 0, a.asked, 20);
    t.Final("FINALPixelType", std::to_string(a.pixelType));
    ASSERT_TRUE(t.Open());
    ASSERT_TRUE(t.Enable()) << t.Log();
    TW_IMAGEINFO info = t.Info();
    EXPECT_EQ(a.width, info.ImageWidth) << "pixel type " << a.pixelType << ", width " << a.asked;
    EXPECT_EQ(20, info.ImageLength);
    Image image;
    EXPECT_EQ(TWRC_XFERDONE, t.Native(&image));
    EXPECT_EQ("", acqtest::ComparePixels(image, Expected(a.width, 20, a.pixelType, 0, false)));
  }
}

TEST_F(Transfer, AQuarterTurnAlignsTheHeightToo) {
  s.Frame(0, 0, 16, 13);
  s.Final("FINALPixelType", std::to_string(TWPT_GRAY));
  s.Final("FINALRotation", "1");
  Start();
  TW_IMAGEINFO info = s.Info();
  EXPECT_EQ(16, info.ImageWidth);  // the scanned height of 13, aligned and turned
  EXPECT_EQ(16, info.ImageLength);
}

TEST_F(Transfer, ADeviceThatSettlesOnAnotherWindowAndResolutionIsTakenAtItsWord) {
  s.Device("StartWindow", "4,6,104,46");
  s.Device("StartResolution", "200,200");
  Rgb(60, 60);
  Start();
  TW_IMAGEINFO info = s.Info();
  EXPECT_EQ(200, info.XResolution.Whole);
  EXPECT_EQ(100, info.ImageWidth);
  EXPECT_EQ(40, info.ImageLength);
  Image image;
  EXPECT_EQ(TWRC_XFERDONE, s.Native(&image));
  EXPECT_EQ("", acqtest::ComparePixels(image, Expected(100, 40, TWPT_RGB, 0, false)));
  EXPECT_EQ(200 * 3937 / 100, image.xPelsPerMeter);
  EndAndClose();
}

TEST_F(Transfer, ABlackAndWhiteWindowOfNoWholeBytesKeepsItsLastPixels) {
  // The device settles on 100 pixels: 12.5 bytes a line.
  s.Device("StartWindow", "0,0,100,30");
  s.Device("LineBytes", "13");
  s.Frame(0, 0, 120, 30);
  s.Final("FINALPixelType", std::to_string(TWPT_BW));
  ASSERT_TRUE(s.Open());
  for (int xfer = 0; xfer < 3; ++xfer) {
    ASSERT_TRUE(s.Enable()) << s.Log();
    Image want = Want(TWPT_BW), image;
    EXPECT_EQ(100u, want.width);
    TW_UINT16 rc = xfer == 0 ? s.Native(&image) : xfer == 1 ? s.Memory(&image, 1024) : s.File(&image);
    EXPECT_EQ(TWRC_XFERDONE, rc) << xfer;
    EXPECT_EQ("", acqtest::ComparePixels(image, want)) << xfer;
    s.EndXfer();
    s.Disable();
  }
}

// ---------------------------------------------------------------------------
// Reads

TEST_F(Transfer, ADeviceThatDeliversInPiecesStillDeliversTheWholeImage) {
  s.Device("ReadChunk", "1000");
  s.Device("LineBytes", "39");
  s.Device("Interleave", "1");
  Rgb(13, 50);
  ASSERT_TRUE(s.Open());
  for (int xfer = 0; xfer < 3; ++xfer) {
    ASSERT_TRUE(s.Enable()) << s.Log();
    Image want = Want(), image;
    TW_UINT16 rc = xfer == 0 ? s.Native(&image) : xfer == 1 ? s.Memory(&image, 2000) : s.File(&image);
    EXPECT_EQ(TWRC_XFERDONE, rc) << xfer << "\n" << s.Log();
    EXPECT_EQ("", acqtest::ComparePixels(image, want)) << xfer;
    s.EndXfer();
    s.Disable();
  }
  s.Close();
  EXPECT_TRUE(s.TempFiles().empty());
}

TEST_F(Transfer, TheStoreReadsWholeLinesInChunksThatMemoryAllows) {
  // 39 x 300 bytes of colour lines: with room for less than the image the
  // store reads whole lines at a time.
  FreeMemory free("5000");
  s.Device("Interleave", "2");
  Rgb(13, 300);
  Start();
  Image want = Want(), image;
  EXPECT_EQ(TWRC_XFERDONE, s.File(&image)) << s.Log();
  EXPECT_EQ("", acqtest::ComparePixels(image, want));
  // 5000 bytes of memory: 128 lines of 39 bytes per read, the rest in the last.
  std::vector<std::string> reads = Lines(s.Trace(), "Read ");
  ASSERT_EQ(3u, reads.size());
  EXPECT_EQ("Read 4992 -> 4992", reads[0]);
  EXPECT_EQ("Read 4992 -> 4992", reads[1]);
  EXPECT_EQ("Read 1716 -> 1716", reads[2]);
  EndAndClose();
}

TEST_F(Transfer, MemoryAndNativeTransfersOfColourLinesReadAsTheStoreWouldAndWriteNoFile) {
  // The same image and memory as above, read by the device in pieces of 77
  // colour lines; strips of 30 rows cut across the 128-row reads.
  FreeMemory free("5000");
  s.Device("Interleave", "2");
  s.Device("ReadChunk", "1001");
  Rgb(13, 300);
  Start();
  Image want = Want(), image;
  std::vector<Strip> strips;
  EXPECT_EQ(TWRC_XFERDONE, s.Memory(&image, 30 * 40, &strips)) << s.Log();
  EXPECT_EQ("", acqtest::ComparePixels(image, want));
  ASSERT_EQ(10u, strips.size());
  for (const Strip& strip : strips) {
    EXPECT_EQ(40u, strip.xfer.BytesPerRow);
    EXPECT_EQ(30u, strip.xfer.Rows);
  }
  // Each read asks for what is left of its 128 lines.
  const std::vector<std::string> reads = Lines(s.Trace(), "Read ");
  const std::vector<std::string> wantReads = {
      "Read 4992 -> 1001", "Read 3991 -> 1001", "Read 2990 -> 1001", "Read 1989 -> 1001", "Read 988 -> 988",
      "Read 4992 -> 1001", "Read 3991 -> 1001", "Read 2990 -> 1001", "Read 1989 -> 1001", "Read 988 -> 988",
      "Read 1716 -> 1001", "Read 715 -> 715"};
  EXPECT_EQ(wantReads, reads);
  EXPECT_EQ(1, Count(s.Trace(), "StopScan"));
  EXPECT_TRUE(s.TempFiles().empty());
  // The native transfer of the same lines: the same reads, the same pixels.
  TW_UINT16 count = 99;
  EXPECT_EQ(TWRC_SUCCESS, s.EndXfer(&count));
  EXPECT_EQ(TWRC_SUCCESS, s.Disable());
  ASSERT_TRUE(s.Enable()) << s.Log();
  Image native;
  EXPECT_EQ(TWRC_XFERDONE, s.Native(&native)) << s.Log();
  EXPECT_EQ("", acqtest::ComparePixels(native, want));
  std::vector<std::string> all = Lines(s.Trace(), "Read ");
  ASSERT_EQ(2 * wantReads.size(), all.size());
  EXPECT_EQ(wantReads, std::vector<std::string>(all.begin() + wantReads.size(), all.end()));
  EXPECT_EQ(2, Count(s.Trace(), "StopScan"));
  EXPECT_TRUE(s.TempFiles().empty());
  EndAndClose();
}

TEST_F(Transfer, PlanesAreReadOnePlaneAtATimeWhenAThirdOfTheImageFits) {
  FreeMemory free("10000");
  s.Device("Interleave", "4");
  Rgb(16, 500);  // 3 planes of 8000 bytes
  Start();
  Image want = Want(), image;
  EXPECT_EQ(TWRC_XFERDONE, s.File(&image)) << s.Log();
  EXPECT_EQ("", acqtest::ComparePixels(image, want));
  // The read of a plane is rounded down to whole pixel lines of 48 bytes.
  std::vector<std::string> reads = Lines(s.Trace(), "Read ");
  ASSERT_FALSE(reads.empty());
  EXPECT_EQ("Read 7968 -> 7968", reads[0]);
  EndAndClose();
}

TEST_F(Transfer, ANativeTransferReadsTheWholeImageInOneRequest) {
  Rgb(16, 40);
  Start();
  Image image;
  EXPECT_EQ(TWRC_XFERDONE, s.Native(&image));
  EXPECT_EQ(std::vector<std::string>({"Read 1920 -> 1920"}), Lines(s.Trace(), "Read "));
  EndAndClose();
}

// ---------------------------------------------------------------------------
// Memory strips

TEST_F(Transfer, MemoryStripsCountRowsAndTheLastOneIsDone) {
  s.Frame(0, 0, 16, 100);
  s.Final("FINALPixelType", std::to_string(TWPT_RGB));
  Start();
  std::vector<Strip> strips;
  Image want = Want(), image;
  // 30 rows of 48 bytes a strip.
  EXPECT_EQ(TWRC_XFERDONE, s.Memory(&image, 30 * 48, &strips));
  ASSERT_EQ(4u, strips.size());
  for (size_t i = 0; i < 4; ++i) {
    const TW_IMAGEMEMXFER& x = strips[i].xfer;
    EXPECT_EQ(i < 3 ? TWRC_SUCCESS : TWRC_XFERDONE, strips[i].rc);
    EXPECT_EQ(30 * i, x.YOffset);
    EXPECT_EQ(i < 3 ? 30u : 10u, x.Rows);
    EXPECT_EQ(48u, x.BytesPerRow);
    EXPECT_EQ(16u, x.Columns);
    EXPECT_EQ(0u, x.XOffset);
    EXPECT_EQ(TWCP_NONE, x.Compression);
    EXPECT_EQ(x.Rows * 48, x.BytesWritten);
  }
  EXPECT_EQ("", acqtest::ComparePixels(image, want));
  EndAndClose();
}

// A buffer given by its handle is locked, written and unlocked: the strips
// arrive in the block, not at the handle's value.
TEST_F(Transfer, MemoryStripsGoIntoABufferGivenByItsHandle) {
  Rgb(16, 100);
  Start();
  Image want = Want(), image;
  EXPECT_EQ(TWRC_XFERDONE, s.Memory(&image, 30 * 48, nullptr, true));
  EXPECT_EQ("", acqtest::ComparePixels(image, want)) << image.error;
  EndAndClose();
}

TEST_F(Transfer, AFirstStripBelow1024BytesIsRefusedAndTheSourceStaysReady) {
  Rgb(16, 100);
  Start();
  std::vector<uint8_t> memory(2048);
  TW_IMAGEMEMXFER x = {};
  x.Memory.Flags = TWMF_APPOWNS | TWMF_POINTER;
  x.Memory.Length = 1023;
  x.Memory.TheMem = memory.data();
  EXPECT_EQ(TWRC_FAILURE, s.Call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &x));
  EXPECT_EQ(TWCC_BADVALUE, s.ConditionCode());
  // Still state 6: DAT_IMAGEINFO answers.
  TW_IMAGEINFO info = {};
  EXPECT_EQ(TWRC_SUCCESS, s.Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info));
  x.Memory.Length = 1024;
  EXPECT_EQ(TWRC_SUCCESS, s.Call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &x));
  EXPECT_EQ(21u, x.Rows);
  // Later strips may be smaller, but not below one row.
  x.Memory.Length = 100;
  EXPECT_EQ(TWRC_SUCCESS, s.Call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &x));
  EXPECT_EQ(2u, x.Rows);
  EXPECT_EQ(21u, x.YOffset);
  x.Memory.Length = 47;
  EXPECT_EQ(TWRC_FAILURE, s.Call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &x));
  EXPECT_EQ(TWCC_BADVALUE, s.ConditionCode());
  EndAndClose();
}

TEST_F(Transfer, TheSmallestMemoryBufferIsOneRowAndNeverBelow1024Bytes) {
  Rgb(400, 20);  // 1200 bytes a row
  ASSERT_TRUE(s.Open());
  TW_SETUPMEMXFER setup = {};
  EXPECT_EQ(TWRC_SUCCESS, s.Call(DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, &setup));
  EXPECT_EQ(1024u, setup.MinBufSize);
  ASSERT_TRUE(s.Enable());
  EXPECT_EQ(TWRC_SUCCESS, s.Call(DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, &setup));
  EXPECT_EQ(1200u, setup.MinBufSize);
  EXPECT_EQ(0x7E00u, setup.Preferred);
  Image want = Want(), image;
  EXPECT_EQ(TWRC_XFERDONE, s.Memory(&image, setup.MinBufSize));
  EXPECT_EQ("", acqtest::ComparePixels(image, want));
  EndAndClose();
}

TEST_F(Transfer, ABottomUpImageInOneBufferIsReadStraightIntoIt) {
  s.Device("Interleave", "0x10");
  Rgb(16, 30);
  Start();
  Image want = Want(), image;
  std::vector<Strip> strips;
  EXPECT_EQ(TWRC_XFERDONE, s.Memory(&image, 16 * 3 * 30, &strips));
  EXPECT_EQ(1u, strips.size());
  EXPECT_EQ("", acqtest::ComparePixels(image, want));
  // Straight into the buffer in one read: the engine wrote no image file.
  EXPECT_EQ(std::vector<std::string>({"Read 1440 -> 1440"}), Lines(s.Trace(), "Read "));
  EXPECT_TRUE(s.TempFiles().empty());
  EndAndClose();
}

TEST_F(Transfer, AMemoryTransferThroughTheStoreEndsAtTheFinishedImagesSize) {
  // Colour planes put together by the engine: rows of 30 bytes from the
  // device become DIB rows of 32, so the finished image is larger.
  s.Device("Interleave", "4");
  Rgb(10, 40);
  Start();
  Image want = Want(), image;
  std::vector<Strip> strips;
  // Strips of 38 rows: 1216 bytes, past the device's 1200 after the first.
  EXPECT_EQ(TWRC_XFERDONE, s.Memory(&image, 1216, &strips)) << s.Log();
  EXPECT_EQ("", acqtest::ComparePixels(image, want));
  ASSERT_FALSE(strips.empty());
  EXPECT_EQ(32u, strips[0].xfer.BytesPerRow);
  ASSERT_EQ(2u, strips.size());
  EXPECT_EQ(38u, strips[0].xfer.Rows);
  EXPECT_EQ(40u, strips.back().xfer.YOffset + strips.back().xfer.Rows);
  EndAndClose();
}

// ---------------------------------------------------------------------------
// Failures, cancel and the temporary files

struct FailureCase {
  const char* name;
  const char* interleave;  // "1": straight reads, "4": through the store
  int xfer;                // 0 native, 1 memory, 2 file
};

// A colour scan of 100 rows read 960 bytes at a time, broken off at its
// second read by `key`; the transfer's answer.
TW_UINT16 BrokenScan(Source& s, const FailureCase& c, const char* key, const char* value) {
  s.Device("Interleave", c.interleave);
  s.Device("ReadChunk", "960");
  s.Device(key, value);
  s.Frame(0, 0, 16, 100);
  s.Final("FINALPixelType", std::to_string(TWPT_RGB));
  if (!s.Open() || !s.Enable()) return 0xFFFF;
  Image image;
  return c.xfer == 0 ? s.Native(&image) : c.xfer == 1 ? s.Memory(&image, 1024) : s.File(&image);
}

class DeviceFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(DeviceFailure, ADeviceErrorFailsTheTransferStopsTheScanAndLeavesNoFile) {
  const FailureCase& c = GetParam();
  Source s;
  TW_UINT16 rc = BrokenScan(s, c, "Fail.Read", "0x600,2");
  ASSERT_NE(0xFFFF, rc) << s.Log();
  EXPECT_EQ(TWRC_FAILURE, rc);
  EXPECT_EQ(TWCC_OPERATIONERROR, s.ConditionCode());
  std::vector<std::string> trace = s.Trace();
  EXPECT_EQ(1, Count(trace, "fail Read 1536"));
  EXPECT_EQ(1, Count(trace, "StopScan"));
  EXPECT_TRUE(s.TempFiles().empty()) << s.TempFiles().front();
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(s.folder().Path("scan.bmp").c_str()));
  // The image is over: no further strip, and the next image starts afresh.
  TW_UINT16 count = 99;
  EXPECT_EQ(TWRC_SUCCESS, s.EndXfer(&count));
  EXPECT_EQ(0, count);
  EXPECT_EQ(TWRC_SUCCESS, s.Disable());
  s.Device("Fail.Read", "0");
  ASSERT_TRUE(s.Enable());
  EXPECT_EQ(TWRC_XFERDONE, s.Native(nullptr));
  s.Close();
  EXPECT_TRUE(s.TempFiles().empty());
}

const FailureCase kFailures[] = {
    {"native_straight", "1", 0}, {"memory_straight", "1", 1}, {"file_straight", "1", 2},
    {"native_store", "4", 0},    {"memory_store", "4", 1},    {"file_store", "4", 2},
    {"native_lines", "2", 0},    {"memory_lines", "2", 1},    {"file_lines", "2", 2},
};

INSTANTIATE_TEST_SUITE_P(Acquire, DeviceFailure, ::testing::ValuesIn(kFailures),
                         [](const ::testing::TestParamInfo<FailureCase>& i) { return std::string(i.param.name); });

class UserCancel : public ::testing::TestWithParam<FailureCase> {};

TEST_P(UserCancel, CancelInTheProgressDialogEndsInTwrcCancelAndNoMoreImages) {
  const FailureCase& c = GetParam();
  Source s;
  s.Device("NumPages", "5");
  TW_UINT16 rc = BrokenScan(s, c, "Cancel.Read", "2");
  ASSERT_NE(0xFFFF, rc) << s.Log();
  EXPECT_EQ(TWRC_CANCEL, rc) << s.Log();
  std::vector<std::string> trace = s.Trace();
  EXPECT_EQ(1, Count(trace, "cancel pressed"));
  // The read during which Cancel was pressed is the last one, cancelled.
  std::vector<std::string> reads = Lines(trace, "Read ");
  ASSERT_EQ(2u, reads.size());
  EXPECT_NE(std::string::npos, reads[1].find(" cancelled")) << reads[1];
  EXPECT_EQ("StopScan", ScanCalls(trace).back());
  EXPECT_TRUE(s.TempFiles().empty()) << s.TempFiles().front();
  // State 7 until the application ends the transfer; then no more images.
  TW_IMAGEINFO info = {};
  EXPECT_EQ(TWRC_FAILURE, s.Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info));
  EXPECT_EQ(TWCC_SEQERROR, s.ConditionCode());
  TW_PENDINGXFERS pending = {};
  EXPECT_EQ(TWRC_SUCCESS, s.Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_GET, &pending));
  EXPECT_EQ(0, pending.Count);  // the device has 5 pages, but the user cancelled
  TW_UINT16 count = 99;
  EXPECT_EQ(TWRC_SUCCESS, s.EndXfer(&count));
  EXPECT_EQ(0, count);
  EXPECT_EQ(TWRC_SUCCESS, s.Disable());
  s.Close();
  EXPECT_TRUE(s.TempFiles().empty());
}

INSTANTIATE_TEST_SUITE_P(Acquire, UserCancel, ::testing::ValuesIn(kFailures),
                         [](const ::testing::TestParamInfo<FailureCase>& i) { return std::string(i.param.name); });

TEST_F(Transfer, ADeviceThatEndsEarlyFailsEveryTransferWithoutDoneAndWithoutFiles) {
  s.Device("ImageLimit", "2400");  // 50 of 100 rows
  s.Frame(0, 0, 16, 100);
  s.Final("FINALPixelType", std::to_string(TWPT_RGB));
  ASSERT_TRUE(s.Open());
  for (int xfer = 0; xfer < 3; ++xfer) {
    ASSERT_TRUE(s.Enable());
    Image image;
    std::vector<Strip> strips;
    TW_UINT16 rc = xfer == 0 ? s.Native(&image) : xfer == 1 ? s.Memory(&image, 30 * 48, &strips) : s.File(&image);
    EXPECT_EQ(TWRC_FAILURE, rc) << xfer;
    EXPECT_EQ(TWCC_OPERATIONERROR, s.ConditionCode()) << xfer;
    for (const Strip& strip : strips) EXPECT_NE(TWRC_XFERDONE, strip.rc);
    if (xfer == 1) { EXPECT_EQ(2u, strips.size()); }  // 30 rows, then the failed strip
    EXPECT_TRUE(s.TempFiles().empty()) << xfer;
    s.EndXfer();
    s.Disable();
  }
  EXPECT_EQ(3, Count(s.Trace(), "StopScan"));
}

TEST_F(Transfer, AWindowWithoutPixelsFailsCleanly) {
  s.Device("StartWindow", "0,0,0,40");
  Rgb(16, 40);
  ASSERT_TRUE(s.Open());
  for (int xfer = 0; xfer < 3; ++xfer) {
    ASSERT_TRUE(s.Enable());
    TW_UINT16 rc;
    if (xfer == 1) {
      std::vector<uint8_t> memory(4096);
      TW_IMAGEMEMXFER x = {};
      x.Memory.Length = 4096;
      x.Memory.TheMem = memory.data();
      rc = s.Call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &x);
      EXPECT_EQ(TWCC_BADVALUE, s.ConditionCode());
    } else {
      rc = xfer == 0 ? s.Native(nullptr) : s.File(nullptr);
      EXPECT_EQ(TWCC_OPERATIONERROR, s.ConditionCode());
    }
    EXPECT_EQ(TWRC_FAILURE, rc) << xfer;
    EXPECT_EQ(0u, Lines(s.Trace(), "Read ").size());
    EXPECT_TRUE(s.TempFiles().empty());
    s.EndXfer();
    s.Disable();
  }
}

TEST_F(Transfer, AnImageTooLargeForANativeTransferIsALowMemoryFailure) {
  // The whole bed in colour at 400 dpi: 3400 x 4666 pixels, 47 593 200 bytes.
  s.Device("Image", "0");
  s.Device("StdRes", "100,100 400,400");
  s.Final("FINALXResolution", "400");
  s.Final("FINALYResolution", "400");
  s.Final("FINALImageWidth", "10200");
  s.Final("FINALImageHeight", "14000");
  s.Final("FINALPixelType", std::to_string(TWPT_RGB));
  Start();
  EXPECT_EQ(TWRC_FAILURE, s.Native(nullptr));
  EXPECT_EQ(TWCC_LOWMEMORY, s.ConditionCode());
  EXPECT_EQ(0u, Lines(s.Trace(), "Read ").size());
  EXPECT_EQ(1, Count(s.Trace(), "StopScan"));
  EndAndClose();
}

TEST_F(Transfer, StartScanFailingInEnableAnswersSeqErrorAndStaysInStateFour) {
  s.Device("Fail.StartScan", "0x600");
  Rgb(16, 16);
  ASSERT_TRUE(s.Open());
  TW_USERINTERFACE ui = {};
  EXPECT_EQ(TWRC_FAILURE, s.Call(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui));
  EXPECT_EQ(TWCC_SEQERROR, s.ConditionCode());
  EXPECT_EQ(TWRC_FAILURE, s.Disable());  // nothing was enabled
  EXPECT_EQ(0, Count(s.Trace(), "StopScan"));
}

TEST_F(Transfer, AFileThatCannotBeReplacedFailsTheFileTransferAndStays) {
  Rgb(16, 20);
  s.folder().WriteFile("locked.bmp", "not to be touched");
  std::string locked = s.folder().Path("locked.bmp");
  SetFileAttributesA(locked.c_str(), FILE_ATTRIBUTE_READONLY);
  Start();
  EXPECT_EQ(TWRC_FAILURE, s.File(nullptr, "locked.bmp"));
  EXPECT_EQ(TWCC_OPERATIONERROR, s.ConditionCode());
  EXPECT_NE(std::string::npos, s.Log().find("** exception EX_FILE_READ_ONLY in Loc_2_1!")) << s.Log();
  EXPECT_EQ("not to be touched", s.folder().ReadFile("locked.bmp"));
  EXPECT_EQ(1, Count(s.Trace(), "StopScan"));
  SetFileAttributesA(locked.c_str(), FILE_ATTRIBUTE_NORMAL);
  EndAndClose();
  EXPECT_TRUE(s.TempFiles().empty());
}

// ---------------------------------------------------------------------------
// What an earlier call leaves behind

TEST_F(Transfer, TheFileOfAnEarlierFileTransferIsNeverWrittenByAnotherTransfer) {
  s.Device("Interleave", "4");  // through the store
  Rgb(16, 20);
  ASSERT_TRUE(s.Open());
  ASSERT_TRUE(s.Enable());
  Image first;
  EXPECT_EQ(TWRC_XFERDONE, s.File(&first, "first.bmp"));
  std::string before = s.folder().ReadFile("first.bmp");
  ASSERT_FALSE(before.empty());
  s.EndXfer();
  s.Disable();
  // The next images are of another size.
  TW_IMAGELAYOUT layout = {};
  layout.Frame.Right = Inches(0.32);
  layout.Frame.Bottom = Inches(0.24);
  EXPECT_EQ(TWRC_SUCCESS, s.Call(DG_IMAGE, DAT_IMAGELAYOUT, MSG_SET, &layout));
  for (int xfer = 0; xfer < 2; ++xfer) {
    ASSERT_TRUE(s.Enable());
    Image want = Want(), image;
    EXPECT_EQ(TWRC_XFERDONE, xfer == 0 ? s.Native(&image) : s.Memory(&image, 2048));
    EXPECT_EQ("", acqtest::ComparePixels(image, want));
    EXPECT_EQ(32u, image.width);
    EXPECT_EQ(before, s.folder().ReadFile("first.bmp"));
    s.EndXfer();
    s.Disable();
  }
}

// Without a name of the application's the file transfer writes the file
// DAT_SETUPFILEXFER names, and answers done only with the image in it.
TEST_F(Transfer, AFileTransferWithoutANameWritesTheFileTheSourceReports) {
  char cwd[MAX_PATH];
  GetCurrentDirectoryA(sizeof cwd, cwd);
  SetCurrentDirectoryA(s.folder().dir().c_str());
  for (const char* interleave : {"1", "4"}) {  // straight, and through the store
    SCOPED_TRACE(interleave);
    s.Device("Interleave", interleave);
    Rgb(16, 20);
    Start();
    TW_SETUPFILEXFER setup = {};
    ASSERT_EQ(TWRC_SUCCESS, s.Call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_GET, &setup));
    // Upper case, as the source keeps every name.
    EXPECT_EQ(0, lstrcmpiA(s.folder().Path("TWAIN.TMP").c_str(), setup.FileName)) << setup.FileName;
    Image want = Want();
    EXPECT_EQ(TWRC_XFERDONE, s.Call(DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, nullptr));
    Image got = acqtest::FromBmpFile(setup.FileName);
    EXPECT_EQ("", acqtest::ComparePixels(got, want)) << got.error;
    EXPECT_TRUE(s.TempFiles().empty());
    EndAndClose();
    DeleteFileA(setup.FileName);
  }
  SetCurrentDirectoryA(cwd);
}

TEST_F(Transfer, ATransferSetsThePixelViewItNeedsWhateverTheApplicationAskedBefore) {
  Rgb(16, 20);
  Start();
  // DAT_IMAGELAYOUT leaves the set in 1/1200 inch.
  TW_IMAGELAYOUT layout = {};
  EXPECT_EQ(TWRC_SUCCESS, s.Call(DG_IMAGE, DAT_IMAGELAYOUT, MSG_GET, &layout));
  Image image;
  EXPECT_EQ(TWRC_XFERDONE, s.Native(&image));
  EXPECT_EQ("", acqtest::ComparePixels(image, Expected(16, 20, TWPT_RGB, 0, false)));
  EndAndClose();
}

TEST_F(Transfer, TheJobsImageFileGoesWhenTheSourceCloses) {
  s.Device("Interleave", "4");
  Rgb(16, 20);
  Start();
  EXPECT_EQ(TWRC_XFERDONE, s.Native(nullptr));
  EXPECT_EQ(1u, s.TempFiles().size());  // kept for the dialog's preview
  EndAndClose();
  EXPECT_TRUE(s.TempFiles().empty());
}

// How a scan sizes its device reads by the memory left, for each way the
// image comes: planes that do not fit a third at a time, pixels and colour
// lines of more than 1 MB. Colour lines are read the same way whether they
// go through the store (file) or straight into the application's rows
// (native, memory).
struct ReadSizeCase {
  const char* interleave;
  int width, height;
  const char* free;
  int xfer;  // 0 native, 1 memory, 2 file
  const char* firstRead;
  size_t reads;
};

TEST_F(Transfer, EachWayOfTheImageReadsInTheSizesMemoryAllows) {
  const ReadSizeCase cases[] = {
      // 3 planes of 8000 bytes, 2000 bytes free: five plane lines of 16 bytes
      // a read, cut to whole pixel lines of 48.
      {"4", 16, 500, "2000", 2, "Read 48 -> 48", 500},
      // 1 200 000 bytes of pixels, 1 100 000 free: 1 MB cut to whole lines of
      // 2400 bytes, the rest in the second read.
      {"1", 800, 500, "1100000", 2, "Read 1046400 -> 1046400", 2},
      {"2", 800, 500, "1100000", 2, "Read 1046400 -> 1046400", 2},
      {"2", 800, 500, "1100000", 1, "Read 1046400 -> 1046400", 2},
      {"2", 800, 500, "1100000", 0, "Read 1046400 -> 1046400", 2},
  };
  for (const ReadSizeCase& c : cases) {
    const std::string name = std::string("interleave ") + c.interleave + ", xfer " + std::to_string(c.xfer);
    FreeMemory free(c.free);
    Source t;
    t.Device("Interleave", c.interleave);
    t.Frame(0, 0, c.width, c.height);
    t.Final("FINALPixelType", std::to_string(TWPT_RGB));
    ASSERT_TRUE(t.Open()) << name;
    ASSERT_TRUE(t.Enable()) << name << "\n" << t.Log();
    Image want = Expected(c.width, c.height, TWPT_RGB, 0, false), image;
    TW_UINT16 rc = c.xfer == 0 ? t.Native(&image) : c.xfer == 1 ? t.Memory(&image) : t.File(&image);
    EXPECT_EQ(TWRC_XFERDONE, rc) << name << "\n" << t.Log();
    EXPECT_EQ("", acqtest::ComparePixels(image, want)) << name;
    const std::vector<std::string> reads = Lines(t.Trace(), "Read ");
    ASSERT_EQ(c.reads, reads.size()) << name;
    EXPECT_EQ(c.firstRead, reads.front()) << name;
    t.EndXfer();
    t.Close();
  }
}

// A device read of no whole lines fails the scan in each transfer that puts
// colour lines or planes together, stops the device once, last, and leaves no
// file.
TEST_F(Transfer, AReadOfNoWholeLinesFailsEveryTransferOfLinesAndPlanes) {
  for (const char* interleave : {"2", "4"}) {
    for (int xfer = 0; xfer < 3; ++xfer) {
      const std::string name = std::string("interleave ") + interleave + ", xfer " + std::to_string(xfer);
      Source t;
      t.Device("ReadChunk", "1001");
      t.Device("Interleave", interleave);
      t.Frame(2, 3, 100, 40);
      t.Final("FINALPixelType", std::to_string(TWPT_RGB));
      ASSERT_TRUE(t.Open()) << name;
      ASSERT_TRUE(t.Enable()) << name << "\n" << t.Log();
      Image image;
      TW_UINT16 rc = xfer == 0 ? t.Native(&image) : xfer == 1 ? t.Memory(&image) : t.File(&image);
      EXPECT_EQ(TWRC_FAILURE, rc) << name;
      EXPECT_EQ(TWCC_OPERATIONERROR, t.ConditionCode()) << name;
      EXPECT_NE(std::string::npos, t.Log().find("** exception EX_NO_INTEGRAL_LINE_READ in Loc_2_1!")) << name << "\n"
                                                                                                   << t.Log();
      std::vector<std::string> trace = t.Trace();
      EXPECT_EQ("StopScan", ScanCalls(trace).back()) << name;
      EXPECT_EQ(1, Count(trace, "StopScan")) << name;
      EXPECT_TRUE(t.TempFiles().empty()) << name;
      t.EndXfer();
      t.Close();
    }
  }
}

}  // namespace
