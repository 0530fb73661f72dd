#include "support/error_log.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "afx/catchall.h"
#include "afx/module.h"
#include "afx/pointers.h"
#include "except/zexception.h"
#include "support/profile.h"
#include "support/string_ids.h"

namespace {

// Texts of the log that have no string-table entry of their own.
const char kInitialFileName[] = "c:\\temp\\zemds.log";
const char kDebugOff[] = "Off";
const char kUnknownError[] = "unknown error!";

const WORD kDefaultMode = 3;

}  // namespace

CErrorLog::CErrorLog() : m_wMode(kDefaultMode), m_strFileName(kInitialFileName), m_bEnabled(0) {
  LoadSettings();
}

CErrorLog::~CErrorLog() {
  try {
    SaveSettings();
  } catch (...) {
    // The settings stay as they were; a destructor never throws.
  }
}

void CErrorLog::LoadSettings() {
  zb::GuardMemory([&] {
    std::string section = afx::LoadString(IDS_SECTION_LOG);
    std::string fileKey = afx::LoadString(IDS_KEY_LOGFILENAME);
    std::string name = zb::ProfileGetString(section.c_str(), fileKey.c_str(), "");
    if (name.empty()) {
      // Beside the engine itself.
      std::string path = afx::ModulePath();
      std::string::size_type slash = path.find_last_of('\\');
      name = path.substr(0, slash == std::string::npos ? 0 : slash + 1) + afx::LoadString(IDS_DEFAULT_LOGFILE);
      zb::ProfileWriteString(section.c_str(), fileKey.c_str(), name.c_str());
    }
    m_strFileName = name;
    m_wMode = zb::ProfileGetInt(section.c_str(), afx::LoadString(IDS_KEY_LOGMODE).c_str(), kDefaultMode);
    std::string on = afx::LoadString(IDS_DEBUG_ON);
    std::string debug = zb::ProfileGetString(section.c_str(), afx::LoadString(IDS_KEY_DEBUG).c_str(), "");
    m_bEnabled = (!on.empty() && debug == on) ? 1 : 0;
  });
}

void CErrorLog::SaveSettings() {
  zb::GuardMemory([&] {
    std::string section = afx::LoadString(IDS_SECTION_LOG);
    zb::ProfileWriteString(section.c_str(), afx::LoadString(IDS_KEY_LOGFILENAME).c_str(), m_strFileName.c_str());
    zb::ProfileWriteInt(section.c_str(), afx::LoadString(IDS_KEY_LOGMODE).c_str(), (int16_t)m_wMode);
    // The mode decides, not the enabled flag.
    std::string debug = m_wMode == 3 ? std::string(kDebugOff) : afx::LoadString(IDS_DEBUG_ON);
    zb::ProfileWriteString(section.c_str(), afx::LoadString(IDS_KEY_DEBUG).c_str(), debug.c_str());
  });
}

int CErrorLog::SetMode(WORD mode) {
  m_wMode = mode;
  return 1;
}

void CErrorLog::SetFileName(const char* name) {
  zb::GuardMemory([&] { m_strFileName = name ? name : ""; });
}

int CErrorLog::Enable() {
  m_bEnabled = 1;
  return 1;
}

int CErrorLog::Disable() {
  m_bEnabled = 0;
  return 1;
}

int CErrorLog::WriteLineTo(const void* log, const char* text) {
  // A null or stale pointer from a device module must do no harm.
  if (!afx::IsReadable(log, sizeof(CErrorLog))) return 0;
  CErrorLog* self = const_cast<CErrorLog*>(static_cast<const CErrorLog*>(log));
  if (!self->m_bEnabled || !text) return 0;
  switch (self->m_wMode) {
    case 0:
      OutputDebugStringA(text);
      break;
    case 1:
      return self->WriteToFile(text);
    case 3:
      self->m_bEnabled = 0;
      break;
    default:
      break;
  }
  return 1;
}

int CErrorLog::WriteLine(const char* text) { return WriteLineTo(this, text); }

int CErrorLog::WriteToFile(const char* text) {
  // Opened and closed for every text, so the file is complete whenever the
  // process ends. A file that can be neither opened nor created loses the
  // text: the log never throws.
  FILE* f = std::fopen(m_strFileName.c_str(), "r+t");
  if (!f && errno == ENOENT) f = std::fopen(m_strFileName.c_str(), "w+t");
  if (!f) return 0;
  bool ok = std::fseek(f, 0, SEEK_END) == 0;
  std::size_t n = std::strlen(text);
  ok = ok && std::fwrite(text, 1, n, f) == n;
  ok = (std::fclose(f) == 0) && ok;
  return ok ? 1 : 0;
}

int CErrorLog::WriteStringId(UINT id) {
  try {
    std::string text = afx::LoadString(id);
    if (text.empty()) text = afx::LoadString(IDS_UNKNOWN_ERROR);
    WriteLine(text.empty() ? kUnknownError : text.c_str());
  } catch (...) {
    // Out of memory for the text: it is dropped.
  }
  return 1;
}

int CErrorLog::WriteNumber(short number) {
  char text[16];
  std::snprintf(text, sizeof text, "    %d", (int)number);
  return WriteLine(text);
}

extern "C" BOOL WINAPI LOGSTRING(void* log, LPCSTR text) {
  return afx::CatchAll(FALSE, [&] { return (BOOL)CErrorLog::WriteLineTo(log, text); });
}
