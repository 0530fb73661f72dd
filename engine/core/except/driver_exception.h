// The device modules' own exception class. Its owner is the device object;
// the device object's class offers
//   ILogSink* GetExceptionLog() const   its driver log (which writes through
//                                       the engine's LOGSTRING)
//   void DumpState(const char* text)    its full state dump
// and the exception writes its lines to that log, with the state dump and
// the detail text as its details. It writes in either compilation of the
// family (in a device module it is the only class that does).
#pragma once

#include <cstddef>
#include <string>

#include "except/zexception.h"

class CZDriverException : public CZException {
  DECLARE_DYNAMIC(CZDriverException)

 public:
  template <class Device>
  CZDriverException(Device* owner, DWORD code, const char* detail, const char* culprit)
      : CZException(nullptr, code, culprit), m_pfnDumpState(nullptr) {
    BindDevice(owner);
    SetDetail(detail);
  }
  template <class Device>
  CZDriverException(Device* owner, DWORD code, const char* detail, CulpritId culprit)
      : CZException(nullptr, code, culprit), m_pfnDumpState(nullptr) {
    BindDevice(owner);
    SetDetail(detail);
  }
  // Without a device object: no log, no details.
  CZDriverException(std::nullptr_t, DWORD code, const char* detail, const char* culprit);
  CZDriverException(std::nullptr_t, DWORD code, const char* detail, CulpritId culprit);
  ~CZDriverException() override;

  // 0x100 "EX_NO_ENTRY_POINT", then as zb::DeviceErrorName.
  const char* GetErrorName() const override;
  ILogSink* GetLog() const override;
  void LogDetails() override;
  void WriteLogLine(const char* text) override;
  // Null unbinds the device; any other owner must be of the bound class.
  void SetOwner(void* owner) override;

  template <class Device>
  void BindDevice(Device* owner) {
    BindOwner(owner);
    m_pfnDumpState = owner ? &DumpStateOf<Device> : nullptr;
  }

  const char* GetDetail() const { return m_strDetail.c_str(); }

 protected:
  std::string m_strDetail;

 private:
  template <class Device>
  static void DumpStateOf(void* owner, const char* detail) {
    static_cast<Device*>(owner)->DumpState(detail);
  }
  void SetDetail(const char* detail);

  void (*m_pfnDumpState)(void* owner, const char* detail);
};
