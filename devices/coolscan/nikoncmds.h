// The CoolScan's text-command transport and its command vocabulary.
//
// A command is a short ASCII text sent as the data of SEND(10) (CDB 2A, data
// type 0, bytes 6-8 the length of the text with its CR LF). An answer is
// fetched with READ(10): first a 4-byte header whose bytes 1-2 (big-endian)
// give the body length N, then the body of N bytes whose last byte is no
// part of the content. An acknowledgement is one byte fetched with READ(10)
// data type 1; 6 (ACK) means success.
//
// Five command groups share the transport and differ only in their texts;
// they know nothing of the scanner's settings (every value is an argument)
// and report failure only through their results: nothing here throws, logs
// or shows a box, except the reader's "Cancel was not successful." box.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "devframe/scsicommand.h"

class CScsiScanner;

// Waits by reading the tick-count seam until at least `ms` have passed;
// pumps no messages.
void WaitMilliseconds(WORD ms);

// Acknowledgement waits: the first wait, the wait between tries and the most
// READs (350 + 100 x 250 ms).
constexpr WORD kAckFirstWaitMs = 350;
constexpr WORD kAckRetryWaitMs = 250;
constexpr int kAckReads = 101;
constexpr BYTE kAck = 6;

// SEND(10) of a command text.
class CNikonGroupSendCmd : public CScsiCommand {
 public:
  CNikonGroupSendCmd();
  // Bytes 6-8 the length (byte 5 = 0), then an owned buffer of it.
  WORD AllocateData(DWORD length) override;
  // Data out; non-zero = sent.
  virtual WORD Send();
};

// READ(10) of answers and acknowledgements.
class CNikonReplyReadCmd : public CReadCmd {
 public:
  CNikonReplyReadCmd();

  // One answer: the header, then the body. Into the caller's buffer when one
  // is attached and the body fits it; a body longer than the buffer is read
  // into an own buffer and only what fits is copied, the rest kept as the
  // overflow (GetOverflow). 1 read, 0 failed (a header announcing no body,
  // a failed or short READ, or a cancel: error word 5).
  WORD ReadReply();
  // 1 when an acknowledgement arrived and is 6.
  WORD WaitAck();
  // Content bytes of the last answer (body length less one).
  DWORD GetBodyLength() const { return m_wReplyLength ? m_wReplyLength - 1u : 0u; }
  // The content of the last answer when it went into the command's own
  // buffer (no caller's buffer, or one too small).
  const BYTE* GetContent() { return m_pContent; }
  // The content a caller's buffer had no room for.
  const std::vector<BYTE>& GetOverflow() const { return m_overflow; }
  void SetOwner(CScsiScanner* owner) { m_pOwner = owner; }
  const BYTE* GetHeader() const { return m_abHeader; }

 private:
  // The owner's cancel request: true when the transfer was cancelled.
  bool Cancelled();

  BYTE m_abHeader[4];
  WORD m_wReplyLength;
  CScsiScanner* m_pOwner;
  const BYTE* m_pContent;
  std::vector<BYTE> m_overflow;
};

// The sender of one group, with its reader.
class CNikonCommandGroup : public CNikonGroupSendCmd {
 public:
  CNikonCommandGroup();
  ~CNikonCommandGroup() override;
  CNikonCommandGroup(const CNikonCommandGroup&) = delete;
  CNikonCommandGroup& operator=(const CNikonCommandGroup&) = delete;

  void SetScsiLibrary(CScsiInterface* library) override;
  // Appends CR LF to the text and sends it.
  virtual WORD SendText();
  WORD ReadReply() { return m_pReader->ReadReply(); }
  CNikonReplyReadCmd* GetReader() { return m_pReader; }
  const std::string& GetText() const { return m_strText; }

 protected:
  // One command: the text, sent; the result of the send.
  WORD Send(const std::string& text);
  WORD Sendf(const char* format, ...);
  // The text, then the acknowledgement.
  WORD SendAck(const std::string& text);
  // The text, then its answer.
  WORD SendRead(const std::string& text);

  std::string m_strText;
  CNikonReplyReadCmd* m_pReader;
};

class CNikonFilmGroup : public CNikonCommandGroup {
 public:
  WORD ColourNegative() { return Send("CN"); }
  WORD ColourPositive() { return Send("CP"); }
  WORD MonoNegative() { return Send("MN"); }
  WORD MonoPositive() { return Send("MP"); }
  WORD SetUS(int value) { return Sendf("US%d", value); }
  // CB0 for negative, CB1 for positive film.
  WORD ColourBalance(bool positive, int red, int green, int blue, int us);
};

class CNikonExposureGroup : public CNikonCommandGroup {
 public:
  // Acknowledged; the library's mode word is 0 while it runs.
  WORD Measure();
  WORD ReadConditions() { return SendRead("RCND"); }
  // A 16-bit value of the last RCND answer at a byte offset (low byte first);
  // 0 once another text was sent.
  WORD Condition(DWORD offset);
  WORD MeasuredExposure() { return Condition(16); }
  WORD Exposure(int time) { return Sendf("AP%d", time); }
  WORD ExposureInit() { return Send("APIN"); }
  // Gray shift less 15; nothing sent (1) for 0.
  WORD GrayShift(int value);
  WORD ShiftOff() { return Send("SFT0"); }
  WORD ColourShift(int red, int green, int blue);
};

class CNikonToneGroup : public CNikonCommandGroup {
 public:
  WORD GainOn() { return Send("AGON"); }
  WORD GainOff() { return Send("AGOFF"); }
  WORD GammaA8Off() { return Send("GMA8-"); }
  WORD GammaA8() { return Send("GMA8"); }
  WORD GammaL8Off() { return Send("GML8-"); }
  WORD GammaL8() { return Send("GML8"); }
  WORD GammaSwitch(char c) { return Sendf("GMSW%c", c); }
  // The lookup table: its content and length; null on failure.
  const BYTE* ReadTable(DWORD* length);
  WORD GrayBrightness(int value);  // nothing sent (1) for 0
  WORD BrightnessOff() { return Send("BRT0"); }
  WORD ColourBrightness(int red, int green, int blue);
  WORD GrayContrast(int value);  // nothing sent (1) for 0
  WORD ContrastOff() { return Send("CNT0"); }
  WORD ColourContrast(int red, int green, int blue);
};

class CNikonAreaGroup : public CNikonCommandGroup {
 public:
  WORD ColourMode() { return Send("S_RGBD"); }
  WORD GrayMode() { return Send("S_RGBL"); }
  WORD ScanBox(int yOffset, int xOffset, int yStep, int xStep, int lines, int pixels) {
    return Sendf("BX %d,%d,%d,%d,%d,%d", yOffset, xOffset, yStep, xStep, lines, pixels);
  }
  WORD Focus(int position);
  WORD AveragingOn() { return Send("AVON"); }
  WORD AveragingOff() { return Send("AVOF"); }
};

// The RCB answer.
struct NikonRcb {
  WORD w1;
  WORD w2;
  BYTE b;
};

class CNikonUnitGroup : public CNikonCommandGroup {
 public:
  WORD Move(int position);  // acknowledged
  WORD Init() { return Send("INT"); }
  WORD InitMotor() { return Send("INM"); }
  NikonRcb ReadRcb(int which);
  std::string ReadVersion();  // "0" on failure
  BYTE ReadError();           // 0 on failure
  // The three numbers of the RMI answer; all 0 on failure.
  void ReadMachineInfo(DWORD* f0, DWORD* f1, DWORD* f2);
  WORD Eject() { return SendAck("EJ,R"); }
  WORD Cic() { return Send("CIC"); }
  WORD CicOff() { return Send("CICOF"); }
  WORD Interface(int value) { return Sendf("IF%d", value); }
};
