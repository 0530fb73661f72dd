// The module's pieces on their own: the one-pass colour line rebuilding,
// the frame and mode-select bytes, the sense interpretation.
#include <gtest/gtest.h>

#include <vector>

#include "linebuffer.h"
#include "microtek_ids.h"
#include "microtekcmds.h"
#include "microtekscanner.h"

namespace {

// One raw colour line of `width` samples, all `value`.
std::vector<BYTE> Raw(char letter, int width, BYTE value) {
  std::vector<BYTE> line(width + 2, value);
  line[0] = 0;
  line[1] = static_cast<BYTE>(letter);
  return line;
}

void Append(std::vector<BYTE>& to, const std::vector<BYTE>& line) { to.insert(to.end(), line.begin(), line.end()); }

TEST(MicrotekLineBuffer, PlacesBlueGreenRedPerLine) {
  const int width = 500;
  std::vector<BYTE> out(15000, 0xEE);
  CMicrotekLineBuffer buffer;
  buffer.Reset();
  buffer.SetOutput(out.data(), 15000);
  buffer.SetLineBytes(1500);
  buffer.SetFrameLineBytes(1500);
  EXPECT_EQ(10u, buffer.GetCapacity());
  std::vector<BYTE> raw;
  for (int n = 0; n < 10; ++n) {
    Append(raw, Raw('R', width, BYTE(3 * n)));
    Append(raw, Raw('G', width, BYTE(3 * n + 1)));
    Append(raw, Raw('B', width, BYTE(3 * n + 2)));
  }
  EXPECT_EQ(15060u, raw.size());
  ASSERT_EQ(1, buffer.AddRawLines(raw.data(), static_cast<DWORD>(raw.size())));
  EXPECT_TRUE(buffer.IsComplete());
  EXPECT_EQ(15000u, buffer.GetConvertedBytes());
  for (int n = 0; n < 10; ++n) {
    EXPECT_EQ(BYTE(3 * n + 2), out[n * 1500]) << n;
    EXPECT_EQ(BYTE(3 * n + 1), out[n * 1500 + 500]) << n;
    EXPECT_EQ(BYTE(3 * n), out[n * 1500 + 1000 + 499]) << n;
  }
  // Not a whole number of raw lines: nothing is sorted.
  EXPECT_EQ(0, buffer.AddRawLines(raw.data(), 501));
}

TEST(MicrotekLineBuffer, LinesAheadWaitForTheNextBufferAndCanBeDropped) {
  const int width = 4;
  std::vector<BYTE> out(24, 0);
  CMicrotekLineBuffer buffer;
  buffer.Reset();
  buffer.SetOutput(out.data(), 24);
  buffer.SetLineBytes(12);
  buffer.SetFrameLineBytes(12);
  std::vector<BYTE> raw;
  // Red two lines ahead: red 0..3, green 0..1, blue 0..1.
  for (int n = 0; n < 4; ++n) Append(raw, Raw('R', width, BYTE(0x10 + n)));
  for (int n = 0; n < 2; ++n) Append(raw, Raw('G', width, BYTE(0x20 + n)));
  for (int n = 0; n < 2; ++n) Append(raw, Raw('B', width, BYTE(0x30 + n)));
  ASSERT_EQ(1, buffer.AddRawLines(raw.data(), static_cast<DWORD>(raw.size())));
  EXPECT_TRUE(buffer.IsComplete());
  EXPECT_EQ(2u, buffer.GetWaitingCount(2));
  // The next buffer takes the waiting red lines first.
  buffer.Reset();
  buffer.SetOutput(out.data(), 24);
  buffer.SetLineBytes(12);
  buffer.SetFrameLineBytes(12);
  buffer.FlushWaiting();
  EXPECT_EQ(0x12, out[8]);
  EXPECT_EQ(0x13, out[12 + 8]);
  EXPECT_EQ(0u, buffer.GetWaitingCount(2));
  EXPECT_FALSE(buffer.IsComplete());
  Append(raw, Raw('R', width, 1));
  buffer.ClearWaiting();
  EXPECT_EQ(0u, buffer.GetWaitingCount(0));
}

TEST(MicrotekCommands, FrameEdgesInBaseUnits) {
  struct Case {
    WORD dpi;
    WORD maxX;
    DWORD x1, y1, x2, y2;
  } cases[] = {{300, 4979, 200, 100, 1200, 1500}, {1200, 4979, 50, 25, 300, 375}};
  for (const Case& c : cases) {
    CMicrotekFrameCmd frame;
    frame.SetPixelUnits();
    frame.SetXResolution(c.dpi);
    frame.SetYResolution(c.dpi);
    frame.SetBaseResolution(600);
    frame.SetUpperLeftY(50);
    frame.SetUpperLeftX(100);
    frame.SetWidth(500);
    frame.SetLength(700);
    EXPECT_EQ(0x08, frame.GetFlags());
    EXPECT_EQ(c.x1, frame.GetUpperLeftX());
    EXPECT_EQ(c.y1, frame.GetUpperLeftY());
    EXPECT_EQ(c.x2, frame.GetRight());
    EXPECT_EQ(c.y2, frame.GetBottom());
    EXPECT_EQ(0x04, frame.GetCdbByte(0));
    EXPECT_EQ(9, frame.GetCdbByte(4));
  }
  CMicrotekFrameCmd wide;
  wide.SetPixelUnits();
  wide.SetXResolution(300);
  wide.SetYResolution(300);
  wide.SetMaxX(2549);
  wide.SetBaseResolution(300);
  wide.SetUpperLeftX(0);
  wide.SetWidth(5000);
  EXPECT_EQ(2549u, wide.GetRight());
}

TEST(MicrotekCommands, StatusAndReadFormats) {
  CMicrotekScanStatusCmd status;
  const BYTE reply[6] = {0x00, 0xF6, 0x01, 0xC8, 0x00, 0x00};
  memcpy(status.GetData(), reply, 6);
  EXPECT_TRUE(status.IsReady());
  EXPECT_EQ(502u, status.GetLineWidth());
  EXPECT_EQ(200u, status.GetLineCount());

  std::vector<BYTE> buffer(300 * 10);
  CMicrotekReadCmd read;
  read.SetLineSize(10);
  read.SetTransferBuffer(buffer.data(), 3000);
  EXPECT_EQ(0x08, read.GetCdbByte(0));
  EXPECT_EQ(0x00, read.GetCdbByte(2));
  EXPECT_EQ(0x01, read.GetCdbByte(3));
  EXPECT_EQ(0x2C, read.GetCdbByte(4));
  EXPECT_EQ(6u, read.GetCdbLength());

  // One-pass colour: 10 lines of 1500 bytes cost 15060 on the bus.
  std::vector<BYTE> colour(15060);
  CMicrotekReadCmd onePass;
  onePass.SetColor(1);
  onePass.SetOnePass(1);
  onePass.SetLineSize(1500);
  onePass.SetTransferBuffer(colour.data(), 15000);
  EXPECT_EQ(15060u, onePass.GetDataLength());
  EXPECT_EQ(10, onePass.GetCdbByte(4));
}

TEST(MicrotekSense, TextsOfTheVendorBytes) {
  struct Case {
    BYTE b0, b1, b2;
    UINT id;
  } cases[] = {{0x80, 0xFF, 0, IDS_MTK_UNIDENTIFIED}, {0x81, 0x02, 0, IDS_MTK_TOO_MANY_LINES},
               {0x81, 0x01, 0, IDS_MTK_COMMAND_DATA}, {0x82, 0x01, 0, IDS_MTK_CPU_RAM},
               {0x82, 0x08, 0, IDS_MTK_HARDWARE},     {0x82, 0x80, 0, IDS_MTK_ADF_JAM},
               {0x83, 0x04, 0, IDS_MTK_FRAME},        {0x83, 0x00, 0x08, IDS_MTK_BITS},
               {0x83, 0x00, 0, IDS_MTK_OPERATION},    {0x83, 0x08, 0, IDS_MTK_OPERATION},
               {0x00, 0x00, 0, IDS_MTK_SENSE_UNKNOWN}};
  for (const Case& c : cases)
    EXPECT_EQ(c.id, CMicrotekScanner::SenseTextFromBytes(c.b0, c.b1, c.b2)) << int(c.b0) << " " << int(c.b1);
}

}  // namespace
