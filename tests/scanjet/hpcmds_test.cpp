// The ScanJet's escape-command objects on their own: the CDB and data of a
// sequence, the parameter's formatting, and the parsing of replies.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "hpcmds.h"

namespace {

// The command's data as text, ESC as "ESC".
std::string Sent(CScsiCommand& cmd) {
  std::string text;
  for (DWORD i = 0; i < cmd.GetDataLength(); ++i)
    text += cmd.GetData()[i] == 0x1B ? std::string("ESC") : std::string(1, char(cmd.GetData()[i]));
  return text;
}

std::string Cdb(CScsiCommand& cmd) {
  std::string text;
  char b[4];
  for (DWORD i = 0; i < cmd.GetCdbLength(); ++i) {
    std::snprintf(b, sizeof b, "%02X ", cmd.GetCdb()[i]);
    text += b;
  }
  return text;
}

TEST(HpCommands, ASequenceIsTheDataOfOneSendWithItsLengthInTheCdb) {
  // Without a library nothing executes; the command is made all the same.
  CHpSettingsCommand s;
  EXPECT_EQ(0, s.SetXResolution(300));
  EXPECT_EQ("ESC*a300R", Sent(s));
  EXPECT_EQ("0A 00 00 00 07 00 ", Cdb(s));
  const struct {
    LONG value;
    const char* text;
  } cases[] = {{0, "ESC*a0L"}, {-127, "ESC*a-127L"}, {128, "ESC*a128L"},
               {65536 + 300, "ESC*a300L"}, {65535, "ESC*a-1L"}, {40000, "ESC*a-25536L"}};
  for (const auto& c : cases) {
    s.SetBrightness(c.value);
    EXPECT_EQ(c.text, Sent(s)) << c.value;
  }
  EXPECT_EQ(0, s.StartFlatbedScan());
  EXPECT_EQ("ESC*f0S", Sent(s));
  EXPECT_EQ("0A 00 00 00 05 00 ", Cdb(s));
  CHpResetCommand r;
  r.Reset();
  EXPECT_EQ("ESCE", Sent(r));
  CHpReadCmd read;
  BYTE buffer[70000];
  read.AttachData(buffer, sizeof buffer);
  EXPECT_EQ("08 00 01 11 70 00 ", Cdb(read));
}

TEST(HpCommands, RepliesAreParsedByTheAnswerLetterOfTheRequest) {
  const struct {
    const char* reply;
    char request;
    const char* text;
    LONG number;
  } cases[] = {
      {"\x1b*s25d0V", 'E', "0", 0},
      {"\x1b*s25d1V", 'E', "1", 1},
      {"\x1b*s1024d2550V", 'E', "2550", 2550},
      {"\x1b*s10323g1600V", 'H', "1600", 1600},
      {"\x1b*s10323k12V", 'L', "12", 12},
      {"\x1b*s10323p7V", 'R', "7", 7},
      {"\x1b*s10323t9V", 'U', "9", 9},
      {"*s1024d2550V", 'E', "", 0},  // no ESC, digits or not
      {"\x1b*s10323N", 'H', "", 0},
      {"\x1b*s1024d2550V", 'X', "", 0},
      {"\x1b*s3dC2520AV", 'E', "C2520A", 0},
      {"\x1b*s1024d12x4V", 'E', "12x4", 12},
  };
  for (const auto& c : cases) {
    CHpReplyCmd reply;
    ASSERT_EQ(1, reply.AllocateData(39));
    std::memcpy(reply.GetData(), c.reply, std::strlen(c.reply));
    EXPECT_EQ(c.text, reply.GetText(c.request)) << c.reply;
    EXPECT_EQ(c.number, reply.GetNumber(c.request)) << c.reply;
  }
  // Without "V" the text runs to the end of the 39-byte buffer.
  CHpReplyCmd reply;
  ASSERT_EQ(1, reply.AllocateData(39));
  std::memset(reply.GetData(), '7', 39);
  std::memcpy(reply.GetData(), "\x1b*s1025d", 8);
  EXPECT_EQ(std::string(31, '7'), reply.GetText('E'));
  EXPECT_EQ("08 00 00 00 27 00 ", Cdb(reply));
}

}  // namespace
