#include "except/driver_exception.h"

IMPLEMENT_DYNAMIC(CZDriverException, CZException)

CZDriverException::CZDriverException(std::nullptr_t, DWORD code, const char* detail, const char* culprit)
    : CZException(nullptr, code, culprit), m_pfnDumpState(nullptr) {
  SetDetail(detail);
}

CZDriverException::CZDriverException(std::nullptr_t, DWORD code, const char* detail, CulpritId culprit)
    : CZException(nullptr, code, culprit), m_pfnDumpState(nullptr) {
  SetDetail(detail);
}

CZDriverException::~CZDriverException() = default;

void CZDriverException::SetDetail(const char* detail) {
  if (detail) zb::GuardMemory([&] { m_strDetail = detail; });
}

const char* CZDriverException::GetErrorName() const { return zb::DeviceErrorName(m_dwCode, "EX_NO_ENTRY_POINT"); }

ILogSink* CZDriverException::GetLog() const { return OwnerLog(); }

void CZDriverException::LogDetails() {
  if (m_pOwner && m_pfnDumpState) m_pfnDumpState(m_pOwner, m_strDetail.c_str());
}

void CZDriverException::WriteLogLine(const char* text) {
  if (ILogSink* log = GetLog()) log->WriteLine(text);
}

void CZDriverException::SetOwner(void* owner) {
  CZException::SetOwner(owner);
  if (!owner) m_pfnDumpState = nullptr;
}
