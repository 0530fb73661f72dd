// The nineteen entry points of a device module, as the engine binds them by
// name ("FUNC1" .. "FUNC19") and as every device module exports them (the
// same ordinals in all of them, from devframe's export table):
//
//   ordinal  export  arguments                                  answer
//        6   FUNC1   engine library name                        device object or null
//        8   FUNC2   device                                     1 (0 after an exception)
//        7   FUNC3   device                                     page count
//       10   FUNC4   device                                     colour interleave
//        9   FUNC5   device                                     start scan
//       12   FUNC6   device                                     bytes available
//       11   FUNC7   device, buffer, byte count                 bytes delivered
//       14   FUNC8   device                                     stop scan
//       13   FUNC9   device, page host                          -
//       21   FUNC10  page, x, y, parent window                  controls created
//       22   FUNC11  page                                       controls destroyed
//       19   FUNC12  page, data exchange                        -
//       20   FUNC13  page, command id, code, extra, handler     command handled
//       17   FUNC14  device, MSG, TW_CAPABILITY                 TWRC_*
//       18   FUNC15  device, thumbnail index                    thumbnail image
//       15   FUNC16  device                                     thumbnail count
//       16   FUNC17  page, message, wParam, lParam              result, -1 = not handled
//       23   FUNC18  page, notification code, wParam, lParam    -
//       24   FUNC19  device, page-size index                    1
//
// Ordinals 1 (CHECKPROGRESSSTATUS), 3 (SLIDERBARWNDPROC) and 25 (CHECKABORT)
// are the progress and control exports; 2, 4 and 5 are not used.
//
// Every export but FUNC1 runs its operation inside a frame that stops every
// exception and then answers 0 (FUNC17: -1); the device's error code in
// m_dwError is how the engine learns of the failure. A page is the object the
// engine took from the device's page list.
//
// Win32 widths: window messages carry a 32-bit wParam (the Win32 packing of
// WM_COMMAND and the scroll messages), so FUNC17 takes UINT, WPARAM, LPARAM;
// the page position of FUNC10 and the command id and code of FUNC13 are the
// platform's int and UINT (command codes such as -1 keep their sign); every
// other argument keeps its 16- or 32-bit width.
#pragma once

#include <windows.h>

#include "devframe/devicedriver.h"
#include "twain.h"

class CObject;
class CWnd;
class CDataExchange;
struct AFX_CMDHANDLERINFO;

typedef CDeviceDriver*(WINAPI* DEVFUNC1)(LPCSTR engineName);
typedef WORD(WINAPI* DEVFUNC2)(CDeviceDriver* device);
typedef WORD(WINAPI* DEVFUNC3)(CDeviceDriver* device);
typedef DWORD(WINAPI* DEVFUNC4)(CDeviceDriver* device);
typedef WORD(WINAPI* DEVFUNC5)(CDeviceDriver* device);
typedef DWORD(WINAPI* DEVFUNC6)(CDeviceDriver* device);
typedef DWORD(WINAPI* DEVFUNC7)(CDeviceDriver* device, void* buffer, DWORD count);
typedef WORD(WINAPI* DEVFUNC8)(CDeviceDriver* device);
typedef void(WINAPI* DEVFUNC9)(CDeviceDriver* device, CTabPageDialog* host);
typedef WORD(WINAPI* DEVFUNC10)(CObject* page, int x, int y, CWnd* parent);
typedef WORD(WINAPI* DEVFUNC11)(CObject* page);
typedef void(WINAPI* DEVFUNC12)(CObject* page, CDataExchange* exchange);
typedef WORD(WINAPI* DEVFUNC13)(CObject* page, UINT id, int code, void* extra,
                                AFX_CMDHANDLERINFO* handlerInfo);
typedef WORD(WINAPI* DEVFUNC14)(CDeviceDriver* device, WORD msg, pTW_CAPABILITY capability);
typedef WORD(WINAPI* DEVFUNC15)(CDeviceDriver* device, WORD index);
typedef WORD(WINAPI* DEVFUNC16)(CDeviceDriver* device);
typedef LRESULT(WINAPI* DEVFUNC17)(CObject* page, UINT message, WPARAM wParam, LPARAM lParam);
typedef void(WINAPI* DEVFUNC18)(CObject* page, WORD code, WORD wParam, DWORD lParam);
typedef WORD(WINAPI* DEVFUNC19)(CDeviceDriver* device, WORD index);

// Number of entry points and the answer of FUNC17 for a message the page did
// not handle.
constexpr int kDeviceEntryCount = 19;
constexpr LRESULT kMessageNotHandled = -1;
