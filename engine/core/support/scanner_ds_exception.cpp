#include "support/scanner_ds_exception.h"

IMPLEMENT_DYNAMIC(CZScannerDSException, CZException)

CZScannerDSException::CZScannerDSException(std::nullptr_t, DWORD code, const char* culprit)
    : CZException(nullptr, code, culprit) {}

CZScannerDSException::~CZScannerDSException() = default;

const char* CZScannerDSException::GetErrorName() const { return zb::DeviceErrorName(m_dwCode, "EX_ENTRY_POINT"); }

ILogSink* CZScannerDSException::GetLog() const { return OwnerLog(); }
