// The search for the scanner: the profile stage, the whole-bus stage and
// the profile lists.
#include "devframe/scsisearch.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "afx/module.h"
#include "afx/pointers.h"
#include "afx/seams.h"
#include "devframe/progressdlg.h"
#include "devframe/scsi_res.h"
#include "except/zexception.h"

IMPLEMENT_DYNAMIC(CScsiDeviceInfo, CObject)
IMPLEMENT_DYNAMIC(CScsiSearch, CObject)
IMPLEMENT_DYNAMIC(CScsiDeviceSearch, CScsiSearch)

namespace {

// Text longer than the width is kept whole, never cut. "ABC" with width 8 becomes "ABC" and five
// blanks, the form in which an INQUIRY field arrives, so IsWanted can compare for plain equality.
std::string Padded(const char* text, size_t width) {
  std::string s = text ? text : "";
  if (s.size() < width) s.append(width - s.size(), ' ');
  return s;
}

// An empty list sets no limit and accepts any text, null included. A filled list needs an exact
// match with case and trailing blanks; null counts as "", which the Add methods never store.
bool IsWanted(const std::vector<std::string>& list, const char* text) {
  if (list.empty()) return true;
  for (const std::string& entry : list)
    if (CStringEqualsText(entry, text)) return true;
  return false;
}

// One number of a profile list: the text up to the next blank (all of it
// when there is none), as a decimal number (empty or not numeric: 0). The
// position moves behind the blank; `last` tells that the text behind it
// holds no further blank, so this was the list's last number.
WORD NextNumber(const std::string& list, size_t* pos, bool* last) {
  // The clamp keeps substr from throwing when the position lies behind the end; the item is then
  // empty and counts as 0.
  const size_t start = *pos < list.size() ? *pos : list.size();
  const size_t blank = list.find(' ', start);
  const std::string item = list.substr(start, blank == std::string::npos ? std::string::npos : blank - start);
  *pos = blank == std::string::npos ? list.size() : blank + 1;
  *last = list.find(' ', *pos) == std::string::npos;
  // With "0 1 " the first call returns 0, moves the position to 2 and leaves last false; the
  // second returns 1, moves it to 4 and sets last.
  return static_cast<WORD>(std::atoi(item.c_str()));
}

}  // namespace

bool CStringEqualsText(const std::string& s, const char* text) { return s == (text ? text : ""); }

// lstrcmpA orders by the user's locale, not by byte value, so use the sign for sorting only.
int CStringCompareText(const std::string& s, const char* text) {
  return lstrcmpA(s.c_str(), text ? text : "");
}

bool TextEqualsText(const char* a, const char* b) { return std::strcmp(a ? a : "", b ? b : "") == 0; }

CScsiDeviceInfo::CScsiDeviceInfo(WORD host, WORD target, WORD lun, const char* vendor, const char* product,
                                 const char* revision, BYTE deviceType)
    : m_wHost(host),
      m_wTarget(target),
      m_wLun(lun),
      m_strVendor(vendor ? vendor : ""),
      m_strProduct(product ? product : ""),
      m_strRevision(revision ? revision : ""),
      m_byDeviceType(deviceType) {}

// --- CScsiSearch ---------------------------------------------------------------

CScsiSearch::CScsiSearch()
    : m_wLun(0),
      m_wTarget(0),
      m_wHost(0),
      m_pLibrary(nullptr),
      m_inquiry(36),
      m_wAllLuns(0),
      m_wTestFirst(0),
      m_wProbeCounter(0),
      m_nChosenHost(-1),
      m_wChosenTarget(0),
      m_wChosenLun(0),
      m_wHostCount(0),
      m_idCaption(IDS_SCSI_ERROR_CAPTION),
      m_idInitFailed(IDS_SCSI_INIT_FAILED),
      m_idNoScanner(IDS_SCSI_NO_SCANNER) {}

// The list holds raw pointers that this object owns. A library given to SetScsiLibrary is not
// deleted here.
CScsiSearch::~CScsiSearch() { RemoveAllDevices(); }

// Empty defaults of the steps a derived class can fill in. ScanWholeBus calls OnSearchStart once
// before its loop and OnProbe after each address.
void CScsiSearch::OnSearchStart() {}
void CScsiSearch::OnProbe() {}
// Zero means go on; another value ends the scan after the current address.
WORD CScsiSearch::IsSearchCancelled() { return 0; }
void CScsiSearch::OnDeviceFound() {}

// The library stays the caller's and must outlive the stages that use it. With null, each stage
// creates and deletes its own.
void CScsiSearch::SetScsiLibrary(CScsiInterface* library) { m_pLibrary = library; }

// The first entry turns the filter on, since an empty list accepts every vendor. The width 8 is
// that of the INQUIRY vendor field.
void CScsiSearch::AddWantedVendor(const char* text) {
  if (text && *text) zb::GuardMemory([&] { m_wantedVendors.push_back(Padded(text, 8)); });
}

// As for vendors, with the 16 bytes of the product field.
void CScsiSearch::AddWantedProduct(const char* text) {
  if (text && *text) zb::GuardMemory([&] { m_wantedProducts.push_back(Padded(text, 16)); });
}

bool CScsiSearch::IsWantedVendor(const char* text) const { return IsWanted(m_wantedVendors, text); }

bool CScsiSearch::IsWantedProduct(const char* text) const { return IsWanted(m_wantedProducts, text); }

// Without the test flag each address goes straight to INQUIRY. With it, a device that fails TEST
// UNIT READY is passed over.
bool CScsiSearch::AcceptAddress() { return !m_wTestFirst || m_testUnitReady.Send() != 0; }

void CScsiSearch::SetMessageIds(UINT caption, UINT initFailed, UINT noScanner) {
  m_idCaption = caption;
  m_idInitFailed = initFailed;
  m_idNoScanner = noScanner;
}

WORD CScsiSearch::SetAllLuns(WORD all) {
  m_wAllLuns = all;
  return 1;
}

WORD CScsiSearch::SetTestBeforeInquiry(WORD test) {
  const WORD previous = m_wTestFirst;
  m_wTestFirst = test;
  return previous;
}

// The entry stays owned by the list, so the pointer is good only until RemoveAllDevices or the
// next ScanWholeBus.
CScsiDeviceInfo* CScsiSearch::GetDevice(int index) const {
  return index >= 0 && index < GetDeviceCount() ? m_devices[static_cast<size_t>(index)] : nullptr;
}

void CScsiSearch::RemoveAllDevices() {
  while (!m_devices.empty()) {
    delete m_devices.back();
    m_devices.pop_back();
  }
}

// Uses the caption that BeginStage loaded, so it must not run before that.
void CScsiSearch::ShowStop(UINT textId) {
  zb::GuardMemory([&] { m_strText = afx::LoadString(textId); });
  afx::MessageBox(nullptr, m_strText.c_str(), m_strCaption.c_str(), MB_OK | MB_ICONSTOP);
}

// Returns the library for one stage, or null after telling the user that the start failed. When
// *owned comes back true the caller must delete the library.
CScsiInterface* CScsiSearch::BeginStage(bool* owned) {
  zb::GuardMemory([&] { m_strCaption = afx::LoadString(m_idCaption); });
  *owned = false;
  if (m_pLibrary) return m_pLibrary;
  // The unique_ptr frees the library on the failure path; release hands it over only once it has
  // started.
  std::unique_ptr<CAspiLibrary> library(zb::NewOrThrow<CAspiLibrary>());
  if (library->GetInitStatus() != 0) {
    ShowStop(m_idInitFailed);
    return nullptr;
  }
  *owned = true;
  return library.release();
}

// Resets what one stage leaves for the next. Host -1 means "nothing found", and the count starts
// at 0 so that no host is probed unless the library reports one.
void CScsiSearch::PrepareCommands(CScsiInterface* library) {
  m_nChosenHost = -1;
  m_inquiry.SetScsiLibrary(library);
  m_testUnitReady.SetScsiLibrary(library);
  // Send runs all three tries and returns the last result, so a condition that a device reports
  // only once, such as UNIT ATTENTION, can be used up by an earlier try.
  m_testUnitReady.SetTries(3);
  m_wHostCount = 0;
  library->GetHostAdapterCount(&m_wHostCount);
}

bool CScsiSearch::InquiryMatches() {
  // A device that sends less than asked must not inherit the strings of the
  // device probed before.
  if (BYTE* data = m_inquiry.GetData()) std::memset(data, 0, m_inquiry.GetDataLength());
  if (!m_inquiry.Execute(kScsiModeDataIn)) return false;
  // A field left zero gives a null string, which passes only when its list is empty.
  return IsWantedVendor(m_inquiry.GetVendorId()) && IsWantedProduct(m_inquiry.GetProductId());
}

// Each match also becomes the chosen device, so after several matches the last one stays chosen.
void CScsiSearch::AppendFound(BYTE deviceType) {
  m_nChosenHost = static_cast<short>(m_wHost);
  m_wChosenTarget = m_wTarget;
  m_wChosenLun = m_wLun;
  zb::GuardMemory([&] {
    std::unique_ptr<CScsiDeviceInfo> info(new CScsiDeviceInfo(m_wHost, m_wTarget, m_wLun, m_inquiry.GetVendorId(),
                                                              m_inquiry.GetProductId(), m_inquiry.GetRevision(),
                                                              deviceType));
    // The order matters: if push_back throws, info still owns the object and frees it; after
    // release the list is the only owner.
    m_devices.push_back(info.get());
    info.release();
  });
}

// Rebuilds the device list from every address. Returns 1 when at least one device matched,
// otherwise 0 after a message.
WORD CScsiSearch::ScanWholeBus() {
  bool owned = false;
  CScsiInterface* library = BeginStage(&owned);
  if (!library) return 0;
  // Holds the library only if this stage created it, so an exception frees that one and leaves a
  // borrowed one alone.
  std::unique_ptr<CScsiInterface> own(owned ? library : nullptr);

  if (!m_devices.empty()) RemoveAllDevices();
  // Must come before OnSearchStart, whose progress range is worked out from the host count.
  PrepareCommands(library);
  OnSearchStart();
  m_wProbeCounter = 0;
  // Inclusive upper bound: 0 probes LUN 0 only.
  const WORD lastLun = m_wAllLuns ? kScsiLunsPerTarget - 1 : 0;
  bool cancelled = false;
  for (WORD host = 0; host < m_wHostCount && !cancelled; ++host) {
    for (WORD target = 0; target < kScsiTargetsPerHost && !cancelled; ++target) {
      for (WORD lun = 0; lun <= lastLun && !cancelled; ++lun) {
        // AppendFound and OnProbe take the current address from these members, not from the loop
        // variables.
        m_wHost = host;
        m_wTarget = target;
        m_wLun = lun;
        ScsiAddress address = {host, target, lun};
        // The commands are given no address themselves, so the device must be selected before the
        // first one is sent.
        library->SelectDevice(&address);
        if (AcceptAddress() && InquiryMatches()) {
          AppendFound(m_inquiry.GetDeviceType());
          // Called after the append, so the new device is already the last entry of the list.
          OnDeviceFound();
        }
        OnProbe();
        // Asked after the probe, so a cancelled search keeps what it found, including at this
        // address.
        cancelled = IsSearchCancelled() != 0;
      }
    }
  }
  // The commands must not keep a library this stage is about to delete.
  if (owned) {
    m_inquiry.SetScsiLibrary(nullptr);
    m_testUnitReady.SetScsiLibrary(nullptr);
  }
  own.reset();

  if (m_nChosenHost != -1) return 1;
  ShowStop(m_idNoScanner);
  return 0;
}

// --- CScsiDeviceSearch -----------------------------------------------------------

CScsiDeviceSearch::CScsiDeviceSearch() : m_pProgressDlg(nullptr), m_bUseProgressDlg(0) {
  SetSection(IDS_SCSI_SECTION);
}

CScsiDeviceSearch::~CScsiDeviceSearch() = default;

// The dialog is only borrowed and is used later without another check, so call ClearProgressDlg
// before deleting it. An unreadable pointer returns 0 and leaves the earlier setting.
WORD CScsiDeviceSearch::SetProgressDlg(CProgressDlg* dialog) {
  if (!afx::IsReadable(dialog, sizeof(CProgressDlg))) return 0;
  m_pProgressDlg = dialog;
  m_bUseProgressDlg = 1;
  return 1;
}

WORD CScsiDeviceSearch::ClearProgressDlg() {
  if (!m_bUseProgressDlg) return 0;
  m_bUseProgressDlg = 0;
  m_pProgressDlg = nullptr;
  return 1;
}

void CScsiDeviceSearch::OnSearchStart() {
  if (!m_bUseProgressDlg) return;
  // Two hosts give a range of 14.
  m_pProgressDlg->SetRange(static_cast<int32_t>(m_wHostCount) * 7);
  m_pProgressDlg->SetPercent(0);
}

void CScsiDeviceSearch::OnProbe() {
  if (!m_bUseProgressDlg) return;
  char caption[64];
  // The longest text, with two five-digit numbers, has 30 characters and fits the buffer.
  std::snprintf(caption, sizeof caption, "Scanning Host: %d ID: %d", m_wHost, m_wTarget);
  zb::GuardMemory([&] { m_strProgressCaption = caption; });
  m_pProgressDlg->SetWindowText(m_strProgressCaption.c_str());
  m_pProgressDlg->SetPercent(m_wProbeCounter);
  ++m_wProbeCounter;
}

// Probes only the addresses stored in the profile, pairing the nth host with the nth device.
// Finding nothing returns 0 without a message. Matches are added to the present list, which is not
// cleared here.
WORD CScsiDeviceSearch::SearchProfileLists() {
  bool owned = false;
  CScsiInterface* library = BeginStage(&owned);
  if (!library) return 0;
  std::unique_ptr<CScsiInterface> own(owned ? library : nullptr);
  PrepareCommands(library);

  std::string hosts, devices, luns;
  SetSection(IDS_SCSI_SECTION);
  ReadString(&hosts, "", IDS_SCSI_KEY_HOSTS);
  ReadString(&devices, "", IDS_SCSI_KEY_DEVICES);
  // Read, but this stage probes LUN 0 only.
  ReadString(&luns, "", IDS_SCSI_KEY_LUNS);
  // The profile hands values back without their trailing blanks; each
  // number is followed by one, as WriteProfileLists wrote them.
  for (std::string* list : {&hosts, &devices, &luns})
    if (!list->empty() && list->back() != ' ') zb::GuardMemory([&] { *list += ' '; });

  size_t hostPos = 0, devicePos = 0;
  bool devicesEnded = false;
  // Hosts "0 0 " with devices "2 5 " probe 0/2 and 0/5, then lastHost ends the loop. Hosts "0 1 2
  // " with devices "3 " probe 0/3 only, as the device list has run out. Two empty lists read as
  // one pair 0/0.
  for (;;) {
    bool lastHost = false, lastDevice = false;
    const WORD host = NextNumber(hosts, &hostPos, &lastHost);
    if (lastHost && devicesEnded) break;
    const WORD target = NextNumber(devices, &devicePos, &lastDevice);
    if (lastDevice) {
      if (devicesEnded) break;
      devicesEnded = true;
    }
    m_wHost = host;
    m_wTarget = target;
    m_wLun = 0;
    ScsiAddress address = {host, target, 0};
    library->SelectDevice(&address);
    // A host number the system does not have ends the stage; matches made before it are kept.
    if (host >= m_wHostCount) break;
    // The unit test is always sent here, whatever SetTestBeforeInquiry says, and the device type
    // is recorded as 0.
    if (m_testUnitReady.Send() && InquiryMatches()) AppendFound(0);
    if (lastHost) break;
  }
  if (owned) {
    m_inquiry.SetScsiLibrary(nullptr);
    m_testUnitReady.SetScsiLibrary(nullptr);
  }
  own.reset();
  return m_nChosenHost != -1 ? 1 : 0;
}

// Devices at 0/2/0 and 1/5/0 give "0 1 ", "2 5 " and "0 0 ". Equal positions belong to one device,
// and NextNumber relies on the blank behind each number.
void CScsiDeviceSearch::BuildProfileLists(std::string* hosts, std::string* devices, std::string* luns) const {
  zb::GuardMemory([&] {
    hosts->clear();
    devices->clear();
    luns->clear();
    for (const CScsiDeviceInfo* d : m_devices) {
      *hosts += std::to_string(d->m_wHost) + " ";
      *devices += std::to_string(d->m_wTarget) + " ";
      *luns += std::to_string(d->m_wLun) + " ";
    }
  });
}

// With no devices the profile keeps its old lists.
WORD CScsiDeviceSearch::WriteProfileLists() {
  if (m_devices.empty()) return 0;
  std::string hosts, devices, luns;
  BuildProfileLists(&hosts, &devices, &luns);
  SetSection(IDS_SCSI_SECTION);
  WriteString(hosts.c_str(), IDS_SCSI_KEY_HOSTS);
  WriteString(devices.c_str(), IDS_SCSI_KEY_DEVICES);
  WriteString(luns.c_str(), IDS_SCSI_KEY_LUNS);
  return 1;
}
