#include <gtest/gtest.h>

#include "afx/module.h"
#include "support/error_log.h"
#include "support/profile.h"
#include "support/string_ids.h"
#include "support_test.h"

using supporttest::DebugOutputCapture;
using supporttest::FileExists;
using supporttest::ReadBytes;
using supporttest::ScratchDir;
using supporttest::WriteBytes;

namespace {

std::string BesideThisModule(const std::string& name) {
  std::string path = afx::ModulePath();
  return path.substr(0, path.find_last_of('\\') + 1) + name;
}

class ErrorLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_profile = m_dir.File("dscore.INI");
    m_log = m_dir.File("trace.log");
    zb::SetProfileFile(m_profile);
  }
  void TearDown() override { zb::SetProfileFile(""); }

  // A profile whose "Error Logging" section holds these lines.
  void Settings(const std::string& lines) {
    WriteBytes(m_profile, "[Error Logging]\r\nLogFileName=" + m_log + "\r\n" + lines);
  }

  ScratchDir m_dir;
  std::string m_profile;
  std::string m_log;
};

TEST_F(ErrorLogTest, FreshProfileGetsTheDefaultFileBesideTheEngineAndLogsNothing) {
  {
    CErrorLog log;
    const std::string expected = BesideThisModule("zembrads.log");
    EXPECT_EQ(expected, log.GetFileName());
    EXPECT_EQ("[Error Logging]\r\nLogFileName=" + expected + "\r\n", ReadBytes(m_profile));
    EXPECT_EQ(3, log.GetMode());
    EXPECT_FALSE(log.IsEnabled());
    EXPECT_EQ(0, log.WriteLine("nothing\n"));
    EXPECT_FALSE(FileExists(expected));
  }
  // Shut-down writes the settings back: mode 3 reads "Off".
  EXPECT_EQ("[Error Logging]\r\nLogFileName=" + BesideThisModule("zembrads.log") + "\r\nLOGMODE=3\r\nDebug=Off\r\n",
            ReadBytes(m_profile));
}

TEST_F(ErrorLogTest, SettingsDecideModeAndEnabling) {
  struct Case {
    const char* settings;
    const char* writes[3];
    int answers[3];
    const char* file;  // the log file afterwards
  } cases[] = {
      {"LOGMODE=1\r\nDebug=On\r\n", {"A", "B", "\nC"}, {1, 1, 1}, "AB\r\nC"},
      {"LOGMODE=1\r\nDebug=on\r\n", {"A", "B", "C"}, {0, 0, 0}, "<missing>"},
      {"LOGMODE=1\r\nDebug=ON\r\n", {"A", "B", "C"}, {0, 0, 0}, "<missing>"},
      {"LOGMODE=1\r\nDebug=Off\r\n", {"A", "B", "C"}, {0, 0, 0}, "<missing>"},
      {"LOGMODE=1\r\n", {"A", "B", "C"}, {0, 0, 0}, "<missing>"},
      {"Debug=On\r\n", {"A", "B", "C"}, {1, 0, 0}, "<missing>"},
      {"LOGMODE=3\r\nDebug=On\r\n", {"A", "B", "C"}, {1, 0, 0}, "<missing>"},
      {"LOGMODE=2\r\nDebug=On\r\n", {"A", "B", "C"}, {1, 1, 1}, "<missing>"},
      {"LOGMODE=7\r\nDebug=On\r\n", {"A", "B", "C"}, {1, 1, 1}, "<missing>"},
  };
  for (const Case& c : cases) {
    DeleteFileA(m_log.c_str());
    Settings(c.settings);
    CErrorLog log;
    EXPECT_EQ(m_log, log.GetFileName()) << c.settings;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(c.answers[i], log.WriteLine(c.writes[i])) << c.settings << " write " << i;
    EXPECT_EQ(c.file, ReadBytes(m_log)) << c.settings;
  }
}

TEST_F(ErrorLogTest, ModeZeroWritesToTheDebuggerOutputUnchanged) {
  Settings("LOGMODE=0\r\nDebug=On\r\n");
  CErrorLog log;
  DebugOutputCapture capture;
  EXPECT_EQ(1, log.WriteLine("first\n"));
  EXPECT_EQ(1, log.WriteLine("second"));
  EXPECT_EQ((std::vector<std::string>{"first\n", "second"}), capture.Texts());
  EXPECT_FALSE(FileExists(m_log));
}

TEST_F(ErrorLogTest, ModeOneAppendsToAnExistingFileWithoutLineEnds) {
  WriteBytes(m_log, "old\r\n");
  Settings("LOGMODE=1\r\nDebug=On\r\n");
  CErrorLog log;
  EXPECT_EQ(1, log.WriteLine("Initialized."));
  EXPECT_EQ(1, log.WriteLine("two\nlines\n"));
  EXPECT_EQ(1, log.WriteLine(""));
  EXPECT_EQ("old\r\nInitialized.two\r\nlines\r\n", ReadBytes(m_log));
}

TEST_F(ErrorLogTest, AFailingWriteDropsTheTextAndNeverThrows) {
  Settings("LOGMODE=1\r\nDebug=On\r\n");
  CErrorLog log;
  struct Case {
    const char* what;
    std::string name;
  } cases[] = {
      {"missing directory", m_dir.File("no\\such\\dir\\x.log")},
      {"a directory", m_dir.Path()},
      {"empty name", ""},
  };
  for (const Case& c : cases) {
    log.SetFileName(c.name.c_str());
    int answer = -1;
    EXPECT_NO_THROW(answer = log.WriteLine("lost")) << c.what;
    EXPECT_EQ(0, answer) << c.what;
    EXPECT_EQ(0, LOGSTRING(&log, "lost")) << c.what;
  }
  EXPECT_EQ((std::vector<std::string>{"dscore.INI"}), supporttest::ListDir(m_dir.Path()));
  // The log goes on working once the file can be written again.
  log.SetFileName(m_log.c_str());
  EXPECT_EQ(1, log.WriteLine("kept"));
  EXPECT_EQ("kept", ReadBytes(m_log));
}

TEST_F(ErrorLogTest, RunTimeChangesAndSavedSettings) {
  struct Case {
    WORD mode;
    bool enabled;
    const char* debug;  // what shut-down writes
  } cases[] = {
      {1, false, "On"},  // the mode decides, not the enabled flag
      {1, true, "On"},
      {0, false, "On"},
      {2, true, "On"},
      {3, true, "Off"},
  };
  for (const Case& c : cases) {
    DeleteFileA(m_profile.c_str());
    {
      CErrorLog log;
      EXPECT_EQ(1, log.SetMode(c.mode));
      EXPECT_EQ(c.mode, log.GetMode());
      log.SetFileName(m_log.c_str());
      EXPECT_EQ(1, c.enabled ? log.Enable() : log.Disable());
      EXPECT_EQ(c.enabled, log.IsEnabled());
    }
    EXPECT_EQ("[Error Logging]\r\nLogFileName=" + m_log + "\r\nLOGMODE=" + std::to_string(c.mode) +
                  "\r\nDebug=" + c.debug + "\r\n",
              ReadBytes(m_profile));
  }
}

TEST_F(ErrorLogTest, StringIdsAndNumbers) {
  Settings("LOGMODE=1\r\nDebug=On\r\n");
  CErrorLog log;
  EXPECT_EQ(1, log.WriteStringId(IDS_KEY_CROP));
  EXPECT_EQ(1, log.WriteStringId(1));  // no text
  EXPECT_EQ(1, log.WriteNumber(-5));
  EXPECT_EQ(1, log.WriteNumber(32767));
  EXPECT_EQ("Cropunknown error!    -5    32767", ReadBytes(m_log));
  log.Disable();
  EXPECT_EQ(1, log.WriteStringId(IDS_KEY_CROP));
  EXPECT_EQ(0, log.WriteNumber(1));
  EXPECT_EQ("Cropunknown error!    -5    32767", ReadBytes(m_log));
}

TEST_F(ErrorLogTest, LogStringWritesForDeviceModulesAndIgnoresBadPointers) {
  Settings("LOGMODE=1\r\nDebug=On\r\n");
  CErrorLog log;
  LOGSTRINGPROC logString = &LOGSTRING;
  EXPECT_EQ(TRUE, logString(&log, "from a device\n"));
  EXPECT_EQ(FALSE, logString(nullptr, "lost"));
  EXPECT_EQ(FALSE, logString(reinterpret_cast<void*>(0x10), "lost"));
  EXPECT_EQ(FALSE, logString(&log, nullptr));
  EXPECT_EQ("from a device\r\n", ReadBytes(m_log));
}

// The export as a device module meets it: by the name "LogString" and by
// ordinal 21 of a library built from the same code and .def lines.
TEST_F(ErrorLogTest, LogStringIsExportedByNameAndOrdinal) {
  HMODULE lib = LoadLibraryA("support_logfixture.dll");
  ASSERT_NE(nullptr, lib);
  FARPROC byName = GetProcAddress(lib, "LogString");
  FARPROC upper = GetProcAddress(lib, "LOGSTRING");
  FARPROC byOrdinal = GetProcAddress(lib, MAKEINTRESOURCEA(21));
  ASSERT_NE(nullptr, byName);
  EXPECT_EQ(byName, upper);
  EXPECT_EQ(byName, byOrdinal);
  typedef void*(WINAPI * OpenProc)(const char*);
  typedef void(WINAPI * CloseProc)(void*);
  OpenProc open = reinterpret_cast<OpenProc>(GetProcAddress(lib, "FixtureOpenLog"));
  CloseProc close = reinterpret_cast<CloseProc>(GetProcAddress(lib, "FixtureCloseLog"));
  ASSERT_TRUE(open && close);
  void* log = open(m_log.c_str());
  ASSERT_NE(nullptr, log);
  LOGSTRINGPROC logString = reinterpret_cast<LOGSTRINGPROC>(byName);
  EXPECT_EQ(TRUE, logString(log, "A"));
  EXPECT_EQ(TRUE, logString(log, "B"));
  EXPECT_EQ(FALSE, logString(nullptr, "C"));
  close(log);
  FreeLibrary(lib);
  EXPECT_EQ("AB", ReadBytes(m_log));
}

}  // namespace
