#include "image_log.h"

#include <cstdio>
#include <new>
#include <string>

#include "image_store.h"
#include "image_texts.h"

IMPLEMENT_DYNAMIC(CZImageException, CZException)
IMPLEMENT_DYNAMIC(CZImageLogException, CZException)

// A formatted line holds at most 101 characters and its terminator.
static const size_t kLineBuffer = 102;

void ImageLog::Fail() { zb::Raise(new CZImageLogException(this, CZImageException::EX_MEMORY)); }

void ImageLog::Write(const char* text) {
  if (m_pLog) m_pLog->WriteLine(text ? text : "");
}

void ImageLog::Line(const char* format, const char* text, uint32_t n) {
  if (!m_pLog) return;
  char line[kLineBuffer];
  if (text)
    std::snprintf(line, sizeof line, format, text, (unsigned long)n);
  else
    std::snprintf(line, sizeof line, "%lu", (unsigned long)n);
  m_pLog->WriteLine(line);
}

void ImageLog::WriteNumber(uint32_t n) { Line(nullptr, nullptr, n); }

void ImageLog::WriteTextNumber(const char* text, uint32_t n) { Line("%s%lu", text ? text : "", n); }

void ImageLog::WriteField(const char* text, uint32_t n) {
  Line("      %s%lu", text ? text : "", n);
}

// The texts of ids are loaded into strings, which may fail for memory.
std::string ImageLog::Load(unsigned id) {
  try {
    return imagetext::Text(id);
  } catch (std::bad_alloc&) {
    Fail();
  }
}

void ImageLog::WriteId(unsigned id) {
  if (m_pLog) m_pLog->WriteLine(Load(id).c_str());
}

void ImageLog::WriteIdNumber(unsigned id, uint32_t n) {
  if (m_pLog) WriteTextNumber(Load(id).c_str(), n);
}

void ImageLog::WriteFieldId(unsigned id, uint32_t n) {
  if (m_pLog) WriteField(Load(id).c_str(), n);
}

CZImageException::CZImageException(CImageStore* owner, uint32_t code)
    : CZException(owner, code, "") {}

CZImageException::~CZImageException() = default;

CImageStore* CZImageException::GetStore() const { return static_cast<CImageStore*>(m_pOwner); }

const char* CZImageException::GetErrorName() const {
  switch (m_dwCode) {
    case EX_OUT_OF_SEQ: return "EX_OUT_OF_SEQ";
    case EX_FILE_SEEK: return "EX_FILE_SEEK";
    case EX_FILE_READ: return "EX_FILE_READ";
    case EX_FILE_WRITE: return "EX_FILE_WRITE";
    case EX_ILLEGAL_SIZE: return "EX_ILLEGAL_SIZE";
    case EX_BAD_DATA_TYPE: return "EX_BAD_DATA_TYPE";
    case EX_BAD_TRANSFORM: return "EX_BAD_TRANSFORM";
    default: return CZException::GetErrorName();
  }
}

ILogSink* CZImageException::GetLog() const {
  CImageStore* store = GetStore();
  if (!store || !store->GetImageLog()) return nullptr;
  return store->GetImageLog()->GetLog();
}

void CZImageException::LogDetails() {
  CImageStore* store = GetStore();
  if (!store) return;
  // A dump that cannot be written must not replace the exception itself.
  try {
    store->DumpImage();
  } catch (CZImageLogException* e) {
    e->Delete();
  }
}

CZImageLogException::CZImageLogException(ImageLog* owner, uint32_t code)
    : CZException(owner, code, "") {}

CZImageLogException::~CZImageLogException() = default;

ILogSink* CZImageLogException::GetLog() const {
  return m_pOwner ? static_cast<ImageLog*>(m_pOwner)->GetLog() : nullptr;
}

void CZImageLogException::LogDetails() { WriteLogLine("   ImageLog."); }
