/*
 * Sends short text commands to the scanner over SCSI and fetches what comes back, either an
 * acknowledgement byte or an answer in two READs. A group method forms its text, Send stores it in
 * m_strText and puts it out, and the group's own reader then fetches the reply. Answer content
 * stays in the reader's buffer, so a caller must take what it needs before the same group reads
 * again. Methods that only send report no more than that the text went out.
 */
#include "nikoncmds.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "afx/module.h"
#include "afx/seams.h"
#include "devframe/scsi_res.h"
#include "devframe/scsiscanner.h"

namespace {

constexpr BYTE kAnswerType = 0;
constexpr BYTE kAckType = 1;
constexpr WORD kCancelled = 5;
// Room for one formatted command text.
constexpr size_t kTextRoom = 100;

}  // namespace

// The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 it gives
// 32.
void WaitMilliseconds(WORD ms) {
  const DWORD start = afx::GetTickCount();
  while (afx::GetTickCount() - start < ms) {
  }
}

// --- the sender -----------------------------------------------------------------

CNikonGroupSendCmd::CNikonGroupSendCmd() : CScsiCommand(10, {kOpSend10}) {}

WORD CNikonGroupSendCmd::AllocateData(DWORD length) {
  SetCdbByte(5, 0);
  SetCdbByte(6, static_cast<BYTE>(length >> 16));
  SetCdbByte(7, static_cast<BYTE>(length >> 8));
  SetCdbByte(8, static_cast<BYTE>(length));
  return CScsiCommand::AllocateData(length);
}

WORD CNikonGroupSendCmd::Send() { return Execute(kScsiModeDataOut); }

// --- the reader -----------------------------------------------------------------

CNikonReplyReadCmd::CNikonReplyReadCmd()
    : m_abHeader{0, 0, 0, 0}, m_wReplyLength(0), m_pOwner(nullptr), m_pContent(nullptr) {
  SetRetryOnBusy(1);
}

// With no owner there is nobody to ask, and reading goes on. A failed abort offers Retry;
// declining it returns false, so ReadReply carries on as if no cancel had been asked for.
bool CNikonReplyReadCmd::Cancelled() {
  if (!m_pOwner || !ScsiAbortCallback(m_pOwner)) return false;
  for (;;) {
    if (m_pLibrary->AbortCommand()) {
      m_pLibrary->ReleaseTransfer();
      m_wError = kCancelled;
      return true;
    }
    const std::string text = afx::LoadString(IDS_SCSI_CANCEL_FAILED);
    const std::string caption = afx::LoadString(IDS_SCSI_CANCEL_CAPTION);
    if (afx::MessageBox(nullptr, text.c_str(), caption.c_str(), MB_RETRYCANCEL | MB_ICONEXCLAMATION) != IDRETRY)
      return false;
  }
}

WORD CNikonReplyReadCmd::ReadReply() {
  // Cleared before anything can fail, so a failed read leaves the content null while
  // m_wReplyLength may still hold an older length. Test the result or the content before using
  // GetBodyLength.
  m_pContent = nullptr;
  m_overflow.clear();
  if (Cancelled()) return 0;
  SetDataTypeCode(kAnswerType);
  BYTE* caller = nullptr;
  DWORD room = 0;
  // An attached buffer is set aside so that the four header bytes go into a buffer of the
  // command's own. It serves one answer; attach it again before the next.
  if (m_pData && !m_wOwnsData) {
    caller = m_pData;
    room = m_dwDataLength;
    m_pData = nullptr;
    m_dwDataLength = 0;
  }

  if (!AllocateData(4)) return 0;
  const WORD gotHeader = Execute(kScsiModeDataIn);
  std::memcpy(m_abHeader, m_pData, 4);
  m_wReplyLength = static_cast<WORD>((m_abHeader[1] << 8) | m_abHeader[2]);
  if (!gotHeader) return 0;
  // A body must at least hold its closing byte.
  if (m_wReplyLength == 0) return 0;

  const DWORD body = m_wReplyLength;
  const DWORD content = body - 1;
  // The body goes straight into the caller's buffer only when all of it
  // fits; otherwise through an own buffer, so nothing is written past the
  // caller's room.
  const bool direct = caller && body <= room;
  // On this path the closing byte lands in the caller's buffer too, just after the content, where
  // the caller's next block overwrites it.
  if (direct) {
    AttachData(caller, body);
  } else if (!AllocateData(body)) {
    return 0;
  }
  if (!Execute(kScsiModeDataIn)) return 0;
  // A body that came short is no answer.
  ScsiStatus status = {};
  if (m_pLibrary->GetStatus(&status) && status.dwResidual != 0) return 0;
  if (caller && !direct) {
    // With room for 4096, a body of 4097 is not direct, yet all 4096 content bytes are placed and
    // the overflow stays empty. A body of 5001 places 4096 and keeps 904.
    const DWORD placed = content < room ? content : room;
    std::memcpy(caller, m_pData, placed);
    m_overflow.assign(m_pData + placed, m_pData + content);
  } else if (!caller) {
    m_pContent = m_pData;
  }
  return 1;
}

WORD CNikonReplyReadCmd::WaitAck() {
  SetDataTypeCode(kAckType);
  if (!AllocateData(1)) return 0;
  m_pData[0] = 0;
  WaitMilliseconds(kAckFirstWaitMs);
  WORD ok = Execute(kScsiModeDataIn);
  // Only a failed READ is tried again; a byte other than kAck ends the wait at once. The waits add
  // up to 350 + 100 x 250 = 25350 ms at most.
  for (int reads = 1; !ok && reads < kAckReads; ++reads) {
    WaitMilliseconds(kAckRetryWaitMs);
    ok = Execute(kScsiModeDataIn);
  }
  return ok && m_pData[0] == kAck ? 1 : 0;
}

// --- the groups -----------------------------------------------------------------

CNikonCommandGroup::CNikonCommandGroup() : m_pReader(new CNikonReplyReadCmd) {}

CNikonCommandGroup::~CNikonCommandGroup() { delete m_pReader; }

// The reader is a command of its own and needs the library pointer as well, or texts would go out
// and no reply could be fetched.
void CNikonCommandGroup::SetScsiLibrary(CScsiInterface* library) {
  CNikonGroupSendCmd::SetScsiLibrary(library);
  m_pReader->SetScsiLibrary(library);
}

WORD CNikonCommandGroup::SendText() {
  // The line end is added to m_strText itself, so the text must be set afresh for each command, as
  // Send does; a repeated SendText would add a second line end.
  m_strText += "\r\n";
  if (!AllocateData(static_cast<DWORD>(m_strText.size()))) return 0;
  std::memcpy(GetData(), m_strText.data(), m_strText.size());
  return CNikonGroupSendCmd::Send();
}

WORD CNikonCommandGroup::Send(const std::string& text) {
  m_strText = text;
  return SendText();
}

WORD CNikonCommandGroup::Sendf(const char* format, ...) {
  char text[kTextRoom];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return Send(text);
}

// A failed send skips the wait for the acknowledgement, which could otherwise last over 25
// seconds.
WORD CNikonCommandGroup::SendAck(const std::string& text) { return Send(text) && m_pReader->WaitAck() ? 1 : 0; }

WORD CNikonCommandGroup::SendRead(const std::string& text) {
  return Send(text) && m_pReader->ReadReply() ? 1 : 0;
}

WORD CNikonFilmGroup::ColourBalance(bool positive, int red, int green, int blue, int us) {
  return Sendf("CB%d,%d,%d,%d,US%d", positive ? 1 : 0, red, green, blue, us);
}

WORD CNikonExposureGroup::Measure() {
  CScsiInterface* library = GetScsiLibrary();
  const WORD previous = library ? library->SetMode(0) : 0;
  const WORD result = SendAck("PR,R");
  if (library) library->SetMode(previous);
  return result;
}

WORD CNikonExposureGroup::Condition(DWORD offset) {
  // The stored text tells whether the reader still holds an RCND answer, since a later command of
  // this group replaces it. Offset 16 needs 18 content bytes; a shorter answer gives 0.
  if (m_strText.find("RCND") == std::string::npos) return 0;
  const BYTE* c = m_pReader->GetContent();
  if (!c || offset + 2 > m_pReader->GetBodyLength()) return 0;
  return static_cast<WORD>(c[offset] | (c[offset + 1] << 8));
}

WORD CNikonExposureGroup::GrayShift(int value) { return value == 0 ? 1 : Sendf("SFT%+d", value); }

WORD CNikonExposureGroup::ColourShift(int red, int green, int blue) {
  return Sendf("SFT%+d,%+d,%+d", red, green, blue);
}

const BYTE* CNikonToneGroup::ReadTable(DWORD* length) {
  if (length) *length = 0;
  if (!SendRead("RLUT")) return nullptr;
  if (length) *length = m_pReader->GetBodyLength();
  return m_pReader->GetContent();
}

WORD CNikonToneGroup::GrayBrightness(int value) { return value == 0 ? 1 : Sendf("BRT%+1d", value); }

WORD CNikonToneGroup::ColourBrightness(int red, int green, int blue) {
  return Sendf("BRT%+1d,%+1d,%+1d", red, green, blue);
}

WORD CNikonToneGroup::GrayContrast(int value) { return value == 0 ? 1 : Sendf("CNT%+1d", value); }

WORD CNikonToneGroup::ColourContrast(int red, int green, int blue) {
  return Sendf("CNT%+1d,%+1d,%+1d", red, green, blue);
}

WORD CNikonAreaGroup::Focus(int position) {
  char text[kTextRoom];
  // Only the low byte of the position is sent: 300 becomes F44,R.
  std::snprintf(text, sizeof text, "F%d,R", position & 0xFF);
  return SendAck(text);
}

WORD CNikonUnitGroup::Move(int position) {
  char text[kTextRoom];
  std::snprintf(text, sizeof text, "MV%d,R", position);
  return SendAck(text);
}

NikonRcb CNikonUnitGroup::ReadRcb(int which) {
  NikonRcb r = {0, 0, 0};
  char text[kTextRoom];
  std::snprintf(text, sizeof text, "RCB%d", which);
  if (!SendRead(text)) return r;
  const BYTE* c = m_pReader->GetContent();
  // Two words, low byte first, and one more byte: 0x34, 0x12 gives 0x1234.
  if (!c || m_pReader->GetBodyLength() < 5) return r;
  r.w1 = static_cast<WORD>(c[0] | (c[1] << 8));
  r.w2 = static_cast<WORD>(c[2] | (c[3] << 8));
  r.b = c[4];
  return r;
}

std::string CNikonUnitGroup::ReadVersion() {
  if (!SendRead("RVER") || !m_pReader->GetContent()) return "0";
  return std::string(reinterpret_cast<const char*>(m_pReader->GetContent()), m_pReader->GetBodyLength());
}

BYTE CNikonUnitGroup::ReadError() {
  // A body of one byte is a good read with no content, hence the length test.
  if (!SendRead("RER") || !m_pReader->GetContent() || m_pReader->GetBodyLength() < 1) return 0;
  return m_pReader->GetContent()[0];
}

void CNikonUnitGroup::ReadMachineInfo(DWORD* f0, DWORD* f1, DWORD* f2) {
  *f0 = *f1 = *f2 = 0;
  if (!SendRead("RMI")) return;
  const BYTE* c = m_pReader->GetContent();
  if (!c) return;
  // Three fields of exactly five characters, by position.
  const std::string body(reinterpret_cast<const char*>(c), m_pReader->GetBodyLength());
  DWORD* fields[3] = {f0, f1, f2};
  for (int i = 0; i < 3; ++i) {
    // The body 027020388802592 gives 2702, 3888 and 2592. A field past the end of a short body
    // becomes an empty string and so 0.
    const std::string field = body.size() > size_t(i) * 5 ? body.substr(size_t(i) * 5, 5) : std::string();
    *fields[i] = static_cast<DWORD>(std::strtoul(field.c_str(), nullptr, 10));
  }
}
