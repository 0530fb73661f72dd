// The search for the scanner on the SCSI bus.
//
// Two stages. SearchProfileLists probes the addresses remembered in the
// module's profile (section "SCSI": "ValidHostIDs", "ValidDeviceIDs",
// "ValidLuns", each a list of decimal numbers each followed by one blank);
// only when none answers does ScanWholeBus probe every host, target (and,
// with SetAllLuns, LUN). A device matches when its INQUIRY vendor and product
// are among the wanted ones (an empty list wants anything). Every match is
// appended to the found devices; WriteProfileLists writes them back so the
// next start needs only the quick stage.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "afx/dialog.h"
#include "afx/object.h"
#include "devframe/aspilibrary.h"
#include "devframe/profilesection.h"
#include "devframe/scsicommand.h"

class CProgressDlg;
class CDeviceDriver;

// Text comparisons of the search and the device classes (case-sensitive,
// whole strings; a null text counts as empty).
bool CStringEqualsText(const std::string& s, const char* text);
int CStringCompareText(const std::string& s, const char* text);
bool TextEqualsText(const char* a, const char* b);

// One matching device.
class CScsiDeviceInfo : public CObject {
  DECLARE_DYNAMIC(CScsiDeviceInfo)
 public:
  CScsiDeviceInfo(WORD host, WORD target, WORD lun, const char* vendor, const char* product, const char* revision,
                  BYTE deviceType = 0);

  WORD m_wHost;
  WORD m_wTarget;
  WORD m_wLun;
  std::string m_strVendor;    // 8 characters as the device sent them
  std::string m_strProduct;   // 16 characters
  std::string m_strRevision;  // 4 characters
  BYTE m_byDeviceType;        // peripheral device type; set by the whole-bus stage
};

class CScsiSearch : public CObject {
  DECLARE_DYNAMIC(CScsiSearch)
 public:
  CScsiSearch();
  ~CScsiSearch() override;

  // Hooks of the whole-bus stage; here they do nothing and nothing cancels.
  virtual void OnSearchStart();
  virtual void OnProbe();
  virtual WORD IsSearchCancelled();
  virtual void OnDeviceFound();
  // Whether the whole-bus stage asks the selected address for its INQUIRY
  // at all: always here, unless SetTestBeforeInquiry asked for a TEST UNIT
  // READY that succeeds first.
  virtual bool AcceptAddress();

  // The library to use (not owned); without one each stage makes its own.
  void SetScsiLibrary(CScsiInterface* library);
  CScsiInterface* GetScsiLibrary() const { return m_pLibrary; }

  // Appends the text padded with blanks to 8 (vendor) or 16 (product)
  // characters; an empty text is ignored.
  void AddWantedVendor(const char* text);
  void AddWantedProduct(const char* text);
  bool IsWantedVendor(const char* text) const;
  bool IsWantedProduct(const char* text) const;

  // The module strings of the stages' boxes: caption, library not started,
  // nothing found (the framework's own by default).
  void SetMessageIds(UINT caption, UINT initFailed, UINT noScanner);

  // Non-zero: the whole-bus stage probes LUNs 0 to 7, else LUN 0 only.
  WORD SetAllLuns(WORD all);
  // Non-zero: the whole-bus stage asks an address for INQUIRY only after a
  // TEST UNIT READY there succeeded (for scanners that answer only when
  // ready); answers the previous setting.
  WORD SetTestBeforeInquiry(WORD test);

  // Probes every address; 1 when a matching device was found, else the
  // box "No Scanner!" and 0.
  WORD ScanWholeBus();

  int GetDeviceCount() const { return static_cast<int>(m_devices.size()); }
  CScsiDeviceInfo* GetDevice(int index) const;
  // Deletes every record, last first.
  void RemoveAllDevices();

  // The address of the last matching device; host -1 = none.
  short GetChosenHost() const { return m_nChosenHost; }
  WORD GetChosenTarget() const { return m_wChosenTarget; }
  WORD GetChosenLun() const { return m_wChosenLun; }
  WORD GetHostAdapterCount() const { return m_wHostCount; }

 protected:
  // A library for one stage: the search's own, else a new one (null and the
  // box "SCSI Init Failed" when it does not start; `owned` tells the caller
  // to delete it).
  CScsiInterface* BeginStage(bool* owned);
  // Both commands get the library; TEST UNIT READY three tries; host count.
  void PrepareCommands(CScsiInterface* library);
  // INQUIRY at the selected address: matching vendor and product?
  bool InquiryMatches();
  void AppendFound(BYTE deviceType);
  void ShowStop(UINT textId);

  std::vector<std::string> m_wantedProducts;
  std::vector<std::string> m_wantedVendors;
  std::vector<CScsiDeviceInfo*> m_devices;  // owned, in the order found
  WORD m_wLun;
  WORD m_wTarget;
  WORD m_wHost;
  CScsiInterface* m_pLibrary;
  CInquiryCmd m_inquiry;
  CTestUnitReadyCmd m_testUnitReady;
  std::string m_strCaption;
  std::string m_strText;
  WORD m_wAllLuns;
  WORD m_wTestFirst;
  WORD m_wProbeCounter;
  short m_nChosenHost;
  WORD m_wChosenTarget;
  WORD m_wChosenLun;
  WORD m_wHostCount;
  UINT m_idCaption;
  UINT m_idInitFailed;
  UINT m_idNoScanner;
};

// The search a scanner runs: the profile stage, and the device progress
// dialog during the whole-bus stage.
class CScsiDeviceSearch : public CScsiSearch, public CProfileSection {
  DECLARE_DYNAMIC(CScsiDeviceSearch)
 public:
  CScsiDeviceSearch();
  ~CScsiDeviceSearch() override;

  // Range = host adapters x 7, position 0.
  void OnSearchStart() override;
  // Caption "Scanning Host: %d ID: %d", position = probes shown so far.
  void OnProbe() override;

  // Accepted only when the dialog object is readable: 1, else 0.
  WORD SetProgressDlg(CProgressDlg* dialog);
  // 1 when a dialog was set (and is now forgotten), else 0.
  WORD ClearProgressDlg();

  // The quick stage: 1 when a matching device was found.
  WORD SearchProfileLists();
  // Writes the found devices to the three lists; 1, or 0 when none was found.
  WORD WriteProfileLists();
  // The three texts WriteProfileLists writes: for each found device in order
  // its host, target and LUN as a decimal number followed by one blank.
  void BuildProfileLists(std::string* hosts, std::string* devices, std::string* luns) const;

 private:
  CProgressDlg* m_pProgressDlg;
  WORD m_bUseProgressDlg;
  std::string m_strProgressCaption;
};

// Dialog 7001 "Choose Scanner": one line per found device, OK only.
class CChooseScannerDlg : public CDialog {
  DECLARE_DYNAMIC(CChooseScannerDlg)
 public:
  // `device`, when given, lends the dialog the device font.
  explicit CChooseScannerDlg(CScsiSearch* search, CWnd* parent = nullptr, CDeviceDriver* device = nullptr);

  // Runs the dialog modally; answers how it ended (IDOK, or -1 when it could
  // not be shown). The selected index is valid whatever way it ended.
  INT_PTR DoModal();

  WORD GetSelectedIndex() const { return m_wSelected; }
  void SetSelectedIndex(WORD index) { m_wSelected = index; }
  const std::string& GetSelectedText() const { return m_strSelected; }

  // The list line of a device: vendor, product and revision, each followed
  // by a blank but the last, then " @ Host: %d ID: %d LUN: %d".
  static std::string LineOf(const CScsiDeviceInfo& device);

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  CScsiSearch* m_pSearch;
  CDeviceDriver* m_pDevice;
  std::string m_strSelected;
  WORD m_wSelected;
};

// Host adapters x targets x LUNs are probed in the whole-bus stage.
constexpr WORD kScsiTargetsPerHost = 8;
constexpr WORD kScsiLunsPerTarget = 8;
