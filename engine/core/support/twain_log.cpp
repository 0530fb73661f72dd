#include "support/twain_log.h"

#include <cstdio>
#include <cstring>

#include "afx/pointers.h"
#include "except/zexception.h"
#include "support/error_log.h"

namespace {

const TW_UINT32 kFirstLastIdentity = 1000;
TW_UINT32 s_lastIdentity = kFirstLastIdentity;

struct Name {
  unsigned long value;
  const char* name;
};

const Name kReturnCodes[] = {
    {TWRC_SUCCESS, "TWRC_SUCCESS"},       {TWRC_FAILURE, "TWRC_FAILURE"},
    {TWRC_CHECKSTATUS, "TWRC_CHECKSTATUS"}, {TWRC_CANCEL, "TWRC_CANCEL"},
    {TWRC_DSEVENT, "TWRC_DSEVENT"},       {TWRC_NOTDSEVENT, "TWRC_NOTDSEVENT"},
    {TWRC_XFERDONE, "TWRC_XFERDONE"},     {TWRC_ENDOFLIST, "TWRC_ENDOFLIST"},
};

const Name kConditionCodes[] = {
    {TWCC_BUMMER, "TWCC_BUMMER"},       {TWCC_LOWMEMORY, "TWCC_LOWMEMORY"},
    {TWCC_NODS, "TWCC_NODS"},           {TWCC_MAXCONNECTIONS, "TWCC_MAXCONNECTIONS"},
    {TWCC_BADCAP, "TWCC_BADCAP"},       {TWCC_BADPROTOCOL, "TWCC_BADPROTOCOL"},
    {TWCC_BADVALUE, "TWCC_BADVALUE"},   {TWCC_SEQERROR, "TWCC_SEQERROR"},
    {TWCC_BADDEST, "TWCC_BADDEST"},
};

// The whole 32-bit group is compared.
const Name kGroups[] = {
    {DG_CONTROL, "DG_CONTROL"},
    {DG_IMAGE, "DG_IMAGE"},
};

const Name kDataTypes[] = {
    {DAT_NULL, "DAT_NULL"},
    {DAT_CAPABILITY, "DAT_CAPABILITY"},
    {DAT_EVENT, "DAT_EVENT"},
    {DAT_IDENTITY, "DAT_IDENTITY"},
    {DAT_PARENT, "DAT_PARENT"},
    {DAT_PENDINGXFERS, "DAT_PENDINGXFERS"},
    {DAT_SETUPMEMXFER, "DAT_SETUPMEMXFER"},
    {DAT_SETUPFILEXFER, "DAT_SETUPFILEXFER"},
    {DAT_STATUS, "DAT_STATUS"},
    {DAT_USERINTERFACE, "DAT_USERINTERFACE"},
    {DAT_XFERGROUP, "DAT_XFERGROUP"},
    {DAT_IMAGEINFO, "DAT_IMAGEINFO"},
    {DAT_IMAGELAYOUT, "DAT_IMAGELAYOUT"},
    {DAT_IMAGEMEMXFER, "DAT_IMAGEMEMXFER"},
    {DAT_IMAGENATIVEXFER, "DAT_IMAGENATIVEXFER"},
    {DAT_IMAGEFILEXFER, "DAT_IMAGEFILEXFER"},
    {DAT_CIECOLOR, "DAT_CIECOLOR"},
    {DAT_GRAYRESPONSE, "DAT_GRAYRESPONSE"},
    {DAT_RGBRESPONSE, "DAT_RGBRESPONSE"},
    {DAT_JPEGCOMPRESSION, "DAT_JPEGCOMPRESSION"},
    {DAT_PALETTE8, "DAT_PALETTE8"},
};

const Name kMessages[] = {
    {MSG_GET, "MSG_GET"},
    {MSG_GETCURRENT, "MSG_GETCURRENT"},
    {MSG_GETDEFAULT, "MSG_GETDEFAULT"},
    {MSG_GETFIRST, "MSG_GETFIRST"},
    {MSG_GETNEXT, "MSG_GETNEXT"},
    {MSG_SET, "MSG_SET"},
    {MSG_RESET, "MSG_RESET"},
    {MSG_XFERREADY, "MSG_XFERREADY"},
    {MSG_CLOSEDSREQ, "MSG_CLOSEDSREQ"},
    {MSG_OPENDSM, "MSG_OPENDSM"},
    {MSG_CLOSEDSM, "MSG_CLOSEDSM"},
    {MSG_OPENDS, "MSG_OPENDS"},
    {MSG_CLOSEDS, "MSG_CLOSEDS"},
    {MSG_USERSELECT, "MSG_USERSELECT"},
    {MSG_DISABLEDS, "MSG_DISABLEDS"},
    {MSG_ENABLEDS, "MSG_ENABLEDS"},
    {MSG_PROCESSEVENT, "MSG_PROCESSEVENT"},
    {MSG_ENDXFER, "MSG_ENDXFER"},
};

template <std::size_t N>
const char* Find(const Name (&table)[N], unsigned long value) {
  for (const Name& n : table)
    if (n.value == value) return n.name;
  return nullptr;
}

// The name of the value, or the text for an unknown value and the value.
template <std::size_t N>
void AppendName(std::string* text, const Name (&table)[N], unsigned long value, const char* unknown) {
  if (const char* name = Find(table, value)) {
    *text += name;
  } else {
    *text += unknown;
    *text += std::to_string(value);
  }
}

// A TW_STR32 field, which a careless application may leave unterminated.
std::string Str32(const TW_STR32& s) { return std::string(s, strnlen(s, sizeof(TW_STR32))); }

}  // namespace

CTwainLogFormatter::CTwainLogFormatter() : m_pLog(nullptr) { m_szNumber[0] = 0; }

CTwainLogFormatter::~CTwainLogFormatter() = default;

TW_UINT32 CTwainLogFormatter::GetLastIdentity() { return s_lastIdentity; }

void CTwainLogFormatter::ResetLastIdentityForTest() { s_lastIdentity = kFirstLastIdentity; }

int CTwainLogFormatter::SetLog(CErrorLog* log) {
  if (!log) return 0;
  m_pLog = log;
  return 1;
}

bool CTwainLogFormatter::CanDump() const { return m_pLog && m_pLog->IsEnabled(); }

int CTwainLogFormatter::Write() { return m_pLog->WriteLine(m_strText.c_str()); }

void CTwainLogFormatter::AppendNumber(const char* format, long value) {
  std::snprintf(m_szNumber, sizeof m_szNumber, format, value);
  m_strText += m_szNumber;
}

void CTwainLogFormatter::AppendUnsigned(unsigned long value) {
  std::snprintf(m_szNumber, sizeof m_szNumber, "%lu", value);
  m_strText += m_szNumber;
}

int CTwainLogFormatter::LogStateChange(short oldState, short newState) {
  if (!m_pLog) return 0;
  return zb::GuardMemory([&] {
    std::snprintf(m_szNumber, sizeof m_szNumber, "State change from %d to %d.", (int)oldState, (int)newState);
    m_strText = m_szNumber;
    return Write();
  });
}

int CTwainLogFormatter::LogReturnCode(TW_UINT16 rc) {
  if (!CanDump()) return 0;
  return zb::GuardMemory([&] {
    const char* name = Find(kReturnCodes, rc);
    m_strText = name ? std::string("*** TWAIN Return Code = ") + name : std::string("Unknown TWAIN Return Code.");
    return Write();
  });
}

int CTwainLogFormatter::LogConditionCode(TW_UINT16 cc) {
  if (!CanDump()) return 0;
  return zb::GuardMemory([&] {
    if (const char* name = Find(kConditionCodes, cc)) {
      m_strText = std::string("*** TWAIN Condition Code = ") + name;
    } else {
      m_strText = "Unknown TWAIN Condition Code ";
      AppendNumber("%ld", (long)(TW_INT16)cc);
    }
    return Write();
  });
}

int CTwainLogFormatter::LogTriplet(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg) {
  if (!CanDump()) return 0;
  return zb::GuardMemory([&] {
    m_strText = "\n*** Twain Triplet:\n  DG = ";
    AppendName(&m_strText, kGroups, dg, "Unknown Twain Data Group ");
    m_strText += "   DAT = ";
    AppendName(&m_strText, kDataTypes, dat, "Unknown Twain Data Type ");
    m_strText += "   MSG = ";
    AppendName(&m_strText, kMessages, msg, "Unknown Twain Message ");
    return Write();
  });
}

int CTwainLogFormatter::LogIdentity(const TW_IDENTITY* identity) {
  if (!m_pLog) return 0;
  if (!afx::IsReadable(identity, sizeof(TW_IDENTITY))) return 0;
  if (identity->Id == s_lastIdentity) return 0;
  s_lastIdentity = identity->Id;
  if (!m_pLog->IsEnabled()) return 0;
  return zb::GuardMemory([&] {
    const TW_VERSION& v = identity->Version;
    m_strText = "*** TWAIN Identity Structure:\n   ID = ";
    AppendUnsigned(identity->Id);
    m_strText += "\n   Version = ";
    std::snprintf(m_szNumber, sizeof m_szNumber, "%d.%d", (int)(TW_INT16)v.MajorNum, (int)(TW_INT16)v.MinorNum);
    m_strText += m_szNumber;
    m_strText += "\n   Lanuage = ";
    AppendNumber("%ld", (long)(TW_INT16)v.Language);
    m_strText += "\n   Country = ";
    AppendNumber("%ld", (long)(TW_INT16)v.Country);
    m_strText += "\n   Info = ";
    m_strText += Str32(v.Info);
    m_strText += "\n   Protocol = ";
    std::snprintf(m_szNumber, sizeof m_szNumber, "%d.%d", (int)(TW_INT16)identity->ProtocolMajor,
                  (int)(TW_INT16)identity->ProtocolMinor);
    m_strText += m_szNumber;
    m_strText += "\n   Supported Groups = ";
    AppendUnsigned(identity->SupportedGroups);
    m_strText += "\n   Manufacturer =";
    m_strText += Str32(identity->Manufacturer);
    m_strText += "\n   ProductFamily =";
    m_strText += Str32(identity->ProductFamily);
    m_strText += "\n   ProductName =";
    m_strText += Str32(identity->ProductName);
    return Write();
  });
}
