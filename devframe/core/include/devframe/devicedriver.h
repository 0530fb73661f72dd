// The device object: the record a device module's FUNC1 hands to the engine
// and the root class of every scanner class.
//
// The engine's binding (ScannerDS) reads and writes a fixed set of fields of
// this object in place, so the field order and widths below are a contract
// between separately built libraries. Both sides include this one header.
//
// Layout (32-bit Windows, 2-byte packing, no gaps):
//   offset  field                      width  engine
//        0  virtual table pointer         4   -      (the vtable comes first,
//                                                     as the far vtable did)
//        4  m_wScsiMode                   2   W
//        6  m_pNegotiator                 4   -
//       10  m_pProgress                   4   W
//       14  m_pfnCheckProgress            4   W
//       18  m_pPageList                   4   R
//       22  m_pSelections                 4   -
//       26  m_nNextIndex                  2   -
//       28  m_pCatalog                    4   -
//       32  m_pDriverLog                  4   -
//       36  m_pfnCtl3dSubclassCtl         4   -
//       40  m_nRed .. m_nThreshold     6 x 2  -
//       52  m_pCustomRes                  4   R
//       56  m_nCustomRes                  4   R
//       60  m_pStdRes                     4   R
//       64  m_nStdRes                     4   R
//       68  m_wScannerType                2   R
//       70  m_pszHostName                 4   -
//       74  m_hHostLib                    2   -
//       76  m_pfnBroadcast                4   -
//       80  m_pfnLogString                4   -
//       84  m_dwBedSize                   4   R
//       88  m_dwAltSize                   4   -
//       92  m_dwMinSize                   4   R
//       96  m_dwBWDepth                   4   R
//      100  m_dwGrayDepth                 4   R
//      104  m_dwColorDepth                4   R
//      108  m_dwInterleaveCaps            4   R
//      112  m_dwTransformCaps             4   R
//      116  m_wADFMode                    2   R W
//      118  m_pColorHalftones             4   R
//      122  m_pBWHalftones                4   R
//      126  m_pColorHalftoneStore         4   -
//      130  m_pBWHalftoneStore            4   -
//      134  m_nColorHalftones             2   R
//      136  m_nBWHalftones                2   R
//      138  m_nColorHalftone              2   W
//      140  m_nBWHalftone                 2   W
//      142  m_pPaperSizes                 4   R
//      146  m_pPaperSizeStore             4   -
//      150  m_nPaperSizes                 2   R
//      152  m_nPaperSize                  2   -
//      154  m_pszVendorID                 4   R
//      158  m_pszProductID                4   R
//      162  m_window                   4 x 2  R W
//      170  m_dwColorBits                 4   W
//      174  m_wColorMode                  2   W
//      176  m_dwInterleave                4   W
//      180  m_dwResolution                4   R W
//      184  m_dwTransform                 4   W
//      188  m_dwError                     4   R W
//      192  m_wConditionCode              2   R
//      194  m_wCatalogCount               2   -
//      196  m_pLog                        4   W
//      200  m_pCarry                      4   -
//      204  m_dwCarry                     4   -
//   Win32 additions behind the shared fields (the engine touches none):
//      208  m_hHostModule                 4   -      full handle of the engine
//                                                     library; m_hHostLib keeps
//                                                     only "loaded or not"
//      212  m_dwCarryRestored             4   -      bytes the last
//                                                     RestorePartialLine put at
//                                                     the buffer start
//
// The virtual operations are called only inside the device module; the
// engine never calls through the virtual table.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "afx/object.h"
#include "devframe/progress_record.h"
#include "except/log_sink.h"
#include "twain.h"

class CDriverLog;
class CDeviceCapabilityNegotiator;
class CTabPageDialog;
class CZDriverException;

// The engine's entry points that a device object binds by name.
typedef void(WINAPI* EXBROADCASTPROC)(CTabPageDialog* host, WORD code, WORD wParam, DWORD lParam);
typedef BOOL(WINAPI* CTL3DSUBCLASSCTLPROC)(HWND control);

// A device's catalog of thumbnail images. The framework never creates one;
// a scanner class that has one owns it through m_pCatalog.
class CDeviceCatalog : public CObject {
 public:
  virtual WORD GetImage(WORD index) = 0;
};

#pragma pack(push, 2)

// The scan window: pixels at the current resolution.
struct DeviceWindow {
  int16_t left;
  int16_t top;
  int16_t right;
  int16_t bottom;
};
static_assert(sizeof(DeviceWindow) == 8, "four signed 16-bit edges");

// One node of the device's page list. The list always ends in an empty node
// (no name, no page, no next); the first node's count is the number of
// pages. The engine walks count nodes along next and takes name and page from
// each; the page pointer is what the page entry points receive back.
class CPageListNode {
 public:
  CPageListNode();
  // Deletes the rest of the list, the page (through its virtual destructor)
  // and the name.
  ~CPageListNode();
  CPageListNode(const CPageListNode&) = delete;
  CPageListNode& operator=(const CPageListNode&) = delete;

  // Adds the page behind the last page: 1 added (the node then owns the page
  // and a copy of the name), 0 when memory ran out (the page stays the
  // caller's and every count is as it was). Other exceptions pass.
  WORD Add(const char* name, CObject* page);

  char* m_pszName;
  CObject* m_pPage;
  CPageListNode* m_pNext;
  WORD m_nCount;
};

class CDeviceDriver {
 public:
  // Sets every field's start value, then binds the engine library named
  // `engineName` and creates the owned objects. Never throws: a failure
  // leaves its code in m_dwError (0x500 engine not loadable, 0x100 a required
  // engine entry missing, 2 out of memory).
  explicit CDeviceDriver(const char* engineName);
  CDeviceDriver(const CDeviceDriver&) = delete;
  CDeviceDriver& operator=(const CDeviceDriver&) = delete;

  // Virtual operations, in their declaration order.
  virtual ~CDeviceDriver();
  virtual WORD Negotiate(WORD msg, pTW_CAPABILITY capability);
  virtual WORD GetNumPages();
  virtual DWORD GetColorInterleave();
  virtual WORD GetThumbImage(WORD index);
  virtual WORD GetThumbCount();
  virtual WORD StartScan();
  virtual DWORD GetAvailBytes();
  virtual DWORD Read(void* buffer, DWORD count);
  virtual WORD StopScan();
  virtual WORD SetADFPageSize(WORD index);
  // The device font for a control of the page host `window` (or for the
  // window itself when control is null), sent with WM_SETFONT.
  virtual void SetControlFont(HWND window, BOOL redraw, HWND control);
  virtual WORD CreatePages(CTabPageDialog* host);
  virtual void UpdateSelection(WORD* index, DWORD mode);
  // Log(text) and then the full state dump.
  virtual void DumpState(const char* text);
  // Two lines: "<product>: <m_dwError>" and "<product>: <text>".
  virtual void Log(const char* text);
  // m_dwError := code; a new exception owned by this object (the caller
  // logs and throws it). The culprit comes from the module's string table.
  virtual CZDriverException* CreateExceptionById(DWORD code, const char* detail, WORD culpritId);
  virtual CZDriverException* CreateException(DWORD code, const char* detail, const char* culprit);

  // Resolution lists: 1 added, 0 when the block cannot be had or is full.
  WORD AddStdRes(WORD x, WORD y);
  WORD AddCustRes(WORD x, WORD y);
  WORD AddCustResRange(WORD xFrom, WORD yFrom, WORD xTo, WORD yTo, WORD xStep, WORD yStep);

  // Name lists: Add* answers the index of the name in the store; Publish*
  // hands the collected names to the engine; Free* takes them back.
  WORD AddColorHalftoneName(const char* name);
  WORD PublishColorHalftoneNames();
  void FreeColorHalftoneNames();
  WORD AddBWHalftoneName(const char* name);
  WORD PublishBWHalftoneNames();
  void FreeBWHalftoneNames();
  // Deletes every page of the page list (the pages of an earlier dialog,
  // whose host is gone) and leaves an empty list; FUNC9 calls it before the
  // device's CreatePages.
  void ClearPages();
  // Appends `page` to the page list under the title of module string
  // `titleId`; the list then owns it. No page, no list or no room: the page
  // is deleted and the memory exception thrown.
  void AddTitledPage(UINT titleId, CObject* page);
  WORD AddADFPageSizeName(const char* name);
  WORD PublishADFPageSizeNames();
  void FreeADFPageSizeNames();

  // Whole lines only: the device reads behind the bytes RestorePartialLine
  // put at the buffer start and hands KeepPartialLine the position where its
  // read began (what RestorePartialLine answered) and the bytes it read; the
  // answer is the byte count of whole lines from the buffer start, and the
  // partial line at the end is kept for the next read.
  DWORD KeepPartialLine(BYTE* buffer, DWORD bytesRead, DWORD bytesPerLine);
  BYTE* RestorePartialLine(BYTE* buffer, DWORD* wanted);

  // Replaces the text in *field (vendor or product) by a copy of a module
  // string; the old text is freed.
  void SetStringFromId(char** field, WORD id);
  // A length in 1/1200 inch as pixels at the current X resolution.
  WORD PixelsFromUnits(WORD length) const;

  // The module strings that name the profile section and the keys (red,
  // green, blue, brightness, contrast, threshold) of the six colour
  // settings; by default 110 and 117 to 122. For the whole module: call it
  // before the first device object is created.
  static void SetColorProfileIds(UINT section, const UINT (&keys)[6]);

  // What the exception family asks of its owner.
  ILogSink* GetExceptionLog() const;

  // Each colour setting until the module profile says otherwise.
  static constexpr WORD kColorDefault = 128;

  // The values of m_wColorMode.
  static constexpr WORD kColorModeBW = 0;
  static constexpr WORD kColorModeGray = 1;
  static constexpr WORD kColorModeColour = 2;

  // --- fields shared with the engine (order and widths are the contract) ---
  WORD m_wScsiMode = 1;
  CDeviceCapabilityNegotiator* m_pNegotiator = nullptr;
  ProgressObjectRecord* m_pProgress = nullptr;         // the engine's progress dialog
  PFNCHECKPROGRESSSTATUS m_pfnCheckProgress = nullptr;  // the engine's CHECKPROGRESSSTATUS
  CPageListNode* m_pPageList = nullptr;
  std::vector<WORD>* m_pSelections = nullptr;
  WORD m_nNextIndex = 0;
  CDeviceCatalog* m_pCatalog = nullptr;
  CDriverLog* m_pDriverLog = nullptr;
  CTL3DSUBCLASSCTLPROC m_pfnCtl3dSubclassCtl = nullptr;
  WORD m_nRed = kColorDefault;
  WORD m_nGreen = kColorDefault;
  WORD m_nBlue = kColorDefault;
  WORD m_nBrightness = kColorDefault;
  WORD m_nContrast = kColorDefault;
  WORD m_nThreshold = kColorDefault;
  DWORD* m_pCustomRes = nullptr;
  DWORD m_nCustomRes = 0;
  DWORD* m_pStdRes = nullptr;
  DWORD m_nStdRes = 0;
  WORD m_wScannerType = 1;
  char* m_pszHostName = nullptr;
  WORD m_hHostLib = 0;
  EXBROADCASTPROC m_pfnBroadcast = nullptr;
  LOGSTRINGPROC m_pfnLogString = nullptr;
  DWORD m_dwBedSize = 0;
  union {  // a second size of the bed's layout, kept by scanner classes
    DWORD m_dwAltSize = 0;
    DWORD m_dwFullBedSize;
  };
  DWORD m_dwMinSize = 0;
  DWORD m_dwBWDepth = 0;
  DWORD m_dwGrayDepth = 0;
  DWORD m_dwColorDepth = 0;
  DWORD m_dwInterleaveCaps = 0;
  DWORD m_dwTransformCaps = 0;
  WORD m_wADFMode = 0;
  char** m_pColorHalftones = nullptr;
  char** m_pBWHalftones = nullptr;
  std::vector<std::string>* m_pColorHalftoneStore = nullptr;
  std::vector<std::string>* m_pBWHalftoneStore = nullptr;
  WORD m_nColorHalftones = 0;
  WORD m_nBWHalftones = 0;
  WORD m_nColorHalftone = 0;
  WORD m_nBWHalftone = 0;
  char** m_pPaperSizes = nullptr;
  std::vector<std::string>* m_pPaperSizeStore = nullptr;
  WORD m_nPaperSizes = 0;
  WORD m_nPaperSize = 0;
  char* m_pszVendorID = nullptr;
  char* m_pszProductID = nullptr;
  DeviceWindow m_window = {0, 0, 0, 0};
  DWORD m_dwColorBits = 0;
  WORD m_wColorMode = 0;
  DWORD m_dwInterleave = 0;
  DWORD m_dwResolution = 0;
  DWORD m_dwTransform = 0;
  DWORD m_dwError = 0;
  WORD m_wConditionCode = 0;
  WORD m_wCatalogCount = 0;
  void* m_pLog = nullptr;
  BYTE* m_pCarry = nullptr;
  DWORD m_dwCarry = 0;

  // --- Win32 additions (not read by the engine) ---
  HMODULE m_hHostModule = nullptr;
  DWORD m_dwCarryRestored = 0;

 private:
  void ReadColorSettings();
  void WriteColorSettings();
};

#pragma pack(pop)

// Every offset the engine reads or writes, and the layout as a whole.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
#define ZB_DEVICE_FIELD(field, offset) \
  static_assert(offsetof(CDeviceDriver, field) == (offset), "device object: " #field)
ZB_DEVICE_FIELD(m_wScsiMode, 4);
ZB_DEVICE_FIELD(m_pNegotiator, 6);
ZB_DEVICE_FIELD(m_pProgress, 10);
ZB_DEVICE_FIELD(m_pfnCheckProgress, 14);
ZB_DEVICE_FIELD(m_pPageList, 18);
ZB_DEVICE_FIELD(m_pSelections, 22);
ZB_DEVICE_FIELD(m_nNextIndex, 26);
ZB_DEVICE_FIELD(m_pCatalog, 28);
ZB_DEVICE_FIELD(m_pDriverLog, 32);
ZB_DEVICE_FIELD(m_pfnCtl3dSubclassCtl, 36);
ZB_DEVICE_FIELD(m_nRed, 40);
ZB_DEVICE_FIELD(m_nThreshold, 50);
ZB_DEVICE_FIELD(m_pCustomRes, 52);
ZB_DEVICE_FIELD(m_nCustomRes, 56);
ZB_DEVICE_FIELD(m_pStdRes, 60);
ZB_DEVICE_FIELD(m_nStdRes, 64);
ZB_DEVICE_FIELD(m_wScannerType, 68);
ZB_DEVICE_FIELD(m_pszHostName, 70);
ZB_DEVICE_FIELD(m_hHostLib, 74);
ZB_DEVICE_FIELD(m_pfnBroadcast, 76);
ZB_DEVICE_FIELD(m_pfnLogString, 80);
ZB_DEVICE_FIELD(m_dwBedSize, 84);
ZB_DEVICE_FIELD(m_dwAltSize, 88);
ZB_DEVICE_FIELD(m_dwFullBedSize, 88);
ZB_DEVICE_FIELD(m_dwMinSize, 92);
ZB_DEVICE_FIELD(m_dwBWDepth, 96);
ZB_DEVICE_FIELD(m_dwGrayDepth, 100);
ZB_DEVICE_FIELD(m_dwColorDepth, 104);
ZB_DEVICE_FIELD(m_dwInterleaveCaps, 108);
ZB_DEVICE_FIELD(m_dwTransformCaps, 112);
ZB_DEVICE_FIELD(m_wADFMode, 116);
ZB_DEVICE_FIELD(m_pColorHalftones, 118);
ZB_DEVICE_FIELD(m_pBWHalftones, 122);
ZB_DEVICE_FIELD(m_pColorHalftoneStore, 126);
ZB_DEVICE_FIELD(m_pBWHalftoneStore, 130);
ZB_DEVICE_FIELD(m_nColorHalftones, 134);
ZB_DEVICE_FIELD(m_nBWHalftones, 136);
ZB_DEVICE_FIELD(m_nColorHalftone, 138);
ZB_DEVICE_FIELD(m_nBWHalftone, 140);
ZB_DEVICE_FIELD(m_pPaperSizes, 142);
ZB_DEVICE_FIELD(m_pPaperSizeStore, 146);
ZB_DEVICE_FIELD(m_nPaperSizes, 150);
ZB_DEVICE_FIELD(m_nPaperSize, 152);
ZB_DEVICE_FIELD(m_pszVendorID, 154);
ZB_DEVICE_FIELD(m_pszProductID, 158);
ZB_DEVICE_FIELD(m_window, 162);
ZB_DEVICE_FIELD(m_dwColorBits, 170);
ZB_DEVICE_FIELD(m_wColorMode, 174);
ZB_DEVICE_FIELD(m_dwInterleave, 176);
ZB_DEVICE_FIELD(m_dwResolution, 180);
ZB_DEVICE_FIELD(m_dwTransform, 184);
ZB_DEVICE_FIELD(m_dwError, 188);
ZB_DEVICE_FIELD(m_wConditionCode, 192);
ZB_DEVICE_FIELD(m_wCatalogCount, 194);
ZB_DEVICE_FIELD(m_pLog, 196);
ZB_DEVICE_FIELD(m_pCarry, 200);
ZB_DEVICE_FIELD(m_dwCarry, 204);
ZB_DEVICE_FIELD(m_hHostModule, 208);
ZB_DEVICE_FIELD(m_dwCarryRestored, 212);
#undef ZB_DEVICE_FIELD
static_assert(sizeof(CDeviceDriver) == 216, "device object: size");

static_assert(offsetof(CPageListNode, m_pszName) == 0, "page node: name");
static_assert(offsetof(CPageListNode, m_pPage) == 4, "page node: page");
static_assert(offsetof(CPageListNode, m_pNext) == 8, "page node: next");
static_assert(offsetof(CPageListNode, m_nCount) == 12, "page node: count");
static_assert(sizeof(CPageListNode) == 14, "page node: size");
#pragma GCC diagnostic pop

// Limits of the resolution lists.
constexpr DWORD kResListBytes = 8000;
constexpr DWORD kResListEntries = 2000;
