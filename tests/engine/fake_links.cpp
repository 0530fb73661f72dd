// The engine's other parts as the entry's test build sees them: small fakes
// that follow the script in FakeEngineState and record what reached them.
// Linked with the real entry objects into a dscore.dll of the tests' own.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <new>
#include <cstring>
#include <string>

#include "entry/app.h"
#include "entry/instance.h"
#include "entry/links.h"
#include "except/zexception.h"
#include "fake_state.h"
#include "support/scanner_ds_exception.h"
#include "win16/toolhelp.h"

namespace {

// Holds the script and the record that the fakes below share. The test sets the answers through
// ZbFakeState, the entry calls the dslink functions, and each of them counts the call or follows
// the script here. The New and Delete functions keep live counts, so an object that is never
// released shows as a count above zero. The function pointers lead the other way: the test uses
// them to look up an instance by thread and to press its buttons.
FakeEngineState g_state;

// Appends to the list with a blank between entries: "UI" followed by "DEV" gives "UI DEV". The
// size passed is what remains after n characters, so a full buffer cuts the entry and stays
// terminated.
void Destroyed(const char* what) {
  size_t n = std::strlen(g_state.destroyed);
  std::snprintf(g_state.destroyed + n, sizeof g_state.destroyed - n, "%s%s", n ? " " : "", what);
}

// Cuts text that does not fit and still terminates it: a buffer of 260 keeps 259 characters.
// Callers may pass a char pointer, but not null, because a std::string is built from it.
void Copy(char* out, size_t size, const std::string& text) {
  std::snprintf(out, size, "%s", text.c_str());
}

// The engine files its instances by task, so the thread is first turned into its task. The result
// can be null, and the callers below check for that.
CDataSourceInstance* InstanceOf(DWORD threadId) {
  return TheApp().FindTask(win16::TaskOfThread(threadId));
}

size_t TaskCount() { return TheApp().TaskCount(); }
int StateOfTask(DWORD id) {
  CDataSourceInstance* i = InstanceOf(id);
  return i ? i->GetState() : -1;
}
int ConditionOfTask(DWORD id) {
  CDataSourceInstance* i = InstanceOf(id);
  return i ? i->GetConditionCode() : -1;
}
int NotifyOfTask(DWORD id) {
  CDataSourceInstance* i = InstanceOf(id);
  return i ? i->GetNotify() : -1;
}
int YieldFlag() { return GetEngineYield(); }
int StackSwitch() { return GetStackSwitchPermission(); }
// An instance without a source identity gives the same empty string as a thread without an
// instance.
void ProductOfTask(DWORD id, char* out, size_t size) {
  CDataSourceInstance* i = InstanceOf(id);
  Copy(out, size, i && i->GetSourceIdentity() ? i->GetSourceIdentity()->ProductName : "");
}
void* ErrorLog() { return EngineErrorLog(); }
// Does nothing unless the instance already has its main dialog, while PressCancel needs only the
// instance.
void PressScan(DWORD id) {
  CDataSourceInstance* i = InstanceOf(id);
  if (i && i->GetMainUI()) dslink::OnScan(i->GetMainUI());
}
void PressCancel(DWORD id) {
  if (CDataSourceInstance* i = InstanceOf(id)) i->NotifyCloseDSRequest();
}

// Runs while the library is being loaded, before the test can ask for the state, so a freshly
// loaded engine starts from these defaults. The clearing has to come first, or it would wipe the
// answers set after it.
struct Init {
  Init() {
    std::memset(&g_state, 0, sizeof g_state);
    g_state.initAnswer = 1;
    // SetYield stores a WORD, 0 to 65535, so -1 cannot be mistaken for a value that was set.
    g_state.yield = -1;
    g_state.negotiateAnswer = TWRC_SUCCESS;
    g_state.numPages = 1;
    g_state.startAnswer = 1;
    g_state.rowBytes = 300;
    g_state.haveUI = 1;
    g_state.engineAnswer = TWRC_SUCCESS;
    g_state.taskCount = TaskCount;
    g_state.stateOfTask = StateOfTask;
    g_state.conditionOfTask = ConditionOfTask;
    g_state.notifyOfTask = NotifyOfTask;
    g_state.yieldFlag = YieldFlag;
    g_state.stackSwitch = StackSwitch;
    g_state.productOfTask = ProductOfTask;
    g_state.errorLog = ErrorLog;
    g_state.pressScan = PressScan;
    g_state.pressCancel = PressCancel;
  }
} g_init;

// Each entry packs two 16-bit halves: (300 << 16) | 300 is 0x012C012C. GetStdRes and GetCustRes
// return the lengths of these arrays as plain numbers, so an added entry needs its count changed
// there too.
DWORD g_stdRes[] = {(300u << 16) | 300u, (600u << 16) | 600u};
DWORD g_custRes[] = {(150u << 16) | 150u};

}  // namespace

extern "C" FakeEngineState* WINAPI ZbFakeState() { return &g_state; }

// Allocations of this build: an instance creation can be made to run out of
// memory.
void* operator new(std::size_t size) {
  // Instances are recognised by size alone, so another allocation of exactly this size would use
  // up a failure as well. With failInstances at 2, two creations throw and the third succeeds.
  // Static storage starts at zero, so allocations made before Init has run are not refused.
  if (g_state.failInstances > 0 && size == sizeof(CDataSourceInstance)) {
    --g_state.failInstances;
    throw std::bad_alloc();
  }
  // malloc may return null for a size of 0, which would look like exhausted memory, so at least
  // one byte is requested.
  if (void* block = std::malloc(size ? size : 1)) return block;
  throw std::bad_alloc();
}
// Both forms must use free, because the operator new above takes its blocks from malloc.
void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }

// The fake classes: complete only here.
class ScannerDS {
 public:
  // The live count falls here and not in DeleteBinding, so a binding is counted out however it is
  // deleted.
  ~ScannerDS() { --g_state.bindingsLive; }
  bool loaded = false;
};
class CScanParameters {
 public:
  explicit CScanParameters(CDataSourceInstance* owner) : instance(owner) {}
  CDataSourceInstance* instance;
};
// The pointers are borrowed: deleting the job leaves the binding, the parameters and the progress
// dialog alone, and each has its own delete function.
class CImageInfo {
 public:
  ScannerDS* binding = nullptr;
  CScanParameters* parameters = nullptr;
  CEngineProgressDlg* progress = nullptr;
  std::string dir;
};
class CImageTriplets {
 public:
  explicit CImageTriplets(CDataSourceInstance* owner) : instance(owner) {}
  CDataSourceInstance* instance;
};
class CScannerCapabilityNegotiator {
 public:
  explicit CScannerCapabilityNegotiator(CDataSourceInstance* owner) : instance(owner) {}
  CDataSourceInstance* instance;
};
class CMainUI {
 public:
  explicit CMainUI(CDataSourceInstance* owner) : instance(owner) {}
  CDataSourceInstance* instance;
  bool window = false;
};
class CEngineProgressDlg {};
class CTabPageDialog {};

namespace dslink {

// ---- device binding ---------------------------------------------------------
ScannerDS* NewBinding(CErrorLog*) {
  ++g_state.bindingsLive;
  ++g_state.bindingsMade;
  return new ScannerDS;
}
// Null returns before anything is recorded, so "DEV" in the list stands for a binding that
// existed. The other delete functions treat null the same way.
void DeleteBinding(ScannerDS* binding) {
  if (!binding) return;
  Destroyed("DEV");
  delete binding;
}
WORD InitLibrary(ScannerDS* binding, const char* path) {
  // Copied before the answer is looked at, so the path is on record after a refusal or an
  // exception too.
  Copy(g_state.lastPath, sizeof g_state.lastPath, path);
  // The exception is thrown as a pointer to a heap object, so a handler must catch the pointer
  // type and becomes responsible for the object.
  if (g_state.initAnswer < 0)
    throw new CZScannerDSException(nullptr, 6, "ScannerDS::InitLibrary");
  if (g_state.initAnswer == 0) return 0;
  binding->loaded = true;
  ++g_state.loads;
  return 1;
}
DWORD GetStdRes(ScannerDS*, DWORD** list) {
  *list = g_stdRes;
  return 2;
}
DWORD GetCustRes(ScannerDS*, DWORD** list) {
  *list = g_custRes;
  return 1;
}
void SetYield(ScannerDS*, WORD yield) { g_state.yield = yield; }
bool IsScanning(ScannerDS*) { return g_state.scanning != 0; }
// Counts calls even when no scan is running.
WORD StopScan(ScannerDS*) {
  ++g_state.stops;
  g_state.scanning = 0;
  return 1;
}
WORD Negotiate(ScannerDS*, WORD, pTW_CAPABILITY) {
  ++g_state.negotiations;
  // The marker lies in the answer's own range, so 0xFFFF can never be returned as a result. What
  // is thrown is a plain int, which only a handler for int or a catch-all will catch.
  if (g_state.negotiateAnswer == kNegotiateThrows) throw 1;
  return g_state.negotiateAnswer;
}
WORD GetConditionCode(ScannerDS*) { return g_state.negotiateCode; }
WORD GetNumPages(ScannerDS*) { return g_state.numPages; }

// ---- scan parameters --------------------------------------------------------
CScanParameters* NewFinalParameters(CDataSourceInstance* instance) {
  ++g_state.paramsLive;
  return new CScanParameters(instance);
}
// Nothing is written anywhere: saving is only counted, so paramsSaved rises as paramsLive falls.
void SaveAndDeleteParameters(CScanParameters* parameters) {
  if (!parameters) return;
  Destroyed("PAR");
  ++g_state.paramsSaved;
  --g_state.paramsLive;
  delete parameters;
}
bool GetBatchMode(CScanParameters*) { return g_state.batch != 0; }
bool GetSheetFeeder(CScanParameters*) { return g_state.feeder != 0; }

// ---- acquisition job ----------------------------------------------------------
CImageInfo* NewImageInfo(CErrorLog*, ScannerDS* binding, CScanParameters* parameters) {
  ++g_state.jobsLive;
  CImageInfo* job = new CImageInfo;
  job->binding = binding;
  job->parameters = parameters;
  return job;
}
void DeleteImageInfo(CImageInfo* job) {
  if (!job) return;
  Destroyed("JOB");
  --g_state.jobsLive;
  delete job;
}
void SetJobParameters(CImageInfo* job, CScanParameters* parameters) { job->parameters = parameters; }
// The job keeps the full path for GetJobTempDir. The copy in the state may be cut, but outlives
// the job.
void SetJobTempDir(CImageInfo* job, const std::string& dir) {
  job->dir = dir;
  Copy(g_state.tempDir, sizeof g_state.tempDir, dir);
}
std::string GetJobTempDir(CImageInfo* job) { return job->dir; }
void SetJobProgress(CImageInfo* job, CEngineProgressDlg* dialog) { job->progress = dialog; }
CEngineProgressDlg* GetJobProgress(CImageInfo* job) { return job->progress; }
BOOL StartScan(CImageInfo*) {
  ++g_state.starts;
  // The start is counted before the raise, so starts counts attempts, not running scans.
  if (g_state.startAnswer < 0) throw new CZScannerDSException(nullptr, 0x600, "ScannerDS::StartScan");
  // The flag stays set until StopScan or a finished native transfer clears it. A refused start
  // leaves it as it was.
  if (g_state.startAnswer) g_state.scanning = 1;
  return g_state.startAnswer ? TRUE : FALSE;
}
DWORD GetRowBytes(CImageInfo*) { return g_state.rowBytes; }

// ---- DG_IMAGE handlers ----------------------------------------------------------
CImageTriplets* NewImageTriplets(CDataSourceInstance* instance) {
  ++g_state.imageLive;
  return new CImageTriplets(instance);
}
void DeleteImageTriplets(CImageTriplets* triplets) {
  if (!triplets) return;
  Destroyed("IMG");
  --g_state.imageLive;
  delete triplets;
}
// Only the native transfer, enough to reach state 7.
WORD DispatchImage(CImageTriplets* triplets, pTW_IDENTITY, WORD dat, WORD msg, TW_MEMREF) {
  ++g_state.imageCalls;
  CDataSourceInstance* instance = triplets->instance;
  // Other states fall through to the failure below. In state 6 the instance moves to 7, but no
  // image is made and the caller's data pointer is left untouched.
  if (dat == DAT_IMAGENATIVEXFER && msg == MSG_GET && instance->GetState() == 6) {
    instance->SetState(7);
    g_state.scanning = 0;
    instance->SetConditionCode(TWCC_SUCCESS);
    // Works once, since the flag is cleared on use. The instance is already in state 7 with a
    // success condition code, so a cancelled transfer still has to be ended like a finished one.
    if (g_state.cancelNextTransfer) {
      g_state.cancelNextTransfer = 0;
      instance->SetCancelled(1);
      return TWRC_CANCEL;
    }
    return TWRC_XFERDONE;
  }
  // Below state 4 no source is open, hence the sequence error. A native transfer asked for in
  // state 5 gets TWCC_OPERATIONERROR, as does any other triplet in state 6.
  instance->SetConditionCode(instance->GetState() < 4 ? TWCC_SEQERROR : TWCC_OPERATIONERROR);
  return TWRC_FAILURE;
}

// ---- capabilities -----------------------------------------------------------------
CScannerCapabilityNegotiator* NewCapabilities(CDataSourceInstance* instance) {
  ++g_state.capsLive;
  return new CScannerCapabilityNegotiator(instance);
}
void DeleteCapabilities(CScannerCapabilityNegotiator* negotiator) {
  if (!negotiator) return;
  Destroyed("CAP");
  --g_state.capsLive;
  delete negotiator;
}
WORD NegotiateEngine(CScannerCapabilityNegotiator* negotiator, WORD, pTW_CAPABILITY, WORD* code) {
  ++g_state.engineNegotiations;
  // Set before the scripted answer is returned and independent of it, so a limit can come with a
  // failure. Zero leaves the instance's limit alone.
  if (g_state.xferLimit) negotiator->instance->SetXferLimit(g_state.xferLimit);
  *code = g_state.engineCode;
  return g_state.engineAnswer;
}

// ---- main dialog ----------------------------------------------------------------
bool HaveMainUI() { return g_state.haveUI != 0; }
CMainUI* NewMainUI(CDataSourceInstance* instance, CErrorLog*) {
  ++g_state.uiLive;
  return new CMainUI(instance);
}
void DeleteMainUI(CMainUI* dialog) {
  if (!dialog) return;
  Destroyed("UI");
  --g_state.uiLive;
  delete dialog;
}
// No real window is made. uiWindows only rises, so it tells how often a window was created, while
// DestroyMainUIWindow resets just the flag.
BOOL CreateModeless(CMainUI* dialog) {
  ++g_state.uiWindows;
  dialog->window = true;
  return TRUE;
}
void DestroyMainUIWindow(CMainUI* dialog) { dialog->window = false; }
BOOL BeginScanUI(CMainUI*) {
  ++g_state.uiBegin;
  return TRUE;
}
BOOL EndScanUI(CMainUI*) {
  ++g_state.uiEnd;
  return TRUE;
}
void DisableScanButtons(CMainUI*) { ++g_state.uiDisable; }
// As the Scan button does: the scan starts and the application is told.
void OnScan(CMainUI* dialog) {
  ++g_state.uiScan;
  // Read before the notification goes out, which might itself change the flag.
  g_state.notifyDuringScan = dialog->instance->GetNotify();
  // Set before notifying, so code reached from NotifyXferReady already finds the scan running.
  // This path raises uiScan, not starts.
  g_state.scanning = 1;
  dialog->instance->NotifyXferReady();
}

// ---- progress dialog ----------------------------------------------------------------
CEngineProgressDlg* NewProgressDialog() {
  ++g_state.progressLive;
  ++g_state.progressMade;
  // Cleared for each new dialog, so a title or percentage seen later belongs to this one. Both
  // stay readable after the dialog is deleted.
  g_state.progressTitle[0] = '\0';
  g_state.progressPercent = -1;
  return new CEngineProgressDlg;
}
void DeleteProgressDialog(CEngineProgressDlg* dialog) {
  if (!dialog) return;
  --g_state.progressLive;
  delete dialog;
}
void SetProgressTitle(CEngineProgressDlg*, const char* title) {
  Copy(g_state.progressTitle, sizeof g_state.progressTitle, title);
}
void SetProgressPercent(CEngineProgressDlg*, long percent) { g_state.progressPercent = percent; }

// ---- page host ---------------------------------------------------------------------------
bool Broadcast(CTabPageDialog*, WORD code, WORD, DWORD) {
  // Only the last code is kept, so a sequence of broadcasts shows just in the count.
  ++g_state.broadcasts;
  g_state.lastBroadcast = code;
  return true;
}

}  // namespace dslink
