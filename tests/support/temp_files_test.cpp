#include <gtest/gtest.h>

#include <cstdio>

#include "support/low_memory.h"
#include "support/profile.h"
#include "support/string_ids.h"
#include "support/temp_files.h"
#include "support_test.h"

using supporttest::ListDir;
using supporttest::ReadBytes;
using supporttest::ScratchDir;
using supporttest::WriteBytes;

namespace {

std::string Numbered(const char* base, int n) {
  char name[32];
  std::snprintf(name, sizeof name, "%s%02d.tmp", base, n);
  return name;
}

// Answers the name, or "code N" for a CZPathHelpException.
std::string TempName(const std::string& dir, const char* given) {
  std::string result = "(unset)";
  try {
    EXPECT_EQ(TRUE, MakeTempFileName(dir.c_str(), &result, given));
  } catch (CZPathHelpException* e) {
    result = "code " + std::to_string(e->GetCode());
    e->Delete();
  }
  return result;
}

TEST(TempFiles, NamesFromTheBaseAndTheCounter) {
  struct Case {
    const char* what;
    const char* given;
    std::vector<std::string> existing;
    int takenUpTo;  // qztemp00.tmp up to this number exist as well; -1: none
    const char* expected;
  } cases[] = {
      {"empty directory", nullptr, {}, -1, "qztemp00.tmp"},
      {"00 taken", nullptr, {"qztemp00.tmp"}, -1, "qztemp01.tmp"},
      {"a directory takes the name too", nullptr, {"qztemp00.tmp\\"}, -1, "qztemp01.tmp"},
      {"00 to 09 taken", nullptr, {}, 9, "qztemp10.tmp"},
      {"00 to 98 taken", nullptr, {}, 98, "qztemp99.tmp"},
      {"00 to 99 taken", nullptr, {}, 99, "code 256"},
      {"other extension does not count", nullptr, {"qztemp00.bmp"}, -1, "qztemp00.tmp"},
      {"given path", "C:\\SCANS\\PAGE.BMP", {}, -1, "PAGE0000.tmp"},
      {"given path taken", "C:\\SCANS\\PAGE.BMP", {"PAGE0000.tmp", "PAGE0001.tmp"}, -1, "PAGE0002.tmp"},
      {"given 9 characters", "LONGNAME1.BMP", {}, -1, "code 512"},
      {"given 9 characters in a path", "C:\\X\\LONGNAME1.BMP", {}, -1, "code 512"},
      {"given 8 characters", "LONGNAME.BMP", {}, -1, "LONGNAME.tmp"},
      {"given 8 characters taken", "LONGNAME.BMP", {"LONGNAME.tmp"}, -1, "LONGNAM1.tmp"},
      {"given without a point", "NOPOINT", {}, -1, "NOPOINT0.tmp"},
      {"given with two points", "a.b.c", {}, -1, "a.b00000.tmp"},
      {"given empty", "", {}, -1, "00000000.tmp"},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    for (const std::string& name : c.existing) {
      if (name.back() == '\\') CreateDirectoryA(dir.File(name).c_str(), nullptr);
      else WriteBytes(dir.File(name), "x");
    }
    for (int n = 0; n <= c.takenUpTo; ++n) WriteBytes(dir.File(Numbered("qztemp", n)), "x");
    std::vector<std::string> before = ListDir(dir.Path());
    EXPECT_EQ(c.expected, TempName(dir.Path(), c.given)) << c.what;
    EXPECT_EQ(before, ListDir(dir.Path())) << c.what << ": no file is created";
  }
}

TEST(TempFiles, DirectoryIsAPlainPrefix) {
  ScratchDir dir;
  WriteBytes(dir.File("pre_qztemp00.tmp"), "x");
  EXPECT_EQ("qztemp01.tmp", TempName(dir.File("pre_"), nullptr));
}

TEST(TempFiles, ExceptionClassAndNames) {
  struct Case {
    DWORD code;
    const char* name;
  } cases[] = {
      {256, "EX_TMPFILES_OVERFLOW"}, {512, "EX_FILENAME_OVERFLOW"}, {2, "EX_MEMORY"}, {4, "EX_FILE"},
      {0, "EX_NONE"},  {0x300, "_UNKNOWN_"},  {0x10100, "_UNKNOWN_"}, {8, "_UNKNOWN_"},
  };
  for (const Case& c : cases) {
    CZPathHelpException* e = new CZPathHelpException(c.code);
    EXPECT_STREQ(c.name, e->GetErrorName()) << c.code;
    EXPECT_EQ(nullptr, e->GetLog());
    EXPECT_EQ(nullptr, e->GetOwner());
    EXPECT_STREQ("", e->GetCulprit());
    e->Delete();
  }
  CZPathHelpException e(256);
  EXPECT_STREQ("CZPathHelpException", e.GetRuntimeClass()->m_lpszClassName);
  EXPECT_EQ(RUNTIME_CLASS(CZException), e.GetRuntimeClass()->m_pBaseClass);
  EXPECT_TRUE(e.IsKindOf(RUNTIME_CLASS(CException)));
}

TEST(TempFiles, PathHelpers) {
  struct Case {
    const char* text;
    BOOL dirOk;
    const char* dir;
    BOOL extOk;
    const char* ext;
    BOOL stripOk;
    const char* strip;
  } cases[] = {
      {"C:\\SCANS\\PAGE.BMP", TRUE, "PAGE.BMP", TRUE, "C:\\SCANS\\PAGE", TRUE, "C:\\SCANS\\"},
      {"PAGE.BMP", FALSE, "keep", TRUE, "PAGE", FALSE, "keep"},
      {"C:\\A.B\\PAGE", TRUE, "PAGE", TRUE, "C:\\A", TRUE, "C:\\A.B\\"},
      {"NOTHING", FALSE, "keep", FALSE, "keep", FALSE, "keep"},
      {"C:\\DIR\\", TRUE, "", FALSE, "keep", TRUE, "C:\\DIR\\"},
  };
  for (const Case& c : cases) {
    std::string d = "keep", e = "keep", s = "keep";
    EXPECT_EQ(c.dirOk, SplitPathAtDir(c.text, &d)) << c.text;
    EXPECT_EQ(c.dir, d) << c.text;
    EXPECT_EQ(c.extOk, SplitPathAtExt(c.text, &e)) << c.text;
    EXPECT_EQ(c.ext, e) << c.text;
    EXPECT_EQ(c.stripOk, StripFileName(c.text, &s)) << c.text;
    EXPECT_EQ(c.strip, s) << c.text;
  }
  struct Pad {
    const char* in;
    const char* out;
  } pads[] = {{"", "00000000"}, {"A", "A0000000"}, {"ABCDEFG", "ABCDEFG0"}, {"ABCDEFGH", "ABCDEFGH"}, {"ABCDEFGHI", nullptr}};
  for (const Pad& p : pads) {
    std::string name = p.in;
    if (p.out) {
      EXPECT_EQ(TRUE, PadBaseName(&name));
      EXPECT_EQ(p.out, name);
    } else {
      try {
        PadBaseName(&name);
        ADD_FAILURE() << "no exception for " << p.in;
      } catch (CZPathHelpException* e) {
        EXPECT_EQ(512u, e->GetCode());
        e->Delete();
      }
    }
  }
}

TEST(TempFiles, DefaultDirectoryIsTheSystemsWithABackslash) {
  char system[MAX_PATH + 1];
  DWORD n = GetTempPathA(sizeof system, system);
  std::string expected(system, n);
  if (expected.back() != '\\') expected += '\\';
  std::string dir = "unset";
  EXPECT_EQ(TRUE, GetDefaultTempDir(&dir));
  EXPECT_EQ(expected, dir);
}

TEST(TempFiles, InstanceDirectoryComesFromTempPathOrIsWrittenBack) {
  ScratchDir scratch;
  const std::string profile = scratch.File("dscore.INI");
  const char* section = "C:\\TWAIN\\devbanu.DLL";
  zb::SetProfileFile(profile);
  SetProfileSection(section);
  std::string system;
  GetDefaultTempDir(&system);
  struct Case {
    const char* what;
    const char* stored;  // profile before; null: none
    const char* answer;  // null: the system's directory
    const char* after;   // profile after; null: written back
  } cases[] = {
      {"no profile", nullptr, nullptr, nullptr},
      {"empty value", "TempPath=\r\n", nullptr, nullptr},
      {"with backslash", "TempPath=D:\\SCANS\\\r\n", "D:\\SCANS\\", "TempPath=D:\\SCANS\\\r\n"},
      {"without backslash", "TempPath=D:\\SCANS\r\n", "D:\\SCANS\\", "TempPath=D:\\SCANS\r\n"},
  };
  const std::string head = std::string("[") + section + "]\r\n";
  for (const Case& c : cases) {
    DeleteFileA(profile.c_str());
    if (c.stored) WriteBytes(profile, head + c.stored);
    CProfileKey key;
    EXPECT_EQ(c.answer ? c.answer : system, zb::ResolveTempDir(key)) << c.what;
    EXPECT_EQ(head + (c.after ? c.after : "TempPath=" + system + "\r\n"), ReadBytes(profile)) << c.what;
  }
  zb::SetProfileFile("");
  zb::ClearProfileSectionForTest();
}

GlobalBlockRecord Fixed(DWORD address, DWORD size) { return {address, size, 0x11, 0, 0, 2}; }
GlobalBlockRecord Movable(DWORD address, DWORD size, WORD lock, WORD pageLock) {
  return {address, size, 0x12, lock, pageLock, 2};
}

TEST(LowMemory, LargestGapBetweenBlocksThatCannotMove) {
  struct Case {
    const char* what;
    std::vector<GlobalBlockRecord> blocks;
    DWORD largest;
  } cases[] = {
      {"no blocks", {}, 0},
      {"fixed and adjacent", {Fixed(0x1000, 0x1000), Fixed(0x2000, 0x3000), Fixed(0x5000, 0x100)}, 0},
      {"one gap", {Fixed(0x1000, 0x1000), Fixed(0x4000, 0x1000)}, 0x2000},
      {"the larger of two gaps", {Fixed(0, 0x100), Fixed(0x200, 0x100), Fixed(0x1000, 0x100)}, 0xD00},
      {"free block is no obstacle",
       {Fixed(0, 0x100), {0x100, 0x800, 0x13, 0, 0, zb::kGtFree}, Fixed(0x900, 0x10)}, 0x800},
      {"block without handle is no obstacle", {Fixed(0, 0x100), {0x100, 0x800, 0, 1, 1, 2}, Fixed(0x900, 0x10)}, 0x800},
      {"unlocked movable block is no obstacle",
       {Fixed(0, 0x100), Movable(0x100, 0x800, 0, 0), Fixed(0x900, 0x10)}, 0x800},
      {"locked movable block counts", {Fixed(0, 0x100), Movable(0x400, 0x100, 1, 0), Fixed(0x900, 0x10)}, 0x400},
      {"page-locked movable block counts", {Fixed(0, 0x100), Movable(0x400, 0x100, 0, 1), Fixed(0x900, 0x10)}, 0x400},
      {"gap before the first block is not counted", {Fixed(0x8000, 0x100), Fixed(0x8100, 0x100)}, 0},
      {"closing entry measures to the end of the last block below 1 MB",
       {Fixed(0, 0x1000), Movable(0x1000, 0xF0000, 0, 0), Fixed(0x100000, 0x1000)}, 0xF0000},
      {"blocks from 1 MB on are not walked",
       {Fixed(0, 0x1000), Fixed(0x2000, 0x1000), Fixed(0x100000, 0x1000), Fixed(0x900000, 0x1000)}, 0x1000},
      {"first block above 1 MB", {Fixed(0x100000, 0x1000), Fixed(0x300000, 0x1000)}, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.largest, zb::ComputeLowMemory(c.blocks).dwLargestFree) << c.what;
    EXPECT_EQ(c.largest, CLowDosMemoryInfo(c.blocks).GetLargestFree()) << c.what;
  }
  EXPECT_EQ(0x910u, zb::ComputeLowMemory({Fixed(0, 0x100), Fixed(0x900, 0x10)}).dwNextFree);
}

TEST(LowMemory, SystemFigureFollowsTheFreeMemoryReported) {
  struct Case {
    const char* free;
    DWORD atLeast, atMost;
  } cases[] = {
      {"100000", 100000, 100000},
      {"0", 0, 0},
      // Conventional memory less what the system keeps below it.
      {"4294967296", 0x80000, 0x90000},
  };
  for (const Case& c : cases) {
    SetEnvironmentVariableA("ZB_FREE_MEMORY", c.free);
    DWORD largest = CLowDosMemoryInfo().GetLargestFree();
    EXPECT_GE(largest, c.atLeast) << c.free;
    EXPECT_LE(largest, c.atMost) << c.free;
  }
  SetEnvironmentVariableA("ZB_FREE_MEMORY", nullptr);
}

}  // namespace
