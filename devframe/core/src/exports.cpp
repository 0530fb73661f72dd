// The nineteen entry points of every device module. Each runs one operation
// of the device object (or of a device page) inside a frame that stops every
// exception: no exception leaves a module.
#include "devframe/exports.h"

#include <new>
#include <type_traits>
#include <utility>

#include "afx/exception.h"
#include "afx/object.h"
#include "afx/pointers.h"
#include "devframe/device_errors.h"
#include "devframe/driverapp.h"
#include "devframe/pageentry.h"
#include "except/zexception.h"

namespace {

// A failure that left no code of its own still must not read as success to
// the engine, which learns of failures only through m_dwError.
void MarkFailed(CDeviceDriver* device, DWORD code) {
  if (device->m_dwError == 0) device->m_dwError = code;
}

template <class R, class Op>
R DeviceCall(CDeviceDriver* device, R fallback, Op&& op) noexcept {
  if (!afx::IsWritable(device, sizeof(CDeviceDriver))) return fallback;
  try {
    return std::forward<Op>(op)(device);
  } catch (CException* e) {
    MarkFailed(device, zb::IsMemoryException(e) ? 2 : 10);
    if (e) e->Delete();
  } catch (const std::bad_alloc&) {
    MarkFailed(device, kExMemory);
  } catch (...) {
    MarkFailed(device, kExError);
  }
  return fallback;
}

template <class Op>
void DeviceCallVoid(CDeviceDriver* device, Op&& op) noexcept {
  DeviceCall<int>(device, 0, [&](CDeviceDriver* d) {
    std::forward<Op>(op)(d);
    return 0;
  });
}

CPageEntryTarget* PageTarget(CObject* page) {
  if (!afx::IsReadable(page, sizeof(CObject))) return nullptr;
  return dynamic_cast<CPageEntryTarget*>(page);
}

template <class R, class Op>
R PageCall(CObject* page, R fallback, Op&& op) noexcept {
  try {
    CPageEntryTarget* target = PageTarget(page);
    if (!target) return fallback;
    return std::forward<Op>(op)(target);
  } catch (CException* e) {
    if (e) e->Delete();
  } catch (...) {
  }
  return fallback;
}

}  // namespace

extern "C" {

CDeviceDriver* WINAPI FUNC1(LPCSTR engineName) {
  try {
    DriverApp();
    CDeviceDriver* device = CreateDeviceObject(engineName);
    if (!device) return nullptr;
    if (device->m_dwError != 0) {
      delete device;
      return nullptr;
    }
    return device;
  } catch (CException* e) {
    if (e) e->Delete();
  } catch (...) {
  }
  return nullptr;
}

WORD WINAPI FUNC2(CDeviceDriver* device) {
  if (!device) return 1;
  return DeviceCall<WORD>(device, 0, [](CDeviceDriver* d) {
    delete d;
    return WORD(1);
  });
}

WORD WINAPI FUNC3(CDeviceDriver* device) {
  return DeviceCall<WORD>(device, 0, [](CDeviceDriver* d) { return d->GetNumPages(); });
}

DWORD WINAPI FUNC4(CDeviceDriver* device) {
  return DeviceCall<DWORD>(device, 0, [](CDeviceDriver* d) { return d->GetColorInterleave(); });
}

WORD WINAPI FUNC5(CDeviceDriver* device) {
  return DeviceCall<WORD>(device, 0, [](CDeviceDriver* d) { return d->StartScan(); });
}

DWORD WINAPI FUNC6(CDeviceDriver* device) {
  return DeviceCall<DWORD>(device, 0, [](CDeviceDriver* d) { return d->GetAvailBytes(); });
}

DWORD WINAPI FUNC7(CDeviceDriver* device, void* buffer, DWORD count) {
  return DeviceCall<DWORD>(device, 0, [&](CDeviceDriver* d) { return d->Read(buffer, count); });
}

WORD WINAPI FUNC8(CDeviceDriver* device) {
  return DeviceCall<WORD>(device, 0, [](CDeviceDriver* d) { return d->StopScan(); });
}

void WINAPI FUNC9(CDeviceDriver* device, CTabPageDialog* host) {
  DeviceCallVoid(device, [&](CDeviceDriver* d) {
    // Each dialog gets pages of its own: those of an earlier dialog go first.
    d->ClearPages();
    d->CreatePages(host);
  });
}

WORD WINAPI FUNC10(CObject* page, int x, int y, CWnd* parent) {
  return PageCall<WORD>(page, 0, [&](CPageEntryTarget* p) { return p->CreateControls(x, y, parent); });
}

WORD WINAPI FUNC11(CObject* page) {
  return PageCall<WORD>(page, 0, [](CPageEntryTarget* p) { return p->DestroyControls(); });
}

void WINAPI FUNC12(CObject* page, CDataExchange* exchange) {
  PageCall<int>(page, 0, [&](CPageEntryTarget* p) {
    p->SettingsDoData(exchange);
    return 0;
  });
}

WORD WINAPI FUNC13(CObject* page, UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) {
  return PageCall<WORD>(page, 0, [&](CPageEntryTarget* p) {
    return static_cast<WORD>(p->OnCmdMsg(id, code, extra, handlerInfo) ? 1 : 0);
  });
}

WORD WINAPI FUNC14(CDeviceDriver* device, WORD msg, pTW_CAPABILITY capability) {
  return DeviceCall<WORD>(device, 0, [&](CDeviceDriver* d) { return d->Negotiate(msg, capability); });
}

WORD WINAPI FUNC15(CDeviceDriver* device, WORD index) {
  return DeviceCall<WORD>(device, 0, [&](CDeviceDriver* d) { return d->GetThumbImage(index); });
}

WORD WINAPI FUNC16(CDeviceDriver* device) {
  return DeviceCall<WORD>(device, 0, [](CDeviceDriver* d) { return d->GetThumbCount(); });
}

// After an exception the message counts as not handled, so the engine does
// its own default processing.
LRESULT WINAPI FUNC17(CObject* page, UINT message, WPARAM wParam, LPARAM lParam) {
  return PageCall<LRESULT>(page, kMessageNotHandled, [&](CPageEntryTarget* p) {
    return p->ProcessExtraMsg(message, wParam, lParam);
  });
}

void WINAPI FUNC18(CObject* page, WORD code, WORD wParam, DWORD lParam) {
  PageCall<int>(page, 0, [&](CPageEntryTarget* p) {
    p->ProcessNotification(code, wParam, lParam);
    return 0;
  });
}

WORD WINAPI FUNC19(CDeviceDriver* device, WORD index) {
  return DeviceCall<WORD>(device, 0, [&](CDeviceDriver* d) { return d->SetADFPageSize(index); });
}

}  // extern "C"

// The exports have exactly the types the engine binds them with.
static_assert(std::is_same<decltype(&FUNC1), DEVFUNC1>::value, "FUNC1");
static_assert(std::is_same<decltype(&FUNC2), DEVFUNC2>::value, "FUNC2");
static_assert(std::is_same<decltype(&FUNC3), DEVFUNC3>::value, "FUNC3");
static_assert(std::is_same<decltype(&FUNC4), DEVFUNC4>::value, "FUNC4");
static_assert(std::is_same<decltype(&FUNC5), DEVFUNC5>::value, "FUNC5");
static_assert(std::is_same<decltype(&FUNC6), DEVFUNC6>::value, "FUNC6");
static_assert(std::is_same<decltype(&FUNC7), DEVFUNC7>::value, "FUNC7");
static_assert(std::is_same<decltype(&FUNC8), DEVFUNC8>::value, "FUNC8");
static_assert(std::is_same<decltype(&FUNC9), DEVFUNC9>::value, "FUNC9");
static_assert(std::is_same<decltype(&FUNC10), DEVFUNC10>::value, "FUNC10");
static_assert(std::is_same<decltype(&FUNC11), DEVFUNC11>::value, "FUNC11");
static_assert(std::is_same<decltype(&FUNC12), DEVFUNC12>::value, "FUNC12");
static_assert(std::is_same<decltype(&FUNC13), DEVFUNC13>::value, "FUNC13");
static_assert(std::is_same<decltype(&FUNC14), DEVFUNC14>::value, "FUNC14");
static_assert(std::is_same<decltype(&FUNC15), DEVFUNC15>::value, "FUNC15");
static_assert(std::is_same<decltype(&FUNC16), DEVFUNC16>::value, "FUNC16");
static_assert(std::is_same<decltype(&FUNC17), DEVFUNC17>::value, "FUNC17");
static_assert(std::is_same<decltype(&FUNC18), DEVFUNC18>::value, "FUNC18");
static_assert(std::is_same<decltype(&FUNC19), DEVFUNC19>::value, "FUNC19");
