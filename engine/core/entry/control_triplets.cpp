#include "entry/control_triplets.h"

#include <cstring>
#include <string>

#include "acquire/image_info.h"
#include "afx/catchall.h"
#include "afx/module.h"
#include "afx/pointers.h"
#include "afx/seams.h"
#include "binding/scannerds.h"
#include "caps/scanner_negotiator.h"
#include "engine/progressdlg.h"
#include "entry/app.h"
#include "entry/instance.h"
#include "entry/texts.h"
#include "entry/triplet_rows.h"
#include "entry_string_ids.h"
#include "mainui.h"
#include "params/scan_parameters.h"
#include "support/error_log.h"
#include "support/twain_log.h"

namespace {

using triplets::kAnyMsg;

// The smallest buffer the first strip of a memory transfer accepts.
const DWORD kMinMemBuffer = 1024;
const DWORD kPreferredMemBuffer = 0x7E00;

// DAT_SETUPFILEXFER keeps at most this many bytes of a full path.
const DWORD kFileNameRoom = 256;

// The objects the handlers work on are used only when readable for their
// full size.
bool IsScanning(ScannerDS* driver) { return afx::IsReadable(driver) && driver->IsScanning(); }
bool BatchMode(CScanParameters* parameters) { return afx::IsReadable(parameters) && parameters->GetBatchMode() != 0; }
bool SheetFeeder(CScanParameters* parameters) {
  return afx::IsReadable(parameters) && parameters->GetSheetFeeder() != 0;
}

void EndScanUI(CMainUI* dialog) {
  if (afx::IsReadable(dialog)) dialog->EndScanUI();
}

}  // namespace

// A message with states of its own comes before its DAT's kAnyMsg row.
const CControlTriplets::Row CControlTriplets::s_rows[] = {
    {DAT_CAPABILITY, MSG_SET, kStateSourceOpen, kStateSourceOpen, &CControlTriplets::Capability},
    {DAT_CAPABILITY, MSG_RESET, kStateSourceOpen, kStateSourceOpen, &CControlTriplets::Capability},
    {DAT_CAPABILITY, kAnyMsg, kStateSourceOpen, kStateTransferring, &CControlTriplets::Capability},
    {DAT_EVENT, kAnyMsg, kStateSourceEnabled, kStateTransferring, &CControlTriplets::Event},
    {DAT_IDENTITY, MSG_CLOSEDS, kStateSourceOpen, kStateSourceOpen, &CControlTriplets::Identity},
    {DAT_IDENTITY, kAnyMsg, kStateManagerOpen, kStateTransferring, &CControlTriplets::Identity},
    {DAT_PARENT, kAnyMsg, kStatePreSession, kStateTransferring, &CControlTriplets::Parent},
    {DAT_PENDINGXFERS, MSG_RESET, kStateTransferReady, kStateTransferReady, &CControlTriplets::PendingXfers},
    {DAT_PENDINGXFERS, kAnyMsg, kStateSourceOpen, kStateTransferring, &CControlTriplets::PendingXfers},
    {DAT_SETUPMEMXFER, kAnyMsg, kStateSourceOpen, kStateTransferring, &CControlTriplets::SetupMemXfer},
    {DAT_SETUPFILEXFER, MSG_RESET, kStateSourceOpen, kStateSourceOpen, &CControlTriplets::SetupFileXfer},
    {DAT_SETUPFILEXFER, kAnyMsg, kStateSourceOpen, kStateTransferring, &CControlTriplets::SetupFileXfer},
    {DAT_STATUS, kAnyMsg, kStateSourceOpen, kStateTransferring, &CControlTriplets::Status},
    {DAT_USERINTERFACE, MSG_ENABLEDS, kStateSourceOpen, kStateSourceOpen, &CControlTriplets::UserInterface},
    {DAT_USERINTERFACE, kAnyMsg, kStatePreSession, kStateTransferring, &CControlTriplets::UserInterface},
    {DAT_XFERGROUP, kAnyMsg, kStateSourceOpen, kStateTransferring, &CControlTriplets::XferGroup},
};

// What the application passes is used only when it can be read (and, where
// the answer goes into it, written) for the record's full size; anything
// else is answered TWCC_BADVALUE instead of being touched.

WORD CControlTriplets::Dispatch(pTW_IDENTITY origin, WORD dat, WORD msg, TW_MEMREF data) {
  return afx::CatchAll<WORD>(
      TWRC_FAILURE,
      [&]() -> WORD {
        const Row* row = triplets::FindRow(s_rows, dat, msg);
        if (!row) return Fail(TWCC_OPERATIONERROR);
        WORD state = m_pInstance->GetState();
        if (!triplets::TakenIn(*row, state)) return Fail(TWCC_SEQERROR);
        return (this->*row->handler)(origin, msg, data);
      },
      [&] {
        EngineLog(texts::kExceptionCaught);
        // A handler that failed before naming a reason must not report a
        // failure with the success code.
        if (m_pInstance->GetConditionCode() == TWCC_SUCCESS) m_pInstance->SetConditionCode(TWCC_BUMMER);
      });
}

WORD CControlTriplets::Fail(WORD code) {
  m_pInstance->SetConditionCode(code);
  return TWRC_FAILURE;
}

WORD CControlTriplets::Succeed() {
  m_pInstance->SetConditionCode(TWCC_SUCCESS);
  return TWRC_SUCCESS;
}

// ---------------------------------------------------------------------------
// DAT_STATUS

WORD CControlTriplets::Status(pTW_IDENTITY, WORD msg, TW_MEMREF data) {
  if (msg != MSG_GET) return Fail(TWCC_SUCCESS);
  auto status = static_cast<pTW_STATUS>(data);
  if (!afx::IsWritable(status)) return Fail(TWCC_BADVALUE);
  status->ConditionCode = m_pInstance->GetConditionCode();
  if (CTwainLogFormatter* log = EngineTwainLog()) log->LogConditionCode(status->ConditionCode);
  return Succeed();
}

// ---------------------------------------------------------------------------
// DAT_IDENTITY

WORD CControlTriplets::Identity(pTW_IDENTITY origin, WORD msg, TW_MEMREF data) {
  switch (msg) {
    case MSG_GET: {
      auto identity = static_cast<pTW_IDENTITY>(data);
      pTW_IDENTITY own = m_pInstance->GetSourceIdentity();
      if (!afx::IsWritable(identity) || !own) return Fail(TWCC_BADVALUE);
      std::memcpy(identity, own, sizeof *identity);
      m_pInstance->SetConditionCode(TWCC_SUCCESS);
      if (CTwainLogFormatter* log = EngineTwainLog()) log->LogIdentity(identity);
      return TWRC_SUCCESS;
    }
    case MSG_OPENDS:
      return OpenDS(origin, data);
    case MSG_CLOSEDS:
      return CloseDS();
    default:
      return Fail(TWCC_OPERATIONERROR);
  }
}

WORD CControlTriplets::OpenDS(pTW_IDENTITY origin, TW_MEMREF data) {
  // Opening an open source is logged as well as refused.
  if (m_pInstance->GetState() != kStateManagerOpen) {
    EngineLog(texts::kOpenInvalidState);
    return Fail(TWCC_SEQERROR);
  }
  auto identity = static_cast<pTW_IDENTITY>(data);
  if (!afx::IsReadable(identity)) return Fail(TWCC_BADVALUE);
  m_pInstance->SetConditionCode(TWCC_SUCCESS);
  ++m_wOpenCount;
  if (pTW_IDENTITY own = m_pInstance->GetSourceIdentity()) own->Id = identity->Id;
  if (!m_pInstance->GetDriver()) {
    if (!m_pInstance->LoadDriver()) {
      EngineLog(texts::kFailedInit);
      return Fail(TWCC_OPERATIONERROR);
    }
    m_pInstance->SetAppIdentity(origin);
    m_pInstance->ApplyAppQuirks();
    if (!m_pInstance->GetImageInfo()) m_pInstance->CreateImageInfo();
  }
  m_pInstance->SetState(kStateSourceOpen);
  return TWRC_SUCCESS;
}

WORD CControlTriplets::CloseDS() {
  if (m_wOpenCount == 0) return Fail(TWCC_OPERATIONERROR);
  --m_wOpenCount;
  m_pInstance->SetConditionCode(TWCC_SUCCESS);
  m_pInstance->SetState(kStateManagerOpen);
  return TWRC_SUCCESS;
}

// ---------------------------------------------------------------------------
// DAT_USERINTERFACE

WORD CControlTriplets::UserInterface(pTW_IDENTITY, WORD msg, TW_MEMREF data) {
  m_pInstance->SetConditionCode(TWCC_SUCCESS);
  switch (msg) {
    case MSG_ENABLEDS:
      return EnableDS(static_cast<pTW_USERINTERFACE>(data));
    case MSG_DISABLEDS:
      return DisableDS();
    default:
      return Fail(TWCC_OPERATIONERROR);
  }
}

WORD CControlTriplets::EnableDS(pTW_USERINTERFACE ui) {
  if (!afx::IsWritable(ui)) return Fail(TWCC_BADVALUE);
  m_pInstance->SetState(kStateSourceEnabled);
  if (ui->ShowUI) {
    if (!m_pInstance->GetMainUI()) m_pInstance->CreateUI();
    ui->ModalUI = 0;
    CMainUI* dialog = m_pInstance->GetMainUI();
    if (afx::IsReadable(dialog)) dialog->CreateModeless();
    return TWRC_SUCCESS;
  }
  if (!StartScanWithProgress(false)) {
    // The application takes a failed MSG_ENABLEDS as still being in state 4
    // and closes the source from there; staying in 5 would refuse that close.
    m_pInstance->SetState(kStateSourceOpen);
    return Fail(TWCC_SEQERROR);
  }
  m_pInstance->NotifyXferReady();
  return TWRC_SUCCESS;
}

WORD CControlTriplets::DisableDS() {
  ScannerDS* driver = m_pInstance->GetDriver();
  if (IsScanning(driver)) afx::CatchAllVoid([&] { driver->StopScan(); });
  WORD state = m_pInstance->GetState();
  if (state == kStateTransferring) {
    EngineLog(texts::kAppBug);
    EngineLog(texts::kDisableAtState7);
    EngineLog(texts::kTypicalMistake);
  }
  if (state == kStateTransferReady || state == kStateTransferring) {
    m_pInstance->SetState(kStateSourceEnabled);
    EndScanUI(m_pInstance->GetMainUI());
    m_pInstance->DropJobProgress();
  }
  state = m_pInstance->GetState();
  if (state == kStateSourceEnabled || state == kStateTransferReady) {
    m_pInstance->DestroyUI();
    m_pInstance->SetConditionCode(TWCC_SUCCESS);
    m_pInstance->SetState(kStateSourceOpen);
    return TWRC_SUCCESS;
  }
  return Fail(TWCC_SEQERROR);
}

// ---------------------------------------------------------------------------
// DAT_CAPABILITY

WORD CControlTriplets::Capability(pTW_IDENTITY, WORD msg, TW_MEMREF data) {
  auto capability = static_cast<pTW_CAPABILITY>(data);
  if (!afx::IsWritable(capability)) return Fail(TWCC_BADVALUE);
  WORD rc = TWRC_FAILURE;
  WORD code = TWCC_BADCAP;
  if (ScannerDS* driver = m_pInstance->GetDriver()) {
    rc = driver->Negotiate(msg, capability);
    if (rc != TWRC_FAILURE) {
      m_pInstance->SetConditionCode(TWCC_SUCCESS);
      return rc;
    }
    code = driver->GetConditionCode();
  }
  m_pInstance->SetConditionCode(code);
  if (code != TWCC_BADCAP) return rc;
  // What the device leaves to the engine.
  if (!m_pInstance->GetCapabilities()) m_pInstance->CreateCapabilities();
  CScannerCapabilityNegotiator* negotiator = m_pInstance->GetCapabilities();
  rc = negotiator->Negotiate(msg, capability);
  m_pInstance->SetConditionCode(rc == TWRC_FAILURE ? negotiator->GetConditionCode() : TWCC_SUCCESS);
  return rc;
}

// ---------------------------------------------------------------------------
// DAT_EVENT

WORD CControlTriplets::Event(pTW_IDENTITY, WORD msg, TW_MEMREF data) {
  if (msg != MSG_PROCESSEVENT) return Fail(TWCC_OPERATIONERROR);
  auto event = static_cast<pTW_EVENT>(data);
  if (!afx::IsReadable(event)) return Fail(TWCC_BADVALUE);
  auto message = static_cast<MSG*>(event->pEvent);
  if (!afx::IsReadable(message)) return Fail(TWCC_BADVALUE);
  BOOL taken = TheApp().PreTranslateMessage(message);
  m_pInstance->SetConditionCode(TWCC_SUCCESS);
  return taken ? TWRC_DSEVENT : TWRC_NOTDSEVENT;
}

// ---------------------------------------------------------------------------
// DAT_PARENT: the source has no use for the application's window.

WORD CControlTriplets::Parent(pTW_IDENTITY, WORD, TW_MEMREF) { return Fail(TWCC_OPERATIONERROR); }

// ---------------------------------------------------------------------------
// DAT_PENDINGXFERS

WORD CControlTriplets::PendingXfers(pTW_IDENTITY, WORD msg, TW_MEMREF data) {
  WORD state = m_pInstance->GetState();
  auto pending = static_cast<pTW_PENDINGXFERS>(data);
  switch (msg) {
    case MSG_GET: {
      if (!afx::IsWritable(pending)) return Fail(TWCC_BADVALUE);
      CScanParameters* parameters = m_pInstance->GetScanParameters();
      ScannerDS* driver = m_pInstance->GetDriver();
      if (BatchMode(parameters))
        pending->Count = 0xFFFF;
      else
        pending->Count = driver ? driver->GetNumPages() : 0;
      // In states 6 and 7 an image is waiting or under way: at least one,
      // whatever a flatbed's page count says (0 would tell the application
      // that there is nothing to transfer).
      if ((state == kStateTransferReady || state == kStateTransferring) && pending->Count == 0) pending->Count = 1;
      if (m_pInstance->GetCancelled()) {
        pending->Count = 0;
        m_pInstance->SetCancelled(0);
      }
      return Succeed();
    }
    case MSG_ENDXFER:
      return EndXfer(pending);
    case MSG_RESET:
      return ResetXfers(pending);
    default:
      return Fail(TWCC_OPERATIONERROR);
  }
}

void CControlTriplets::StopScanAndProgress() {
  ScannerDS* driver = m_pInstance->GetDriver();
  if (IsScanning(driver)) afx::CatchAllVoid([&] { driver->StopScan(); });
  m_pInstance->DropJobProgress();
}

BOOL CControlTriplets::StartScanWithProgress(bool titled) {
  CImageInfo* job = m_pInstance->GetImageInfo();
  if (!afx::IsReadable(job)) return FALSE;
  job->SetScanParameters(m_pInstance->GetScanParameters());
  // A dialog left from a start that failed goes before the new one comes.
  m_pInstance->DropJobProgress();
  CEngineProgressDlg* progress = zb::NewOrThrow<CEngineProgressDlg>(nullptr, 1);
  if (titled) {
    progress->SetWindowText(afx::LoadString(IDS_PROGRESS_SCAN).c_str());
    progress->SetPercent(0);
  }
  job->SetProgressDialog(progress);
  // A start that raises is a start that failed: the binding has logged why.
  return afx::CatchAll<BOOL>(FALSE, [&] { return job->StartScan(); });
}

WORD CControlTriplets::EndXfer(pTW_PENDINGXFERS pending) {
  // Whatever the state, a scan still running stops first.
  StopScanAndProgress();
  if (m_pInstance->GetState() < kStateTransferReady) return Fail(TWCC_SEQERROR);
  if (!afx::IsWritable(pending)) return Fail(TWCC_BADVALUE);
  ++m_wXferCount;
  pending->Count = 0xFFFF;
  int16_t limit = m_pInstance->GetXferLimit();
  if (limit != -1 && (int)m_wXferCount >= (int)limit) {
    m_wXferCount = 0;
    pending->Count = 0;
    EngineLog(texts::kXferLimit);
    if (CErrorLog* log = EngineErrorLog()) log->WriteNumber(limit);
  }
  if (m_pInstance->GetCancelled()) {
    pending->Count = 0;
    m_wXferCount = 0;
    m_pInstance->SetCancelled(0);
  }
  CMainUI* dialog = m_pInstance->GetMainUI();
  if (m_wXferCount != 0) {
    CScanParameters* parameters = m_pInstance->GetScanParameters();
    if (!BatchMode(parameters)) {
      ScannerDS* driver = m_pInstance->GetDriver();
      if (driver && SheetFeeder(parameters)) {
        pending->Count = driver->GetNumPages();
      } else {
        pending->Count = 0;
        m_wXferCount = 0;
      }
    } else {
      if (afx::IsReadable(dialog)) {
        dialog->EndScanUI();
        dialog->DisableScanButtons();
      }
      if (afx::MessageBox(GetActiveWindow(), texts::kNextPage, texts::kBatchScan,
                          MB_OKCANCEL | MB_ICONQUESTION) == IDCANCEL) {
        pending->Count = 0;
        m_wXferCount = 0;
      }
      if (afx::IsReadable(dialog)) dialog->BeginScanUI();
    }
  }
  if (pending->Count != 0) {
    if (!dialog) {
      StartScanWithProgress(true);
    } else {
      m_pInstance->DisableNotify();
      if (afx::IsReadable(dialog)) dialog->OnScan();
      m_pInstance->EnableNotify();
    }
    m_pInstance->SetState(kStateTransferReady);
  } else {
    m_pInstance->SetState(kStateSourceEnabled);
    EndScanUI(dialog);
  }
  return Succeed();
}

WORD CControlTriplets::ResetXfers(pTW_PENDINGXFERS pending) {
  if (!afx::IsWritable(pending)) return Fail(TWCC_BADVALUE);
  m_wXferCount = 0;
  pending->Count = 0;
  m_pInstance->SetConditionCode(TWCC_SUCCESS);
  m_pInstance->SetState(kStateSourceEnabled);
  StopScanAndProgress();
  return TWRC_SUCCESS;
}

// ---------------------------------------------------------------------------
// DAT_SETUPMEMXFER

WORD CControlTriplets::SetupMemXfer(pTW_IDENTITY, WORD msg, TW_MEMREF data) {
  m_pInstance->SetConditionCode(TWCC_SUCCESS);
  if (msg != MSG_GET) return Fail(TWCC_OPERATIONERROR);
  auto setup = static_cast<pTW_SETUPMEMXFER>(data);
  if (!afx::IsWritable(setup)) return Fail(TWCC_BADVALUE);
  DWORD minimum = kMinMemBuffer;
  if (m_pInstance->GetState() == kStateTransferReady) {
    // The first strip must have 1024 bytes, so the minimum never asks for
    // less than that, whatever the row size of a narrow image.
    CImageInfo* job = m_pInstance->GetImageInfo();
    DWORD rowBytes = afx::IsReadable(job) ? job->GetRowBytes() : 0;
    if (rowBytes > minimum) minimum = rowBytes;
  }
  setup->MinBufSize = minimum;
  setup->MaxBufSize = 0xFFFFFFFF;
  setup->Preferred = kPreferredMemBuffer;
  return TWRC_SUCCESS;
}

// ---------------------------------------------------------------------------
// DAT_SETUPFILEXFER

WORD CControlTriplets::SetupFileXfer(pTW_IDENTITY, WORD msg, TW_MEMREF data) {
  m_pInstance->SetConditionCode(TWCC_SUCCESS);
  auto setup = static_cast<pTW_SETUPFILEXFER>(data);
  auto reply = [&]() -> WORD {
    if (!afx::IsWritable(setup)) return Fail(TWCC_BADVALUE);
    const std::string name = m_pInstance->GetFileName();
    size_t n = name.size() < sizeof setup->FileName - 1 ? name.size() : sizeof setup->FileName - 1;
    std::memcpy(setup->FileName, name.data(), n);
    setup->FileName[n] = '\0';
    setup->Format = TWFF_BMP;
    return TWRC_SUCCESS;
  };
  switch (msg) {
    case MSG_GET:
    case MSG_GETDEFAULT:
      return reply();
    case MSG_RESET:
      return reply();
    case MSG_SET: {
      if (!afx::IsReadable(setup)) return Fail(TWCC_BADVALUE);
      if (setup->Format != TWFF_BMP) return Fail(TWCC_BADVALUE);
      // The name as far as it is terminated inside its field.
      char upper[sizeof setup->FileName];
      size_t n = strnlen(setup->FileName, sizeof setup->FileName - 1);
      std::memcpy(upper, setup->FileName, n);
      upper[n] = '\0';
      CharUpperA(upper);
      char full[kFileNameRoom];
      DWORD length = GetFullPathNameA(upper, sizeof full, full, nullptr);
      m_pInstance->SetFileName(length == 0 || length >= sizeof full ? std::string(upper)
                                                                    : std::string(full, length));
      return TWRC_SUCCESS;
    }
    default:
      return Fail(TWCC_OPERATIONERROR);
  }
}

// ---------------------------------------------------------------------------
// DAT_XFERGROUP

WORD CControlTriplets::XferGroup(pTW_IDENTITY, WORD msg, TW_MEMREF data) {
  m_pInstance->SetConditionCode(TWCC_SUCCESS);
  if (msg != MSG_GET) return Fail(TWCC_OPERATIONERROR);
  auto group = static_cast<TW_UINT32*>(data);
  if (!afx::IsWritable(group)) return Fail(TWCC_BADVALUE);
  *group = DG_IMAGE;
  return TWRC_SUCCESS;
}
