/*
 * Turns control-language text into SCSI traffic: a sequence goes out as the data of a SEND, and an
 * inquiry then fetches its answer with a RECEIVE. Inquire joins the two halves, the escape command
 * itself and the reply object it owns, and GetText and GetNumber cut the value out of the reply.
 * The last letter of the stored text decides which answer letter is looked for, so the text must
 * stay unchanged until the answer has been taken.
 */
#include "hpcmds.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr BYTE kEsc = 0x1B;
// Room of one formatted sequence, terminating zero included.
constexpr size_t kSequenceRoom = 50;
// What one inquiry's RECEIVE asks for.
constexpr DWORD kReplyBytes = 39;

// The 32-bit length big-endian into CDB bytes 1-4, then byte 1 cleared: bytes
// 2-4 hold its low 24 bits.
void WriteLength(CScsiCommand& cmd, DWORD length) {
  cmd.SetCdbByte(1, 0);
  // 39 bytes go out as 00 00 27. A length of 0x1000000 or more loses its top byte here, so one
  // transfer has to stay below 16 MB.
  cmd.SetCdbByte(2, static_cast<BYTE>(length >> 16));
  cmd.SetCdbByte(3, static_cast<BYTE>(length >> 8));
  cmd.SetCdbByte(4, static_cast<BYTE>(length));
}

}  // namespace

// --- SEND and RECEIVE -----------------------------------------------------------------

CHpWriteCmd::CHpWriteCmd() : CScsiCommand(6, {kOpSend6}) {}

void CHpWriteCmd::SetLength(DWORD length) { WriteLength(*this, length); }

WORD CHpWriteCmd::AllocateData(DWORD length) {
  SetLength(length);
  return CScsiCommand::AllocateData(length);
}

WORD CHpWriteCmd::Send() { return Execute(kScsiModeDataOut); }

CHpReadCmd::CHpReadCmd() : CScsiCommand(6, {kOpRead6}) {}

CHpReadCmd::CHpReadCmd(DWORD length) : CHpReadCmd() { AllocateData(length); }

void CHpReadCmd::SetLength(DWORD length) { WriteLength(*this, length); }

WORD CHpReadCmd::AttachData(void* buffer, DWORD length) {
  SetLength(length);
  return CScsiCommand::AttachData(buffer, length);
}

WORD CHpReadCmd::AllocateData(DWORD length) {
  SetLength(length);
  return CScsiCommand::AllocateData(length);
}

WORD CHpReadCmd::TransferInChunks(DWORD unit, SCSIPROGRESSPROC progress, SCSICANCELPROC cancel, void* context,
                                  WORD mode) {
  return CScsiCommand::TransferInChunks(unit, progress, cancel, context, static_cast<BYTE>(mode));
}

WORD CHpReadCmd::Send() { return Execute(kScsiModeDataIn); }

// --- replies ---------------------------------------------------------------------------

std::string CHpReplyCmd::GetText(char request) {
  const BYTE* data = GetData();
  const DWORD length = GetDataLength();
  if (!data || length == 0 || data[0] != kEsc) return "";
  char answer;
  switch (request) {
    case 'E': answer = 'd'; break;
    case 'H': answer = 'g'; break;
    case 'L': answer = 'k'; break;
    case 'R': answer = 'p'; break;
    case 'U': answer = 't'; break;
    default: return "";
  }
  const BYTE* end = data + length;
  // The first occurrence of the answer letter counts. For request E, a reply of ESC *s1024d2550V
  // is cut after the "d" and before the "V", giving "2550".
  const BYTE* at = static_cast<const BYTE*>(std::memchr(data, answer, length));
  if (!at) return "";
  std::string text;
  for (const BYTE* p = at + 1; p < end && *p != 'V'; ++p) text += static_cast<char>(*p);
  return text;
}

LONG CHpReplyCmd::GetNumber(char request) {
  const std::string text = GetText(request);
  LONG value = 0;
  for (char c : text) {
    // A sign or a blank ends the number as well, so a negative value comes out as 0, which a
    // caller cannot tell from a failed inquiry.
    if (c < '0' || c > '9') break;
    value = value * 10 + (c - '0');
  }
  return value;
}

// --- escape commands ---------------------------------------------------------------------

CHpEscapeCommand::CHpEscapeCommand() : m_pReply(new CHpReplyCmd) {}

CHpEscapeCommand::~CHpEscapeCommand() { delete m_pReply; }

void CHpEscapeCommand::SetScsiLibrary(CScsiInterface* library) {
  CHpWriteCmd::SetScsiLibrary(library);
  // The reply is a command in its own right and executes its own RECEIVE, so it needs the same
  // library as the SEND.
  m_pReply->SetScsiLibrary(library);
}

WORD CHpEscapeCommand::Send() {
  const DWORD n = static_cast<DWORD>(m_strText.size());
  if (!AllocateData(n)) return 0;
  if (n) std::memcpy(GetData(), m_strText.data(), n);
  return CHpWriteCmd::Send();
}

WORD CHpEscapeCommand::SendEscapeCommand(const char* pattern, LONG value) {
  char text[kSequenceRoom];
  // The detour through short keeps negative levels: -27 with the pattern for brightness gives ESC
  // *a-27L, while 65535 would be printed as -1.
  std::snprintf(text, sizeof text, pattern, static_cast<int>(static_cast<short>(LOWORD(value))));
  m_strText = text;
  return Send();
}

WORD CHpEscapeCommand::SendEscapeCommand(const char* text) {
  m_strText = text;
  return Send();
}

bool CHpEscapeCommand::Inquire(const char* suffix, char kind) {
  m_strText = "\033*s";
  m_strText += suffix;
  // "10323R" with kind H is sent as ESC *s10323H and answered after a "g"; with kind E the suffix
  // goes out as it stands. The suffix must not be empty, or the "s" of the prefix would be
  // replaced.
  if (kind == 'H' || kind == 'L') m_strText.back() = kind;
  if (!Send()) return false;
  if (!m_pReply->AllocateData(kReplyBytes)) return false;
  return m_pReply->Send() != 0;
}

LONG CHpEscapeCommand::InquireScannerValue(const char* suffix, char kind) {
  if (!Inquire(suffix, kind)) return 0;
  return m_pReply->GetNumber(m_strText.back());
}

std::string CHpEscapeCommand::InquireScannerText(const char* suffix) {
  if (!Inquire(suffix, 'E')) return "";
  return m_pReply->GetText(m_strText.back());
}
