// The ScanJet's transport and its escape commands. The scanner is a SCSI
// processor device: every command is an escape sequence of its control
// language sent as the data of SEND(6); inquiry replies (and the image)
// come back as the data of RECEIVE(6).
//
// One escape-command object serves one group of sequences: each use replaces
// its text and, for an inquiry, its reply buffer, so an answer must be taken
// before the next inquiry on the same object. A failed SEND or RECEIVE is
// not retried beyond the BUSY retry of every command: numeric inquiries then
// answer 0, text inquiries the empty text.
#pragma once

#include <windows.h>

#include <string>

#include "devframe/scsicommand.h"

// SEND(6): CDB 0A 00 n2 n1 n0 00, the length written whenever the data is
// allocated.
class CHpWriteCmd : public CScsiCommand {
 public:
  CHpWriteCmd();
  WORD AllocateData(DWORD length) override;
  // Executes with the data going to the scanner; non-zero = success.
  virtual WORD Send();

 protected:
  void SetLength(DWORD length);
};

// RECEIVE(6): CDB 08 00 n2 n1 n0 00, the length written whenever the data
// is allocated or attached.
class CHpReadCmd : public CScsiCommand {
 public:
  CHpReadCmd();
  explicit CHpReadCmd(DWORD length);
  WORD AttachData(void* buffer, DWORD length) override;
  WORD AllocateData(DWORD length) override;
  WORD TransferInChunks(DWORD unit, SCSIPROGRESSPROC progress, SCSICANCELPROC cancel, void* context,
                        WORD mode) override;
  // Executes with the data coming from the scanner; non-zero = success.
  virtual WORD Send();

 private:
  void SetLength(DWORD length);
};

// The receiving half of an escape command: the reply of the last inquiry.
class CHpReplyCmd : public CHpReadCmd {
 public:
  // The value text of the reply to a request of that kind letter (E, H, L,
  // R, U): the bytes after the answer letter (d, g, k, p, t) up to the first
  // "V" or the end of the buffer; "" when the reply does not start with ESC,
  // the letter is not known or not in the reply.
  std::string GetText(char request);
  // The text's leading decimal digits as a number; 0 without digits.
  LONG GetNumber(char request);
};

class CHpEscapeCommand : public CHpWriteCmd {
 public:
  CHpEscapeCommand();
  ~CHpEscapeCommand() override;
  void SetScsiLibrary(CScsiInterface* library) override;
  // The text as the data of one SEND (no terminating zero).
  WORD Send() override;

  const std::string& GetText() const { return m_strText; }
  CHpReplyCmd* GetReply() const { return m_pReply; }

 protected:
  // The stored pattern with the low 16 bits of the value printed signed,
  // sent at once.
  WORD SendEscapeCommand(const char* pattern, LONG value);
  WORD SendEscapeCommand(const char* text);
  // ESC *s with the suffix (its last letter replaced by the kind for H and
  // L), then a 39-byte RECEIVE: the number, or the text; 0 and "" on any
  // failure.
  LONG InquireScannerValue(const char* suffix, char kind);
  std::string InquireScannerText(const char* suffix);

  std::string m_strText;
  CHpReplyCmd* m_pReply;  // owned

 private:
  bool Inquire(const char* suffix, char kind);
};

// Settings, the window, the sheet feeder and the start of a scan.
class CHpSettingsCommand : public CHpEscapeCommand {
 public:
  WORD StartFlatbedScan() { return SendEscapeCommand("\033*f0S"); }
  WORD StartFeederScan() { return SendEscapeCommand("\033*u0S"); }
  WORD LoadSheet() { return SendEscapeCommand("\033*u%dX", 0); }
  WORD UnloadSheet() { return SendEscapeCommand("\033*u%dU", 0); }
  WORD SetXResolution(LONG dpi) { return SendEscapeCommand("\033*a%dR", dpi); }
  WORD SetYResolution(LONG dpi) { return SendEscapeCommand("\033*a%dS", dpi); }
  WORD SetXScale(LONG percent) { return SendEscapeCommand("\033*a%dE", percent); }
  WORD SetYScale(LONG percent) { return SendEscapeCommand("\033*a%dF", percent); }
  WORD SetLeft(LONG units) { return SendEscapeCommand("\033*f%dX", units); }
  WORD SetTop(LONG units) { return SendEscapeCommand("\033*f%dY", units); }
  WORD SetWidth(LONG units) { return SendEscapeCommand("\033*f%dP", units); }
  WORD SetHeight(LONG units) { return SendEscapeCommand("\033*f%dQ", units); }
  WORD SetDataType(LONG type) { return SendEscapeCommand("\033*a%dT", type); }
  WORD SetDataWidth(LONG bits) { return SendEscapeCommand("\033*a%dG", bits); }
  WORD SetHalftone(LONG pattern) { return SendEscapeCommand("\033*a%dJ", pattern); }
  WORD SetInverse(LONG on) { return SendEscapeCommand("\033*a%dI", on); }
  WORD SetAutoBackground(LONG on) { return SendEscapeCommand("\033*a%dB", on); }
  WORD SetBrightness(LONG level) { return SendEscapeCommand("\033*a%dL", level); }
  WORD SetContrast(LONG level) { return SendEscapeCommand("\033*a%dK", level); }
  WORD SetMirror(LONG on) { return SendEscapeCommand("\033*a%dM", on); }
  WORD SetWindowOption(LONG value) { return SendEscapeCommand("\033*f%dL", value); }
};

// Inquiries of the scanner's values.
class CHpInquiryCommand : public CHpEscapeCommand {
 public:
  LONG PixelsPerLine() { return InquireScannerValue("1024E", 'E'); }
  LONG BytesPerLine() { return InquireScannerValue("1025E", 'E'); }
  LONG Lines() { return InquireScannerValue("1026E", 'E'); }
  LONG Inquiry1028() { return InquireScannerValue("1028E", 'E'); }
  LONG FeederInstalled() { return InquireScannerValue("24E", 'E'); }
  LONG PaperInFeeder() { return InquireScannerValue("25E", 'E'); }
  // kind 'H' (largest) or 'L' (smallest).
  LONG XResolution(char kind) { return InquireScannerValue("10323R", kind); }
  LONG YResolution(char kind) { return InquireScannerValue("10324R", kind); }
  LONG XExtent() { return InquireScannerValue("10481R", 'H'); }
  LONG YExtent() { return InquireScannerValue("10482R", 'H'); }
  LONG DataWidth(char kind) { return InquireScannerValue("10312R", kind); }
  std::string Text3() { return InquireScannerText("3E"); }
  std::string Text10() { return InquireScannerText("10E"); }
  std::string Text9() { return InquireScannerText("9E"); }
  std::string Text4() { return InquireScannerText("4E"); }
};

// The scanner's error state.
class CHpErrorCommand : public CHpEscapeCommand {
 public:
  WORD ClearError() { return SendEscapeCommand("\033*oE"); }
  LONG CurrentError() { return InquireScannerValue("259E", 'E'); }
};

class CHpResetCommand : public CHpEscapeCommand {
 public:
  WORD Reset() { return SendEscapeCommand("\033E"); }
};
