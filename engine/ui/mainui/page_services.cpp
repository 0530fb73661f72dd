/*
 * Supplies the engine's Layout, scan settings and system pages with what they show and change, so
 * that the pages themselves need not know the dialog, the driver or the instance. Each page is
 * created together with its services object, which holds the dialog and looks up the parameter
 * sets, driver, instance or log anew on each call. Nothing is cached here, so a page sees the
 * current state. Where a set, the driver or the instance is absent, the getters mostly answer with
 * zero or an empty list and the setters do nothing.
 */
#include "page_services.h"

#include <commdlg.h>


#include "afx/module.h"
#include "binding/scannerds.h"
#include "engine/aboutbox.h"
#include "engine/directorydlg.h"
#include "engine/pages_res.h"
#include "engine/settings_res.h"
#include "entry/instance.h"
#include "acquire/image_info.h"
#include "except/zexception.h"
#include "mainui.h"
#include "params/geometry.h"
#include "params/scan_parameters.h"
#include "support/error_log.h"
#include "support/low_memory.h"
#include "support/profile.h"
#include "win16/toolhelp.h"
#include "afx/commdlg.h"
#include "afx/pointers.h"

namespace {

// Holds the services in a base class of their own, so that they can be constructed ahead of the
// page that needs them.
template <class Services>
struct ServicesHolder {
  explicit ServicesHolder(CMainUI* dialog) : services(dialog) {}
  Services services;
};

// Joins a page and its services in one object with one lifetime. The order of the bases matters:
// the holder comes first, so the services exist before the page's constructor receives their
// address and are destroyed only after the page. With the bases exchanged, the page would be given
// a pointer to an object not yet constructed.
template <class Page, class Services>
class EnginePage : private ServicesHolder<Services>, public Page {
 public:
  // The this-> is required: services is a member of a base that depends on a template parameter,
  // and the bare name would not be looked up there.
  explicit EnginePage(CMainUI* dialog) : ServicesHolder<Services>(dialog), Page(dialog, &this->services) {}
};

// ToolHelp wants the structure's size filled in before the call. If the call fails the whole
// structure is cleared, so both percentages read 0.
SYSHEAPINFO HeapInfo() {
  SYSHEAPINFO info = {};
  info.dwSize = 12;
  if (!SystemHeapInfo(&info)) info = {};
  return info;
}

}  // namespace

// The services are part of the new page, so the caller has a single object to look after.
CTABPage* NewEngineLayoutPage(CMainUI* dialog) {
  return zb::NewOrThrow<EnginePage<CLayoutPage, CLayoutServices>>(dialog);
}
CTABPage* NewEngineScanSettingsPage(CMainUI* dialog) {
  return zb::NewOrThrow<EnginePage<CScanSettingsPage, CScanSettingsServices>>(dialog);
}
CTABPage* NewEngineSystemPage(CMainUI* dialog) {
  return zb::NewOrThrow<EnginePage<CSystemPage, CSystemServices>>(dialog);
}

// ---------------------------------------------------------------- common

CScanParameters* CMainUIServices::Final() const { return m_pDialog->GetScanParameters(); }
CScanParameters* CMainUIServices::Pres() const { return m_pDialog->GetPrescanParameters(); }

// A driver object that exists but is not loaded counts as no driver. Callers therefore need only a
// null test before they call into it.
ScannerDS* CMainUIServices::Driver() const {
  CDataSourceInstance* instance = m_pDialog->GetInstance();
  ScannerDS* driver = instance ? instance->GetDriver() : nullptr;
  return driver && driver->IsLoaded() ? driver : nullptr;
}

// Copies the driver's name table into strings of its own. A null table gives an empty list.
// Entries that are not readable text are left out, so the result can be shorter than count.
std::vector<std::string> CMainUIServices::Names(char** names, WORD count) const {
  std::vector<std::string> out;
  for (WORD i = 0; names && i < count; ++i)
    if (afx::IsReadableText(names[i], 256)) out.push_back(names[i]);
  return out;
}

// ---------------------------------------------------------------- both pages

template <class Interface>
DWORD CPageDeviceServices<Interface>::BWDepth() {
  return Driver() ? Driver()->GetBWDepth() : 0;
}
template <class Interface>
DWORD CPageDeviceServices<Interface>::GrayDepth() {
  // Zero stands for no loaded driver; the other depth getters follow the same rule.
  return Driver() ? Driver()->GetGrayScaleDepth() : 0;
}
template <class Interface>
DWORD CPageDeviceServices<Interface>::ColorDepth() {
  return Driver() ? Driver()->GetColorDepth() : 0;
}
template <class Interface>
std::vector<std::string> CPageDeviceServices<Interface>::BWHalftones() {
  ScannerDS* d = Driver();
  return d ? Names(d->GetBWHalftones(), d->GetNumBWHalftones()) : std::vector<std::string>();
}
template <class Interface>
std::vector<std::string> CPageDeviceServices<Interface>::Color256Halftones() {
  ScannerDS* d = Driver();
  return d ? Names(d->Get256ColorHalftones(), d->GetNum256ColorHalftones()) : std::vector<std::string>();
}
template <class Interface>
RECT CPageDeviceServices<Interface>::OutputBed() {
  return m_pDialog->GetBedRect();
}

template <class Interface>
std::string CPageDeviceServices<Interface>::ReadProfile(UINT keyId) {
  // The key's name is itself a string resource, chosen by keyId. An entry that is not in the
  // profile reads as an empty string.
  const std::string key = afx::LoadString(keyId);
  return zb::ProfileGetString(::GetProfileSection(), key.c_str(), "");
}

template <class Interface>
LONG CPageDeviceServices<Interface>::ReadProfileLong(UINT keyId, LONG fallback) {
  const std::string key = afx::LoadString(keyId);
  // The fallback is passed as an unsigned 16-bit value, so it should lie between 0 and 65535.
  return zb::ProfileGetInt(::GetProfileSection(), key.c_str(), static_cast<uint16_t>(fallback));
}

template <class Interface>
void CPageDeviceServices<Interface>::WriteProfile(UINT keyId, const std::string& value) {
  const std::string key = afx::LoadString(keyId);
  zb::ProfileWriteString(::GetProfileSection(), key.c_str(), value.c_str());
}

// The template's bodies are in this source file only, so it must be instantiated here for each
// interface that uses it. Another interface needs its own line, or its methods will be unresolved
// at link time.
template class CPageDeviceServices<ILayoutServices>;
template class CPageDeviceServices<IScanSettingsServices>;

// ---------------------------------------------------------------- Layout

WORD CLayoutServices::FinalPixelType() { return Final() ? Final()->GetPixelType() : 0; }
WORD CLayoutServices::FinalRotation() { return Final() ? Final()->GetRotation() : 0; }
WORD CLayoutServices::FinalMirror() { return Final() ? Final()->GetMirror() : 0; }
WORD CLayoutServices::FinalXResolution() { return Final() ? Final()->GetXResolution() : 0; }

// The output view comes from the dialog, the bed view straight from the FINAL set. Without a set
// the bed view is an all-zero rectangle.
RECT CLayoutServices::FinalFrame(bool rotatedView) {
  if (rotatedView) return m_pDialog->GetFrameRect();
  RECT r = {};
  if (CScanParameters* s = Final()) {
    // Units and view are state of the set and may have been left otherwise by an earlier caller,
    // so both are selected before the edges are read.
    s->SetPixelUnits(0);
    s->SetRotated(0);
    r = RECT{s->GetXOrigin(), s->GetYOrigin(), s->GetRight(), s->GetBottom()};
  }
  return r;
}

void CLayoutServices::SetFinalFrame(const RECT& frame, bool rotatedView) { m_pDialog->SetFrameRect(frame, rotatedView); }
DWORD CLayoutServices::BedSize() { return Driver() ? Driver()->GetBedSize() : 0; }
RECT CLayoutServices::PreviewImageRect() { return m_pDialog->GetPreview().GetBoundsRect(); }

POINT CLayoutServices::ShownImageEdges() {
  const RECT image = m_pDialog->GetPreview().GetBoundsRect();
  // These are edge positions, which equal the width and height only when the image starts at 0, 0.
  return POINT{image.right, image.bottom};
}

bool CLayoutServices::HasDevice() { return Driver() != nullptr; }

WORD CLayoutServices::PaperSizeCode() {
  CDataSourceInstance* i = m_pDialog->GetInstance();
  return i ? i->GetPageSizeCode() : 0;
}

void CLayoutServices::SetPaperSizeCode(WORD code) {
  if (CDataSourceInstance* i = m_pDialog->GetInstance()) i->SetPageSizeCode(code);
}

bool CLayoutServices::IsPaperSizeAllowed(WORD code) {
  // The geometry object is built for this one question, so the answer follows the instance's
  // present state.
  CInstanceGeometry geometry(m_pDialog->GetInstance());
  return geometry.IsPaperSizeAllowed(code) != FALSE;
}

// This and the next two return an empty list when there is no instance, the same answer as for a
// list with no values.
std::vector<WORD> CLayoutServices::NegotiatedXResolutions() {
  CDataSourceInstance* i = m_pDialog->GetInstance();
  return i ? i->GetValueList(CDataSourceInstance::kListXResolutions) : std::vector<WORD>();
}
std::vector<WORD> CLayoutServices::NegotiatedPixelTypes() {
  CDataSourceInstance* i = m_pDialog->GetInstance();
  return i ? i->GetValueList(CDataSourceInstance::kListPixelTypes) : std::vector<WORD>();
}
std::vector<WORD> CLayoutServices::NegotiatedPageSizes() {
  CDataSourceInstance* i = m_pDialog->GetInstance();
  return i ? i->GetValueList(CDataSourceInstance::kListPageSizes) : std::vector<WORD>();
}

// The caller's pointer is always written, and the count is 0 whenever that pointer is null, so a
// loop over the count needs no further test. The list is not copied here. Each entry holds X in
// the high word and Y in the low word.
DWORD CLayoutServices::StdResList(const DWORD** list) {
  CDataSourceInstance* i = m_pDialog->GetInstance();
  *list = i ? i->GetStdResList() : nullptr;
  return i && *list ? i->GetStdResCount() : 0;
}
// Keeps the same contract as StdResList: a null list goes with a count of 0.
DWORD CLayoutServices::CustomResList(const DWORD** list) {
  CDataSourceInstance* i = m_pDialog->GetInstance();
  *list = i ? i->GetCustomResList() : nullptr;
  return i && *list ? i->GetCustomResCount() : 0;
}


// ---------------------------------------------------------------- scan settings

WORD CScanSettingsServices::PresPixelType() { return Pres() ? Pres()->GetPixelType() : 0; }
WORD CScanSettingsServices::FinalSheetFeeder() { return Final() ? Final()->GetSheetFeeder() : 0; }
WORD CScanSettingsServices::FinalBatch() { return Final() ? Final()->GetBatchMode() : 0; }
WORD CScanSettingsServices::FinalFeederPageSize() { return Final() ? Final()->GetPaperSize() : 0; }
WORD CScanSettingsServices::FinalBitsPerPixel() { return Final() ? Final()->GetBitsPerPixel() : 0; }

// The batch mode reaches the FINAL set only; the PRES set is put to 0 whatever value is asked for,
// so a prescan never takes over the batch setting.
void CScanSettingsServices::SetBatch(WORD batch) {
  if (Final()) Final()->SetBatchMode(batch);
  if (Pres()) Pres()->SetBatchMode(0);
}

WORD CScanSettingsServices::ScannerType() { return Driver() ? Driver()->GetScannerType() : 0; }
std::vector<std::string> CScanSettingsServices::FeederPageSizes() {
  ScannerDS* d = Driver();
  return d ? Names(d->GetADFPageSizeNames(), d->GetNumADFPageSizes()) : std::vector<std::string>();
}
void CScanSettingsServices::SetFeederPageSize(WORD index) {
  if (ScannerDS* d = Driver()) d->SetADFPageSize(index);
}
// A list with at least one page size counts as negotiated; no instance or an empty list does not.
bool CScanSettingsServices::ApplicationSizesNegotiated() {
  CDataSourceInstance* i = m_pDialog->GetInstance();
  return i && !i->GetValueList(CDataSourceInstance::kListPageSizes).empty();
}
bool CScanSettingsServices::InstancePaperAllowed() {
  CDataSourceInstance* i = m_pDialog->GetInstance();
  // Without an instance there is nothing to restrict the paper, so this answers true, unlike the
  // other queries, which fall back to zero, empty or false.
  if (!i) return true;
  CInstanceGeometry geometry(i);
  return geometry.IsPaperSizeAllowed(i->GetPageSizeCode()) != FALSE;
}

// ---------------------------------------------------------------- system

WORD CSystemServices::LogMode() { return m_pDialog->GetLog() ? m_pDialog->GetLog()->GetMode() : 3; }
std::string CSystemServices::LogFileName() { return m_pDialog->GetLog() ? m_pDialog->GetLog()->GetFileName() : ""; }

std::string CSystemServices::TempDir() {
  CDataSourceInstance* i = m_pDialog->GetInstance();
  // The acquisition job's directory takes precedence; the dialog's own is used while there is no
  // job. The temp directory notification writes both, which keeps them in step.
  return i && i->GetImageInfo() ? i->GetImageInfo()->GetDirectory() : m_pDialog->GetTempDir();
}

// Each percentage takes a fresh reading of the heaps, so this value and the next may come from
// slightly different moments.
WORD CSystemServices::GdiFreePercent() { return HeapInfo().wGDIFreePercent; }
WORD CSystemServices::UserFreePercent() { return HeapInfo().wUserFreePercent; }
uint64_t CSystemServices::LowMemory() { return CLowDosMemoryInfo().GetLargestFree(); }

// The path is both input and output: it preselects a file and is replaced only when the user
// confirms. On false it is unchanged.
bool CSystemServices::ChooseLogFile(HWND owner, std::string* path) {
  char file[MAX_PATH] = "";
  // The dialog writes its answer into the same buffer it starts from, hence the copy. The copy
  // stops at the buffer's size and is always terminated, so a longer path is cut.
  lstrcpynA(file, path->c_str(), sizeof file);
  OPENFILENAMEA ofn = {};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = owner;
  // The filter is a pair of strings, label then pattern, and the list must end with two nulls: one
  // is written out, the other is the literal's own terminator.
  ofn.lpstrFilter = "Log Files (*.log)\0*.log\0";
  ofn.lpstrFile = file;
  ofn.nMaxFile = sizeof file;
  ofn.lpstrDefExt = "LOG";
  ofn.Flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
  if (!afx::GetOpenFileName(&ofn)) return false;
  *path = file;
  return true;
}

// The directory is written only after OK; on any other result the caller's string is left alone.
bool CSystemServices::ChooseDirectory(HWND owner, std::string* directory) {
  CDirectoryDialog dialog(MAKEINTRESOURCEA(IDD_DIRECTORY_DIALOG), OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY, owner);
  if (dialog.DoModal() != IDOK) return false;
  *directory = dialog.GetDirectory();
  return true;
}

void CSystemServices::ShowAbout(HWND owner, const char* caption, const char* text) { ABOUTBOX(owner, caption, text); }
