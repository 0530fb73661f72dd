#include <gtest/gtest.h>

#include "afx/module.h"
#include "support/profile.h"
#include "support/string_ids.h"
#include "support_test.h"

using supporttest::ReadBytes;
using supporttest::ScratchDir;
using supporttest::WriteBytes;

namespace {

const char kSection[] = "C:\\TWAIN\\ZEMBRA\\devorla.DLL";
const UINT kNoText = 1;  // an id without a string-table text

class ProfileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_file = m_dir.File("dscore.INI");
    zb::SetProfileFile(m_file);
    SetProfileSection(kSection);
  }
  void TearDown() override {
    zb::SetProfileFile("");
    zb::ClearProfileSectionForTest();
  }
  std::string Section(const std::string& body) const { return std::string("[") + kSection + "]\r\n" + body; }

  ScratchDir m_dir;
  std::string m_file;
};

TEST(ProfileInt, ParsesSixteenBitIntegersOurselves) {
  struct Case {
    const char* text;
    uint16_t def;
    uint16_t expected;
  } cases[] = {
      {"70000", 9, 4464},    {"65535", 9, 65535},  {"65536", 9, 0},      {"-1", 9, 65535},
      {"-32768", 9, 32768},  {"+12", 9, 12},       {"  42", 9, 42},      {"12abc", 9, 12},
      {"abc", 9, 0},         {"0x10", 9, 0},       {"", 9, 9},           {nullptr, 7, 7},
      {"123456789012", 9, (uint16_t)(123456789012ULL % 65536)},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.expected, zb::ParseProfileInt(c.text, c.def)) << (c.text ? c.text : "(null)");
}

TEST(ProfileName, IsTheModulePathWithTheExtensionINI) {
  struct Case {
    const char* path;
    const char* expected;
  } cases[] = {
      {"C:\\TWAIN\\ZEMBRA\\dscore.DLL", "C:\\TWAIN\\ZEMBRA\\dscore.INI"},
      {"C:\\a.b\\dscore.dll", "C:\\a.b\\dscore.INI"},
      {"C:\\a.b\\dscore", ""},
      {"dscore.x.dll", "dscore.x.INI"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(c.expected, zb::ProfileNameFromModulePath(c.path)) << c.path;
}

TEST(ProfileName, SetFromThisModuleNamesTheFileBesideIt) {
  std::string module = afx::ModulePath();
  ASSERT_TRUE(zb::SetProfileNameFromModule());
  EXPECT_EQ(module.substr(0, module.find_last_of('.') + 1) + "INI", zb::GetProfileFile());
  zb::SetProfileFile("");
}

TEST_F(ProfileTest, SectionIsLibraryWideAndRefusesEmptyText) {
  EXPECT_EQ(FALSE, SetProfileSection(nullptr));
  EXPECT_EQ(FALSE, SetProfileSection(""));
  EXPECT_STREQ(kSection, GetProfileSection());
  // A key builder given a section makes it current for every builder.
  CProfileKey first;
  CProfileKey second("C:\\other\\devbanu.DLL");
  EXPECT_STREQ("C:\\other\\devbanu.DLL", GetProfileSection());
  EXPECT_EQ(TRUE, first.WriteLong(5, IDS_KEY_CROP));
  EXPECT_EQ("[C:\\other\\devbanu.DLL]\r\nCrop=5\r\n", ReadBytes(m_file));
}

TEST_F(ProfileTest, IntegersKeepSixteenBitsBothWays) {
  struct Case {
    const char* what;
    LONG written;     // written with WriteLong
    const char* stored;
    LONG readLong;    // ReadLong of the stored text
    int16_t readInt;  // ReadInt of the stored text
  } cases[] = {
      {"70000", 70000, "4464", 4464, 4464},
      {"65535", 65535, "-1", 65535, -1},
      {"-1", -1, "-1", 65535, -1},
      {"40000", 40000, "-25536", 40000, -25536},
      {"0x12345", 0x12345, "9029", 0x2345, 0x2345},
  };
  for (const Case& c : cases) {
    CProfileKey key;
    DeleteFileA(m_file.c_str());
    EXPECT_EQ(TRUE, key.WriteLong(c.written, IDS_KEY_CROP)) << c.what;
    EXPECT_EQ(Section(std::string("Crop=") + c.stored + "\r\n"), ReadBytes(m_file)) << c.what;
    LONG l = 1;
    EXPECT_EQ(TRUE, key.ReadLong(&l, IDS_KEY_CROP));
    EXPECT_EQ(c.readLong, l) << c.what;
    int16_t i = 1;
    EXPECT_EQ(TRUE, key.ReadInt(&i, IDS_KEY_CROP));
    EXPECT_EQ(c.readInt, i) << c.what;
  }
}

TEST_F(ProfileTest, StoredTextsReadAsTheClassLibraryReadsThem) {
  WriteBytes(m_file, Section("Crop=70000\r\nTempPath=65535\r\n"));
  CProfileKey key;
  int16_t i = 0;
  EXPECT_EQ(TRUE, key.ReadInt(&i, IDS_KEY_CROP));
  EXPECT_EQ(4464, i);
  EXPECT_EQ(TRUE, key.ReadInt(&i, IDS_KEY_TEMPPATH));
  EXPECT_EQ(-1, i);
  LONG l = 0;
  EXPECT_EQ(TRUE, key.ReadLong(&l, IDS_KEY_TEMPPATH));
  EXPECT_EQ(65535, l);
}

TEST_F(ProfileTest, MissingKeyKeepsTheVariableAsItsOwnDefault) {
  WriteBytes(m_file, Section("Other=1\r\n"));
  CProfileKey key;
  int16_t i = -5;
  EXPECT_EQ(TRUE, key.ReadInt(&i, IDS_KEY_CROP));
  EXPECT_EQ(-5, i);
  // ReadLong keeps only the low 16 bits of its default, zero-extended.
  LONG l = -5;
  EXPECT_EQ(TRUE, key.ReadLong(&l, IDS_KEY_CROP));
  EXPECT_EQ(65531, l);
  l = 0x12345;
  EXPECT_EQ(TRUE, key.ReadLong(&l, IDS_KEY_CROP));
  EXPECT_EQ(0x2345, l);
  std::string s = "old";
  EXPECT_EQ(TRUE, key.ReadString(&s, IDS_KEY_CROP));
  EXPECT_EQ("", s);
}

TEST_F(ProfileTest, PrefixGoesInFrontOfTheKeyText) {
  CProfileKey key;
  EXPECT_EQ(0u, key.GetPrefixId());
  key.SetPrefixId(IDS_PREFIX_FINAL);
  EXPECT_EQ(TRUE, key.WriteInt(300, IDS_KEY_CROP));
  key.SetPrefixId(IDS_PREFIX_PRES);
  EXPECT_EQ(TRUE, key.WriteString("C:\\TEMP\\", IDS_KEY_TEMPPATH));
  EXPECT_EQ(Section("FINALCrop=300\r\nPRESTempPath=C:\\TEMP\\\r\n"), ReadBytes(m_file));
  std::string s;
  EXPECT_EQ(TRUE, key.ReadString(&s, IDS_KEY_TEMPPATH));
  EXPECT_EQ("C:\\TEMP\\", s);
  // A prefix id without text adds nothing.
  key.SetPrefixId(kNoText);
  int16_t i = 0;
  EXPECT_EQ(TRUE, key.ReadInt(&i, IDS_KEY_CROP));
  EXPECT_EQ(0, i);
}

TEST_F(ProfileTest, RefusalsLeaveTheFileUntouched) {
  const std::string before = Section("Crop=1\r\nTempPath=C:\\T\\\r\n");
  WriteBytes(m_file, before);
  CProfileKey key;
  std::string s = "keep";
  LONG l = 77;
  int16_t i = 77;
  struct Case {
    const char* what;
    BOOL answer;
  } cases[] = {
      {"ReadString without key text", key.ReadString(&s, kNoText)},
      {"WriteString without key text", key.WriteString("x", kNoText)},
      {"ReadLong without key text", key.ReadLong(&l, kNoText)},
      {"WriteLong without key text", key.WriteLong(5, kNoText)},
      {"ReadInt without key text", key.ReadInt(&i, kNoText)},
      {"WriteInt without key text", key.WriteInt(5, kNoText)},
      {"key id 0", key.WriteLong(5, 0)},
      {"ReadString into null", key.ReadString(nullptr, IDS_KEY_CROP)},
      {"WriteString of null", key.WriteString(nullptr, IDS_KEY_CROP)},
      {"ReadLong into null", key.ReadLong(nullptr, IDS_KEY_CROP)},
      {"ReadInt into null", key.ReadInt(nullptr, IDS_KEY_CROP)},
  };
  for (const Case& c : cases) EXPECT_EQ(FALSE, c.answer) << c.what;
  EXPECT_EQ("keep", s);
  EXPECT_EQ(77, l);
  EXPECT_EQ(77, i);
  EXPECT_EQ(before, ReadBytes(m_file));
}

TEST_F(ProfileTest, EmptySectionRefusesEverything) {
  const std::string before = Section("Crop=1\r\n");
  WriteBytes(m_file, before);
  zb::ClearProfileSectionForTest();
  CProfileKey key;
  std::string s = "keep";
  LONG l = 3;
  int16_t i = 3;
  EXPECT_EQ(FALSE, key.ReadString(&s, IDS_KEY_CROP));
  EXPECT_EQ(FALSE, key.WriteString("x", IDS_KEY_CROP));
  EXPECT_EQ(FALSE, key.ReadLong(&l, IDS_KEY_CROP));
  EXPECT_EQ(FALSE, key.WriteLong(5, IDS_KEY_CROP));
  EXPECT_EQ(FALSE, key.ReadInt(&i, IDS_KEY_CROP));
  EXPECT_EQ(FALSE, key.WriteInt(5, IDS_KEY_CROP));
  EXPECT_EQ("keep", s);
  EXPECT_EQ(3, l);
  EXPECT_EQ(3, i);
  EXPECT_EQ(before, ReadBytes(m_file));
}

TEST_F(ProfileTest, TheSectionOfTheInstanceCreatedLastServesEveryKey) {
  CProfileKey firstTasksKey;
  SetProfileSection("C:\\A\\devorla.DLL");
  EXPECT_EQ(TRUE, firstTasksKey.WriteInt(1, IDS_KEY_CROP));
  SetProfileSection("C:\\B\\devbanu.DLL");
  CProfileKey secondTasksKey;
  EXPECT_EQ(TRUE, firstTasksKey.WriteInt(2, IDS_KEY_CROP));
  EXPECT_EQ(TRUE, secondTasksKey.WriteInt(3, IDS_KEY_TEMPPATH));
  EXPECT_EQ("[C:\\A\\devorla.DLL]\r\nCrop=1\r\n[C:\\B\\devbanu.DLL]\r\nCrop=2\r\nTempPath=3\r\n", ReadBytes(m_file));
}

TEST_F(ProfileTest, WithoutAProfileFileNothingIsReadOrWritten) {
  zb::SetProfileFile("");
  CProfileKey key;
  LONG l = 9;
  EXPECT_EQ(FALSE, key.WriteLong(5, IDS_KEY_CROP));
  EXPECT_EQ(TRUE, key.ReadLong(&l, IDS_KEY_CROP));
  EXPECT_EQ(9, l);
  EXPECT_EQ("<missing>", ReadBytes(m_file));
}

TEST_F(ProfileTest, NamedSectionAccessForTheLog) {
  EXPECT_TRUE(zb::ProfileWriteString("Error Logging", "Debug", "On"));
  EXPECT_TRUE(zb::ProfileWriteInt("Error Logging", "LOGMODE", -3));
  EXPECT_EQ("[Error Logging]\r\nDebug=On\r\nLOGMODE=-3\r\n", ReadBytes(m_file));
  EXPECT_EQ("On", zb::ProfileGetString("Error Logging", "Debug"));
  EXPECT_EQ(65533, zb::ProfileGetInt("Error Logging", "LOGMODE", 3));
  EXPECT_EQ(3, zb::ProfileGetInt("Error Logging", "Missing", 3));
  EXPECT_EQ("dflt", zb::ProfileGetString("Error Logging", "Missing", "dflt"));
  EXPECT_FALSE(zb::ProfileWriteString("", "Debug", "On"));
  EXPECT_FALSE(zb::ProfileWriteString("Error Logging", "", "On"));
  EXPECT_FALSE(zb::ProfileWriteString("Error Logging", "Debug", nullptr));
  EXPECT_EQ("[Error Logging]\r\nDebug=On\r\nLOGMODE=-3\r\n", ReadBytes(m_file));
}

TEST_F(ProfileTest, LongValuesReadWhole) {
  std::string value(3000, 'v');
  CProfileKey key;
  EXPECT_EQ(TRUE, key.WriteString(value.c_str(), IDS_KEY_TEMPPATH));
  std::string s;
  EXPECT_EQ(TRUE, key.ReadString(&s, IDS_KEY_TEMPPATH));
  EXPECT_EQ(value, s);
}

}  // namespace
