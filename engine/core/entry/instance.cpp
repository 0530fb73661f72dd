#include "entry/instance.h"

#include <cstring>
#include <memory>

#include "acquire/image_info.h"
#include "acquire/image_triplets.h"
#include "afx/catchall.h"
#include "afx/module.h"
#include "afx/pointers.h"
#include "afx/seams.h"
#include "binding/scannerds.h"
#include "caps/scanner_negotiator.h"
#include "engine/progressdlg.h"
#include "entry/app.h"
#include "entry/control_triplets.h"
#include "entry/texts.h"
#include "entry_string_ids.h"
#include "except/zexception.h"
#include "image_store.h"
#include "mainui.h"
#include "params/geometry.h"
#include "params/scan_parameters.h"
#include "support/string_ids.h"
#include "support/temp_files.h"
#include "support/twain_log.h"

namespace {

// TW_STR32 fields hold 33 characters and the terminator.
const size_t kStr32Chars = sizeof(TW_STR32) - 1;

template <size_t N>
void CopyField(char (&field)[N], const std::string& text) {
  size_t n = text.size() < N - 1 ? text.size() : N - 1;
  std::memcpy(field, text.data(), n);
  field[n] = '\0';
}

// A field of a record from outside, never read past its end.
template <size_t N>
std::string FieldText(const char (&field)[N]) {
  return std::string(field, strnlen(field, N));
}

bool Contains(const std::string& text, const std::string& part) {
  return !part.empty() && text.find(part) != std::string::npos;
}

// Takes an owned object out of its member and destroys it; nothing thrown
// while destroying leaves.
template <class T, class Destroy>
void Drop(T*& member, Destroy destroy) {
  T* object = member;
  member = nullptr;
  afx::CatchAllVoid([&] { destroy(object); });
}

// An owned object is deleted only when it is readable for its full size.
template <class T>
void DeleteReadable(T* object) {
  if (afx::IsReadable(object)) delete object;
}

// Saves the parameter set to the profile, then destroys it.
void SaveAndDelete(CScanParameters* parameters) {
  if (!afx::IsReadable(parameters)) return;
  std::unique_ptr<CScanParameters> owned(parameters);
  owned->Save();
}

}  // namespace

CDataSourceInstance::CDataSourceInstance() = default;

CDataSourceInstance::~CDataSourceInstance() {
  // The job's progress dialog belongs to nobody else by now (a scan that was
  // never ended by the application leaves it behind).
  afx::CatchAllVoid([&] { DropJobProgress(); });
  // The main dialog goes before everything it works on: its device pages
  // live in the device module, which the binding releases below.
  afx::CatchAllVoid([&] { DestroyUI(); });
  afx::CatchAllVoid([&] { m_profileKey.WriteInt((int16_t)m_wPageSize, IDS_KEY_CROP); });
  Drop(m_pScanParameters, SaveAndDelete);
  Drop(m_pControlTriplets, DeleteReadable<CControlTriplets>);
  Drop(m_pImageTriplets, DeleteReadable<CImageTriplets>);
  Drop(m_pImageInfo, [&](CImageInfo* job) {
    if (job) m_profileKey.WriteString(afx::IsReadable(job) ? job->GetDirectory().c_str() : "", IDS_KEY_TEMPPATH);
    DeleteReadable(job);
  });
  Drop(m_pDriver, DeleteReadable<ScannerDS>);
  Drop(m_pImageStore, DeleteReadable<CImageStore>);
  delete m_pOwnIdentity;
  m_pOwnIdentity = nullptr;
  delete m_pAppIdentity;
  m_pAppIdentity = nullptr;
  Drop(m_pNegotiator, DeleteReadable<CScannerCapabilityNegotiator>);
}

std::string CDataSourceInstance::GetFileName() const {
  if (!m_strFileName.empty()) return m_strFileName;
  char full[MAX_PATH];
  DWORD length = GetFullPathNameA("TWAIN.TMP", sizeof full, full, nullptr);
  if (length == 0 || length >= sizeof full) return "TWAIN.TMP";
  CharUpperBuffA(full, length);
  return std::string(full, length);
}

void CDataSourceInstance::SetState(WORD state) {
  if (CTwainLogFormatter* log = EngineTwainLog()) log->LogStateChange((int16_t)m_wState, (int16_t)state);
  m_wState = state;
}

void CDataSourceInstance::BuildSourceIdentity(const char* productName) {
  if (!m_pOwnIdentity) m_pOwnIdentity = zb::NewOrThrow<TW_IDENTITY>();
  TW_IDENTITY& id = *m_pOwnIdentity;
  std::memset(&id, 0, sizeof id);
  id.Id = 0;
  id.Version.MajorNum = 2;
  id.Version.MinorNum = 0;
  id.Version.Language = TWLG_ENGLISH;
  id.Version.Country = 2;
  zb::GuardMemory([&] {
    CopyField(id.Version.Info, afx::LoadString(IDS_IDENTITY_INFO));
    CopyField(id.Manufacturer, afx::LoadString(IDS_IDENTITY_MANUFACTURER));
    CopyField(id.ProductFamily, afx::LoadString(IDS_IDENTITY_FAMILY));
    m_strScratch = productName && *productName ? std::string(productName)
                                               : afx::LoadString(IDS_IDENTITY_PRODUCT);
    if (m_strScratch.size() > kStr32Chars) m_strScratch.resize(kStr32Chars);
  });
  id.ProtocolMajor = 1;
  id.ProtocolMinor = 5;
  id.SupportedGroups = DG_CONTROL | DG_IMAGE;
  CopyField(id.ProductName, m_strScratch);
}

void CDataSourceInstance::SetAppIdentity(const TW_IDENTITY* identity) {
  if (!m_pAppIdentity) m_pAppIdentity = zb::NewOrThrow<TW_IDENTITY>();
  if (afx::IsReadable(identity))
    std::memcpy(m_pAppIdentity, identity, sizeof *m_pAppIdentity);
  else
    std::memset(m_pAppIdentity, 0, sizeof *m_pAppIdentity);
  std::string maker = FieldText(m_pAppIdentity->Manufacturer);
  SetStackSwitchPermission(Contains(maker, texts::kNoStackSwitchMaker) ? 0 : 1);
}

void CDataSourceInstance::ApplyAppQuirks() {
  std::string product = m_pAppIdentity ? FieldText(m_pAppIdentity->ProductName) : std::string();
  std::string section = afx::LoadString(IDS_SECTION_LOG);
  if (Contains(product, afx::LoadString(IDS_APP_PHOTOSTYLER)) ||
      Contains(product, afx::LoadString(IDS_APP_OMNIPAGE)) ||
      zb::ProfileGetInt(section.c_str(), texts::kYieldDisable, 0) != 0)
    DisableEngineYield();
  if (m_pDriver) m_pDriver->SetYield(GetEngineYield());
}

WORD CDataSourceInstance::LoadDriver() {
  if (m_pDriver) {
    EngineLog(texts::kDriverExists);
    return 0;
  }
  if (m_strDriverPath.empty()) {
    EngineLog(texts::kDriverNameEmpty);
    return 0;
  }
  // Whether the module is there is asked before a binding is made for it
  // (making one has no effect of its own).
  DWORD attributes = GetFileAttributesA(m_strDriverPath.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    afx::MessageBox(GetActiveWindow(), (texts::kCouldNotFind + m_strDriverPath).c_str(),
                    texts::kFatalError, MB_OK | MB_ICONHAND);
    return 0;
  }
  ScannerDS* binding = zb::NewOrThrow<ScannerDS>();
  binding->SetLog(EngineErrorLog());
  const char* failure = nullptr;
  try {
    if (!binding->InitLibrary(m_strDriverPath.c_str())) failure = texts::kCouldNotLoad;
  } catch (CException* e) {
    if (e) e->Delete();
    failure = texts::kProblemsLoading;
  } catch (...) {
    failure = texts::kProblemsLoading;
  }
  if (failure) {
    EngineLog(failure);
    EngineLog(m_strDriverPath);
    DeleteReadable(binding);
    return 0;
  }
  m_pDriver = binding;
  m_dwStdResCount = m_pDriver->GetStdRes(&m_pStdRes);
  m_dwCustomResCount = m_pDriver->GetCustRes(&m_pCustomRes);
  Drop(m_pScanParameters, SaveAndDelete);
  // The instance's "FINAL" set, loaded from the profile.
  std::unique_ptr<CScanParameters> parameters(zb::NewOrThrow<CScanParameters>(this));
  parameters->GetProfileKey().SetPrefixId(IDS_PREFIX_FINAL);
  parameters->Load();
  m_pScanParameters = parameters.release();
  return 1;
}

void CDataSourceInstance::CreateControlTriplets() {
  int16_t code = (int16_t)m_wPageSize;
  if (m_profileKey.ReadInt(&code, IDS_KEY_CROP)) m_wPageSize = (WORD)code;
  Drop(m_pControlTriplets, DeleteReadable<CControlTriplets>);
  m_pControlTriplets = zb::NewOrThrow<CControlTriplets>(this);
}

void CDataSourceInstance::CreateImageTriplets() {
  Drop(m_pImageTriplets, DeleteReadable<CImageTriplets>);
  m_pImageTriplets = zb::NewOrThrow<CImageTriplets>(this);
}

void CDataSourceInstance::CreateCapabilities() {
  Drop(m_pNegotiator, DeleteReadable<CScannerCapabilityNegotiator>);
  m_pNegotiator = zb::NewOrThrow<CScannerCapabilityNegotiator>(this, EngineErrorLog());
}

void CDataSourceInstance::CreateImageInfo() {
  Drop(m_pImageInfo, DeleteReadable<CImageInfo>);
  m_pImageInfo = zb::NewOrThrow<CImageInfo>(EngineErrorLog());
  m_pImageInfo->SetDriver(m_pDriver);
  m_pImageInfo->SetScanParameters(m_pScanParameters);
  m_pImageInfo->SetDirectory(zb::ResolveTempDir(m_profileKey));
}

void CDataSourceInstance::CreateUI() {
  DestroyUI();
  // Frames the application sets through TWAIN reach the dialog's pages.
  SetPageHostLookup(
      [](CMainUI* dialog) -> IPageHost* { return afx::IsReadable(dialog) ? dialog->GetGeometryHost() : nullptr; });
  m_pMainUI = zb::NewOrThrow<CMainUI>(this);
  m_pMainUI->SetLog(EngineErrorLog());
}

void CDataSourceInstance::DestroyUI() {
  CMainUI* dialog = m_pMainUI;
  m_pMainUI = nullptr;
  if (!afx::IsReadable(dialog)) return;
  if (dialog->GetSafeHwnd()) dialog->DestroyWindow();
  delete dialog;
}

void CDataSourceInstance::DropJobProgress() {
  if (!afx::IsReadable(m_pImageInfo)) return;
  DeleteReadable(m_pImageInfo->GetProgressDialog());
  m_pImageInfo->SetProgressDialog(nullptr);
}

void CDataSourceInstance::NotifyXferReady() {
  if (!m_wNotify) return;
  NotifyApplication(MSG_XFERREADY, true);
}

void CDataSourceInstance::NotifyCloseDSRequest() { NotifyApplication(MSG_CLOSEDSREQ, false); }

void CDataSourceInstance::NotifyApplication(WORD msg, bool changeState) {
  // Nobody to address before the application has opened the source.
  if (!m_pOwnIdentity || !m_pAppIdentity) return;
  UINT oldMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  HMODULE dsm = LoadLibraryA(texts::kSourceManager);
  SetErrorMode(oldMode);
  if (!dsm) return;
  struct Release {
    HMODULE module;
    ~Release() { FreeLibrary(module); }
  } release{dsm};
  auto entry = reinterpret_cast<DSMENTRYPROC>(GetProcAddress(dsm, texts::kSourceManagerEntry));
  if (!entry) return;
  TW_UINT16 rc = entry(m_pOwnIdentity, m_pAppIdentity, DG_CONTROL, DAT_NULL, msg, nullptr);
  if (changeState && rc != TWRC_FAILURE) SetState(kStateTransferReady);
}
