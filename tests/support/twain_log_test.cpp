#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "support/error_log.h"
#include "support/profile.h"
#include "support/twain_log.h"
#include "support_test.h"

using supporttest::DebugOutputCapture;
using supporttest::ReadBytes;
using supporttest::ScratchDir;

namespace {

// The log writes to the debugger output, where every dump arrives as one
// text, exactly as built.
class TwainLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    zb::SetProfileFile("");  // no profile: nothing read or written
    m_log.SetMode(0);
    m_log.Enable();
    m_fmt.SetLog(&m_log);
    CTwainLogFormatter::ResetLastIdentityForTest();
  }

  CErrorLog m_log;
  CTwainLogFormatter m_fmt;
  DebugOutputCapture m_out;
};

TW_IDENTITY Identity(TW_UINT32 id) {
  TW_IDENTITY i;
  std::memset(&i, 0, sizeof i);
  i.Id = id;
  i.Version.MajorNum = 1;
  i.Version.MinorNum = 7;
  i.Version.Language = 2;
  i.Version.Country = 1;
  std::strcpy(i.Version.Info, "1.7 build 3");
  i.ProtocolMajor = 1;
  i.ProtocolMinor = 9;
  i.SupportedGroups = 0x10003;
  std::strcpy(i.Manufacturer, "Acme");
  std::strcpy(i.ProductFamily, "Imaging");
  std::strcpy(i.ProductName, "Acquire Pro");
  return i;
}

TEST_F(TwainLogTest, ReturnCodes) {
  struct Case {
    TW_UINT16 rc;
    const char* text;
  } cases[] = {
      {0, "*** TWAIN Return Code = TWRC_SUCCESS"},     {1, "*** TWAIN Return Code = TWRC_FAILURE"},
      {2, "*** TWAIN Return Code = TWRC_CHECKSTATUS"}, {3, "*** TWAIN Return Code = TWRC_CANCEL"},
      {4, "*** TWAIN Return Code = TWRC_DSEVENT"},     {5, "*** TWAIN Return Code = TWRC_NOTDSEVENT"},
      {6, "*** TWAIN Return Code = TWRC_XFERDONE"},    {7, "*** TWAIN Return Code = TWRC_ENDOFLIST"},
      {8, "Unknown TWAIN Return Code."},               {0x8000, "Unknown TWAIN Return Code."},
  };
  for (const Case& c : cases) {
    m_out.Clear();
    EXPECT_EQ(1, m_fmt.LogReturnCode(c.rc));
    EXPECT_EQ(std::vector<std::string>{c.text}, m_out.Texts()) << c.rc;
  }
}

TEST_F(TwainLogTest, ConditionCodes) {
  struct Case {
    TW_UINT16 cc;
    const char* text;
  } cases[] = {
      {1, "*** TWAIN Condition Code = TWCC_BUMMER"},
      {2, "*** TWAIN Condition Code = TWCC_LOWMEMORY"},
      {3, "*** TWAIN Condition Code = TWCC_NODS"},
      {4, "*** TWAIN Condition Code = TWCC_MAXCONNECTIONS"},
      {6, "*** TWAIN Condition Code = TWCC_BADCAP"},
      {9, "*** TWAIN Condition Code = TWCC_BADPROTOCOL"},
      {10, "*** TWAIN Condition Code = TWCC_BADVALUE"},
      {11, "*** TWAIN Condition Code = TWCC_SEQERROR"},
      {12, "*** TWAIN Condition Code = TWCC_BADDEST"},
      {0, "Unknown TWAIN Condition Code 0"},
      {5, "Unknown TWAIN Condition Code 5"},
      {7, "Unknown TWAIN Condition Code 7"},
      {8, "Unknown TWAIN Condition Code 8"},
      {13, "Unknown TWAIN Condition Code 13"},
      {0xFFFF, "Unknown TWAIN Condition Code -1"},
  };
  for (const Case& c : cases) {
    m_out.Clear();
    EXPECT_EQ(1, m_fmt.LogConditionCode(c.cc));
    EXPECT_EQ(std::vector<std::string>{c.text}, m_out.Texts()) << c.cc;
  }
}

TEST_F(TwainLogTest, TripletsNameEveryGroupTypeAndMessage) {
  const char* head = "\n*** Twain Triplet:\n  DG = ";
  struct Case {
    TW_UINT32 dg;
    TW_UINT16 dat, msg;
    const char* text;
  } cases[] = {
      {1, 3, 0x401, "DG_CONTROL   DAT = DAT_IDENTITY   MSG = MSG_OPENDS"},
      {2, 0x104, 1, "DG_IMAGE   DAT = DAT_IMAGENATIVEXFER   MSG = MSG_GET"},
      {4, 1, 1, "Unknown Twain Data Group 4   DAT = DAT_CAPABILITY   MSG = MSG_GET"},
      {0x10001, 1, 1, "Unknown Twain Data Group 65537   DAT = DAT_CAPABILITY   MSG = MSG_GET"},
      {0, 1, 1, "Unknown Twain Data Group 0   DAT = DAT_CAPABILITY   MSG = MSG_GET"},
      {1, 0x10B, 1, "DG_CONTROL   DAT = Unknown Twain Data Type 267   MSG = MSG_GET"},
      {1, 0x8001, 1, "DG_CONTROL   DAT = Unknown Twain Data Type 32769   MSG = MSG_GET"},
      {1, 1, 0, "DG_CONTROL   DAT = DAT_CAPABILITY   MSG = Unknown Twain Message 0"},
      {1, 1, 8, "DG_CONTROL   DAT = DAT_CAPABILITY   MSG = Unknown Twain Message 8"},
  };
  for (const Case& c : cases) {
    m_out.Clear();
    EXPECT_EQ(1, m_fmt.LogTriplet(c.dg, c.dat, c.msg));
    EXPECT_EQ(std::vector<std::string>{std::string(head) + c.text}, m_out.Texts());
  }

  struct Named {
    TW_UINT16 value;
    const char* name;
  };
  const Named dats[] = {
      {0, "DAT_NULL"},           {1, "DAT_CAPABILITY"},         {2, "DAT_EVENT"},
      {3, "DAT_IDENTITY"},       {4, "DAT_PARENT"},             {5, "DAT_PENDINGXFERS"},
      {6, "DAT_SETUPMEMXFER"},   {7, "DAT_SETUPFILEXFER"},      {8, "DAT_STATUS"},
      {9, "DAT_USERINTERFACE"},  {10, "DAT_XFERGROUP"},         {0x101, "DAT_IMAGEINFO"},
      {0x102, "DAT_IMAGELAYOUT"}, {0x103, "DAT_IMAGEMEMXFER"},  {0x104, "DAT_IMAGENATIVEXFER"},
      {0x105, "DAT_IMAGEFILEXFER"}, {0x106, "DAT_CIECOLOR"},    {0x107, "DAT_GRAYRESPONSE"},
      {0x108, "DAT_RGBRESPONSE"}, {0x109, "DAT_JPEGCOMPRESSION"}, {0x10A, "DAT_PALETTE8"},
  };
  const Named msgs[] = {
      {1, "MSG_GET"},           {2, "MSG_GETCURRENT"},     {3, "MSG_GETDEFAULT"},  {4, "MSG_GETFIRST"},
      {5, "MSG_GETNEXT"},       {6, "MSG_SET"},            {7, "MSG_RESET"},       {0x101, "MSG_XFERREADY"},
      {0x102, "MSG_CLOSEDSREQ"}, {0x301, "MSG_OPENDSM"},   {0x302, "MSG_CLOSEDSM"}, {0x401, "MSG_OPENDS"},
      {0x402, "MSG_CLOSEDS"},   {0x403, "MSG_USERSELECT"}, {0x501, "MSG_DISABLEDS"}, {0x502, "MSG_ENABLEDS"},
      {0x601, "MSG_PROCESSEVENT"}, {0x701, "MSG_ENDXFER"},
  };
  EXPECT_EQ(21u, sizeof dats / sizeof dats[0]);
  EXPECT_EQ(18u, sizeof msgs / sizeof msgs[0]);
  for (const Named& d : dats) {
    m_out.Clear();
    m_fmt.LogTriplet(2, d.value, 6);
    EXPECT_EQ(std::vector<std::string>{std::string(head) + "DG_IMAGE   DAT = " + d.name + "   MSG = MSG_SET"},
              m_out.Texts());
  }
  for (const Named& m : msgs) {
    m_out.Clear();
    m_fmt.LogTriplet(1, 8, m.value);
    EXPECT_EQ(std::vector<std::string>{std::string(head) + "DG_CONTROL   DAT = DAT_STATUS   MSG = " + m.name},
              m_out.Texts());
  }
}

TEST_F(TwainLogTest, StateChanges) {
  EXPECT_EQ(1, m_fmt.LogStateChange(3, 4));
  EXPECT_EQ(1, m_fmt.LogStateChange(7, -1));
  EXPECT_EQ((std::vector<std::string>{"State change from 3 to 4.", "State change from 7 to -1."}), m_out.Texts());
  // Written through the log even though disabled: the log drops it.
  m_log.Disable();
  EXPECT_EQ(0, m_fmt.LogStateChange(4, 5));
  EXPECT_EQ(2u, m_out.Texts().size());
}

TEST_F(TwainLogTest, IdentityDumpWithTheStoredLabels) {
  TW_IDENTITY id = Identity(7);
  EXPECT_EQ(1, m_fmt.LogIdentity(&id));
  EXPECT_EQ(std::vector<std::string>{"*** TWAIN Identity Structure:\n   ID = 7"
                                     "\n   Version = 1.7"
                                     "\n   Lanuage = 2"
                                     "\n   Country = 1"
                                     "\n   Info = 1.7 build 3"
                                     "\n   Protocol = 1.9"
                                     "\n   Supported Groups = 65539"
                                     "\n   Manufacturer =Acme"
                                     "\n   ProductFamily =Imaging"
                                     "\n   ProductName =Acquire Pro"},
            m_out.Texts());
  EXPECT_EQ(7u, CTwainLogFormatter::GetLastIdentity());
}

TEST_F(TwainLogTest, IdentityDumpedOncePerId) {
  TW_IDENTITY a = Identity(7), b = Identity(8), first = Identity(1000);
  struct Step {
    const char* what;
    TW_IDENTITY* id;
    bool enabled;
    int answer;
    std::size_t dumps;  // dumps written so far
  } steps[] = {
      {"1000 as the very first identity", &first, true, 0, 0},
      {"7 while disabled", &a, false, 0, 0},
      {"7 again once enabled", &a, true, 0, 0},
      {"8", &b, true, 1, 1},
      {"8 again", &b, true, 0, 1},
      {"7 after 8", &a, true, 1, 2},
  };
  for (const Step& s : steps) {
    s.enabled ? m_log.Enable() : m_log.Disable();
    EXPECT_EQ(s.answer, m_fmt.LogIdentity(s.id)) << s.what;
    EXPECT_EQ(s.dumps, m_out.Texts().size()) << s.what;
    EXPECT_EQ(s.id->Id, CTwainLogFormatter::GetLastIdentity()) << s.what;
  }
  // The last Id is shared by every formatter.
  CTwainLogFormatter other;
  other.SetLog(&m_log);
  EXPECT_EQ(0, other.LogIdentity(&a));
  EXPECT_EQ(2u, m_out.Texts().size());
}

TEST_F(TwainLogTest, UnterminatedTextsAreCutAtTheirField) {
  TW_IDENTITY id = Identity(9);
  std::memset(id.ProductName, 'N', sizeof id.ProductName);
  EXPECT_EQ(1, m_fmt.LogIdentity(&id));
  ASSERT_EQ(1u, m_out.Texts().size());
  const std::string& text = m_out.Texts()[0];
  EXPECT_EQ("\n   ProductName =" + std::string(34, 'N'), text.substr(text.rfind('\n')));
}

TEST_F(TwainLogTest, NoLogOrDisabledLogWritesNothing) {
  CTwainLogFormatter none;
  TW_IDENTITY id = Identity(5);
  EXPECT_EQ(0, none.LogReturnCode(0));
  EXPECT_EQ(0, none.LogConditionCode(1));
  EXPECT_EQ(0, none.LogTriplet(1, 1, 1));
  EXPECT_EQ(0, none.LogStateChange(3, 4));
  EXPECT_EQ(0, none.LogIdentity(&id));
  EXPECT_EQ(1000u, CTwainLogFormatter::GetLastIdentity());  // without a log the Id is not taken
  EXPECT_EQ(0, none.SetLog(nullptr));
  EXPECT_EQ(0, none.LogReturnCode(0));

  m_log.Disable();
  EXPECT_EQ(0, m_fmt.LogReturnCode(0));
  EXPECT_EQ(0, m_fmt.LogConditionCode(1));
  EXPECT_EQ(0, m_fmt.LogTriplet(1, 1, 1));
  // An unreadable identity is ignored.
  m_log.Enable();
  EXPECT_EQ(0, m_fmt.LogIdentity(nullptr));
  EXPECT_EQ(0, m_fmt.LogIdentity(reinterpret_cast<const TW_IDENTITY*>(0x20)));
  EXPECT_TRUE(m_out.Texts().empty());
  // SetLog(null) keeps the log it had.
  EXPECT_EQ(0, m_fmt.SetLog(nullptr));
  EXPECT_EQ(1, m_fmt.LogReturnCode(0));
}

TEST(TwainLogFile, DumpsFollowEachOtherInTheLogFile) {
  ScratchDir dir;
  supporttest::FileLog log(dir.File("twain.log"));
  CTwainLogFormatter fmt;
  fmt.SetLog(&log);
  fmt.LogTriplet(1, 3, 0x401);
  fmt.LogReturnCode(0);
  fmt.LogStateChange(3, 4);
  EXPECT_EQ("\r\n*** Twain Triplet:\r\n  DG = DG_CONTROL   DAT = DAT_IDENTITY   MSG = MSG_OPENDS"
            "*** TWAIN Return Code = TWRC_SUCCESSState change from 3 to 4.",
            ReadBytes(dir.File("twain.log")));
}

}  // namespace
