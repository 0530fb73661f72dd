// The engine's exception for its device binding: a device error code, or the
// binding's own refusal, thrown with the binding as owner. Its lines go to the
// binding's log; the binding's class offers `ILogSink* GetExceptionLog() const`
// (its log object, null when it has none).
#pragma once

#include <cstddef>

#include "except/zexception.h"

class CZScannerDSException : public CZException {
  DECLARE_DYNAMIC(CZScannerDSException)

 public:
  enum : DWORD {
    EX_ENTRY_POINT = 0x100,
    EX_NOT_INITIALIZED = 0x200,
    EX_INVALID_PARAMS = 0x300,
    EX_UNUSABLE = 0x400,
    EX_CALLER_NOT_FOUND = 0x500,
    EX_SCAN_FAILED = 0x600,
    EX_PAGE_FAILED = 0x700,
  };

  template <class Binding>
  CZScannerDSException(Binding* owner, DWORD code, const char* culprit) : CZException(nullptr, code, culprit) {
    BindOwner(owner);
  }
  template <class Binding>
  CZScannerDSException(Binding* owner, DWORD code, CulpritId culprit) : CZException(nullptr, code, culprit) {
    BindOwner(owner);
  }
  // Without a binding: no log.
  CZScannerDSException(std::nullptr_t, DWORD code, const char* culprit);
  ~CZScannerDSException() override;

  // 0x100 "EX_ENTRY_POINT", then as zb::DeviceErrorName.
  const char* GetErrorName() const override;
  // The binding's log; none without a binding.
  ILogSink* GetLog() const override;
};
