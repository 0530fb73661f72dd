// The device module's exports, built into every module from devframe; each
// module lists them in its .def file with the ordinals of deviceentry.h
// (devframe/core/devmodule.def holds the table).
//
// Each module provides the one function FUNC1 needs of it: the allocation
// and construction of its scanner object with the engine library's name
// (the scanner class hands the name to the CDeviceDriver constructor). The
// object may come back with a code in m_dwError; FUNC1 then deletes it.
#pragma once

#include <windows.h>

#include "devframe/deviceentry.h"

CDeviceDriver* CreateDeviceObject(const char* engineName);

extern "C" {
CDeviceDriver* WINAPI FUNC1(LPCSTR engineName);
WORD WINAPI FUNC2(CDeviceDriver* device);
WORD WINAPI FUNC3(CDeviceDriver* device);
DWORD WINAPI FUNC4(CDeviceDriver* device);
WORD WINAPI FUNC5(CDeviceDriver* device);
DWORD WINAPI FUNC6(CDeviceDriver* device);
DWORD WINAPI FUNC7(CDeviceDriver* device, void* buffer, DWORD count);
WORD WINAPI FUNC8(CDeviceDriver* device);
void WINAPI FUNC9(CDeviceDriver* device, CTabPageDialog* host);
WORD WINAPI FUNC10(CObject* page, int x, int y, CWnd* parent);
WORD WINAPI FUNC11(CObject* page);
void WINAPI FUNC12(CObject* page, CDataExchange* exchange);
WORD WINAPI FUNC13(CObject* page, UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo);
WORD WINAPI FUNC14(CDeviceDriver* device, WORD msg, pTW_CAPABILITY capability);
WORD WINAPI FUNC15(CDeviceDriver* device, WORD index);
WORD WINAPI FUNC16(CDeviceDriver* device);
LRESULT WINAPI FUNC17(CObject* page, UINT message, WPARAM wParam, LPARAM lParam);
void WINAPI FUNC18(CObject* page, WORD code, WORD wParam, DWORD lParam);
WORD WINAPI FUNC19(CDeviceDriver* device, WORD index);
}
