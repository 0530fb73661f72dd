/*
 * Builds a throwaway folder under the temp directory in which a test can load real stubs, an
 * engine and device modules, and removes it when the object dies. The constructor only copies
 * files and loads the fake Source Manager; stubs and the engine are loaded on first request and
 * their handles kept until they are freed. Device scripts, traces and engine settings are all
 * keyed by the path DevicePath yields. The free functions at the end read the engine's windows and
 * compose the log text that tests expect.
 */
#include "source_folder.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "devtest_fixture.h"
#include "zbtest/bin_dir.h"

namespace enginetest {

// Incremented before use by each constructor, so two folders of one process get different names;
// the process id in the name separates test processes running at once.
int SourceFolder::counter_ = 0;

namespace {

const std::map<std::string, std::string> kDeviceFiles = {
    {"dsbanu", "devbanu.DLL"}, {"dsorla", "devorla.DLL"}, {"dspaxi", "devpaxi.dll"},
    {"dskelm", "devkelm.DLL"}, {"dstorn", "devtorn.DLL"}, {"dswurl", "devwurl.DLL"},
    {"dssuda", "devsuda.DLL"}, {"dsgino", "devgino.DLL"}, {"dsyole", "devyole.DLL"},
    {"dsfrem", "devfrem.DLL"}, {"dslisk", "devlisk.dll"}};

// Gives null for an unknown value, so each dump can put its own "Unknown ..." wording in place.
const char* Name(WORD value, const std::map<WORD, const char*>& names) {
  auto it = names.find(value);
  return it == names.end() ? nullptr : it->second;
}

}  // namespace

std::string BinDir() { return zbtest::BinDir(); }

// Binary mode keeps "\r\n" intact, which LoggedState needs for its multi-line marker. A file that
// cannot be opened reads the same as an empty one.
std::string ReadFile(const std::string& path) {
  std::string text;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    std::fclose(f);
  }
  return text;
}

void WriteFile(const std::string& path, const std::string& text) {
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  }
}

// Also true for a directory, since only the existence of attributes is tested.
bool FileExists(const std::string& path) {
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

SourceFolder::SourceFolder(const Options& options) : options_(options) {
  char tmp[MAX_PATH];
  GetTempPathA(MAX_PATH, tmp);
  dir_ = std::string(tmp) + "zb_engine_" + std::to_string(GetCurrentProcessId()) + "_" +
         std::to_string(++counter_) + "\\";
  CreateDirectoryA(dir_.c_str(), nullptr);
  // With testDevice set, deviceFiles has no effect: a stub gets either the test module or an empty
  // file, never both.
  for (const std::string& stub : options.stubs) {
    CopyFileA((BinDir() + stub + ".ds").c_str(), Path(stub + ".ds").c_str(), FALSE);
    if (options.testDevice)
      PutTestDevice(stub);
    else if (options.deviceFiles)
      WriteFile(DevicePath(stub), "");
  }
  if (options.engine == EngineKind::Real)
    CopyFileA((BinDir() + "dscore.dll").c_str(), Path("dscore.DLL").c_str(), FALSE);
  std::string profile;
  if (options.log)
    profile += "[Error Logging]\r\nLogFileName=" + Path("zembrads.log") + "\r\nLOGMODE=1\r\nDebug=On\r\n";
  // Follows the logging section directly, so with log on, keys placed before extraProfile's first
  // section header land in [Error Logging].
  profile += options.extraProfile;
  if (!profile.empty()) WriteFile(Path("dscore.INI"), profile);
  if (options.fakeDsm) {
    // Loaded by full path before any stub or engine: Windows then resolves a later load of plain
    // "twain_32.dll" to this module already in the process.
    dsm_ = LoadLibraryA((BinDir() + "enginetest\\twain_32.dll").c_str());
    auto proc = reinterpret_cast<FakeDsmStateProc>(GetProcAddress(dsm_, "ZbFakeDsm"));
    dsmState_ = proc ? proc() : nullptr;
  }
}

SourceFolder::~SourceFolder() {
  // Modules must be unloaded before the sweep below, because Windows will not delete the file of a
  // loaded DLL, and RemoveDirectoryA succeeds only on an empty folder.
  Unload();
  ReleaseDsm();
  WIN32_FIND_DATAA found;
  HANDLE h = FindFirstFileA((dir_ + "*").c_str(), &found);
  if (h != INVALID_HANDLE_VALUE) {
    do {
      if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) DeleteFileA(Path(found.cFileName).c_str());
    } while (FindNextFileA(h, &found));
    FindClose(h);
  }
  RemoveDirectoryA(dir_.c_str());
}

// "dsbanu" gives the folder plus "devbanu.DLL"; a stub missing from the table, say "abc", gives
// "abc.dev".
std::string SourceFolder::DevicePath(const std::string& stub) const {
  auto it = kDeviceFiles.find(stub);
  return Path(it == kDeviceFiles.end() ? stub + ".dev" : it->second);
}

DSENTRYPROC SourceFolder::Entry(const std::string& stub) {
  // A reference into the map, so the load below is remembered. A failed load leaves a null entry
  // and is tried again on the next call. The returned pointer is valid only until FreeStub or
  // Unload.
  HMODULE& module = stubs_[stub];
  if (!module) module = LoadLibraryA(Path(stub + ".ds").c_str());
  return module ? reinterpret_cast<DSENTRYPROC>(GetProcAddress(module, "DS_Entry")) : nullptr;
}

void SourceFolder::FreeStub(const std::string& stub) {
  auto it = stubs_.find(stub);
  if (it == stubs_.end()) return;
  if (it->second) FreeLibrary(it->second);
  // Dropping the entry makes the next Entry call load the stub afresh instead of using a stale
  // handle.
  stubs_.erase(it);
}

// Takes a reference of the folder's own on the engine, so after this call the engine stays loaded
// until Unload, even if every stub is freed.
FARPROC SourceFolder::EngineProc(const char* name) {
  if (!engine_) engine_ = LoadLibraryA(Path("dscore.DLL").c_str());
  return engine_ ? GetProcAddress(engine_, name) : nullptr;
}

bool SourceFolder::PutTestDevice(const std::string& stub) {
  // FALSE allows overwriting, which lets the test module replace the empty file the constructor
  // may have written.
  return CopyFileA((devtest::ModuleDir() + "devtest.dll").c_str(), DevicePath(stub).c_str(), FALSE) != FALSE;
}

void SourceFolder::Script(const char* key, const std::string& value, const std::string& stub) {
  devtest::WriteScript(DevicePath(stub), key, value);
}

std::vector<std::string> SourceFolder::Trace(const std::string& stub) const {
  return devtest::ReadTrace(DevicePath(stub));
}

int SourceFolder::TraceCount(const std::string& line, const std::string& stub) const {
  return devtest::Count(Trace(stub), line);
}

// To check the order of two lines, pass the first one's index plus 1 as `from`. A negative `from`
// counts as 0, and the trace is read again on each call.
int SourceFolder::TraceIndex(const std::string& line, int from, const std::string& stub) const {
  std::vector<std::string> lines = Trace(stub);
  for (int i = from < 0 ? 0 : from; i < (int)lines.size(); ++i)
    if (lines[i] == line) return i;
  return -1;
}

void SourceFolder::ScriptSmallFlatbed(const std::string& stub) {
  for (const auto& key : {std::make_pair("BedSize", "10200,14000"), std::make_pair("Resolution", "100,100"),
                          std::make_pair("StdRes", "100,100"), std::make_pair("BWDepth", "2"),
                          std::make_pair("GrayDepth", "0x100"), std::make_pair("InterleaveCaps", "1"),
                          std::make_pair("Image", "1")})
    Script(key.first, key.second, stub);
  // These go to the engine's profile, the ones above to the device's script. A braced list needs
  // one element type, so the numbers are wrapped in std::string to match dir_.
  for (const auto& key : {std::make_pair("TempPath", dir_), std::make_pair("FINALXResolution", std::string("100")),
                          std::make_pair("FINALYResolution", std::string("100")),
                          std::make_pair("FINALImageWidth", std::string("192")),
                          std::make_pair("FINALImageHeight", std::string("192"))})
    SetEngineKey(key.first, key.second, stub);
}

void SourceFolder::SetEngineKey(const char* key, const std::string& value, const std::string& stub) {
  // The section name is the device module's full path, which keeps the settings of several stubs
  // apart within one dscore.INI.
  WritePrivateProfileStringA(DevicePath(stub).c_str(), key, value.c_str(), Path("dscore.INI").c_str());
}

std::string SourceFolder::EngineKey(const char* key, const std::string& stub) const {
  char text[MAX_PATH] = {};
  // A missing key and an empty value both come back as "", and longer values are cut to MAX_PATH -
  // 1 characters.
  GetPrivateProfileStringA(DevicePath(stub).c_str(), key, "", text, sizeof text, Path("dscore.INI").c_str());
  return text;
}

// Replays the log from the start, keeping the latest state per application id. For example, a
// library line, a triplet, an identity with ID 7 and then "State change from 3 to 4." leave
// states[7] at 3 and then 4.
int SourceFolder::LoggedState(DWORD appId) const {
  // Every dumped call names its application (the first identity after the
  // triplet); a new instance (its library line) starts in state 3.
  const std::string log = Log();
  const std::string triplet = "*** Twain Triplet:", identity = "*** TWAIN Identity Structure:\r\n   ID = ",
                    created = "ScannerLibrary Name is ", change = "State change from ";
  std::map<DWORD, int> states;
  DWORD current = 0;
  bool originNext = false, createdNext = false;
  size_t at = 0;
  for (;;) {
    size_t next[4] = {log.find(triplet, at), log.find(identity, at), log.find(created, at), log.find(change, at)};
    int which = -1;
    // Picks the marker that comes earliest in the text, so events are handled in log order
    // whatever their kind.
    for (int i = 0; i < 4; ++i)
      if (next[i] != std::string::npos && (which < 0 || next[i] < next[which])) which = i;
    if (which < 0) break;
    size_t pos = next[which];
    if (which == 0) {
      originNext = true;
    } else if (which == 1 && originNext) {
      // Cleared at once, so further identities dumped before the next triplet do not replace the
      // calling application.
      originNext = false;
      current = std::strtoul(log.c_str() + pos + identity.size(), nullptr, 10);
      // The library line carries no application id, so the new instance is credited to the first
      // caller identified after it.
      if (createdNext) states[current] = 3;
      createdNext = false;
    } else if (which == 2) {
      createdNext = true;
    } else if (which == 3) {
      size_t to = log.find(" to ", pos);
      // Skips the four characters of " to "; atoi then stops at the closing period. The change
      // belongs to the application identified last.
      if (to != std::string::npos) states[current] = std::atoi(log.c_str() + to + 4);
    }
    // One past the start of this match, so it is not found again while all later markers still
    // are.
    at = pos + 1;
  }
  auto it = states.find(appId);
  return it == states.end() ? -1 : it->second;
}

void SourceFolder::ReleaseDsm() {
  if (dsm_) FreeLibrary(dsm_);
  dsm_ = nullptr;
  // Cleared with the handle, so Dsm() gives null instead of a pointer obtained from the freed
  // module, and a second call does nothing.
  dsmState_ = nullptr;
}

// Stubs go first and the folder's own engine reference last. Emptying the map and the handle makes
// repeated calls harmless, as when a test unloads before the destructor does.
void SourceFolder::Unload() {
  for (auto& stub : stubs_)
    if (stub.second) FreeLibrary(stub.second);
  stubs_.clear();
  if (engine_) FreeLibrary(engine_);
  engine_ = nullptr;
}

std::vector<HWND> EngineWindows(HMODULE engine, int childId) {
  struct Found {
    HMODULE engine;
    int childId;
    std::vector<HWND> windows;
  } found = {engine, childId, {}};
  // A Win32 callback cannot be a capturing lambda, so the search criteria and the result list
  // travel through the LPARAM.
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND hwnd, LPARAM param) WINAPI -> BOOL {
        auto f = reinterpret_cast<Found*>(param);
        // The instance handle tells the engine's windows from others on the thread, and the
        // control id tells its dialogs apart.
        if ((HMODULE)GetWindowLongPtrA(hwnd, GWLP_HINSTANCE) == f->engine && GetDlgItem(hwnd, f->childId))
          f->windows.push_back(hwnd);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found.windows;
}

HWND MainDialog(HMODULE engine) {
  std::vector<HWND> dialogs = EngineWindows(engine, kScanButton);
  return dialogs.size() == 1 ? dialogs[0] : nullptr;
}

void PressButton(HWND dialog, int button) {
  // SendMessageA returns only after the dialog has handled the click, so its effects can be
  // checked right away; a handler that runs a modal dialog holds the call until that closes.
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), (LPARAM)GetDlgItem(dialog, button));
}

int ProgressBarPercent(HWND dialog) {
  HWND bar = GetDlgItem(dialog, kProgressBar);
  if (!bar) return -1;
  // Forces the bar to paint now, so the pixels read below show its current position and not an
  // earlier one.
  RedrawWindow(bar, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  RECT client;
  GetClientRect(bar, &client);
  if (client.right <= 0) return -1;
  const COLORREF ink = GetSysColor(COLOR_WINDOWTEXT);
  HDC dc = GetDC(bar);
  int filled = 0;
  while (filled < client.right && GetPixel(dc, filled, 1) == ink) ++filled;
  ReleaseDC(bar, dc);
  // Adding half the width rounds to the nearest percent: 67 filled of 200 gives (6700 + 100) / 200
  // = 34.
  return (filled * 100 + client.right / 2) / client.right;
}

TW_IDENTITY AppIdentity(DWORD id, const char* product, const char* maker) {
  TW_IDENTITY app = {};
  app.Id = id;
  app.Version.MajorNum = 1;
  app.Version.MinorNum = 2;
  app.Version.Language = TWLG_ENGLISH;
  app.Version.Country = TWCY_USA;
  std::strcpy(app.Version.Info, "test");
  app.ProtocolMajor = 1;
  app.ProtocolMinor = 5;
  app.SupportedGroups = DG_CONTROL | DG_IMAGE;
  // snprintf cuts a caller's text to the field and terminates it; the fixed strings here are short
  // enough for strcpy.
  std::snprintf(app.Manufacturer, sizeof app.Manufacturer, "%s", maker);
  std::strcpy(app.ProductFamily, "Tests");
  std::snprintf(app.ProductName, sizeof app.ProductName, "%s", product);
  return app;
}

std::string CrLf(const std::string& text) {
  std::string out;
  for (char c : text) {
    // Expects bare "\n" input: text that already has "\r\n" would come out as "\r\r\n".
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// For (1, 3, 0x401) the second line reads "  DG = DG_CONTROL   DAT = DAT_IDENTITY   MSG =
// MSG_OPENDS". Unknown values are written in decimal, so a dat of 0x200 shows as 512.
std::string TripletDump(DWORD dg, WORD dat, WORD msg) {
  static const std::map<WORD, const char*> dats = {
      {0, "DAT_NULL"}, {1, "DAT_CAPABILITY"}, {2, "DAT_EVENT"}, {3, "DAT_IDENTITY"},
      {4, "DAT_PARENT"}, {5, "DAT_PENDINGXFERS"}, {6, "DAT_SETUPMEMXFER"},
      {7, "DAT_SETUPFILEXFER"}, {8, "DAT_STATUS"}, {9, "DAT_USERINTERFACE"},
      {10, "DAT_XFERGROUP"}, {0x101, "DAT_IMAGEINFO"}, {0x102, "DAT_IMAGELAYOUT"},
      {0x103, "DAT_IMAGEMEMXFER"}, {0x104, "DAT_IMAGENATIVEXFER"}, {0x105, "DAT_IMAGEFILEXFER"},
      {0x106, "DAT_CIECOLOR"}, {0x107, "DAT_GRAYRESPONSE"}, {0x108, "DAT_RGBRESPONSE"},
      {0x109, "DAT_JPEGCOMPRESSION"}, {0x10A, "DAT_PALETTE8"}};
  static const std::map<WORD, const char*> msgs = {
      {1, "MSG_GET"}, {2, "MSG_GETCURRENT"}, {3, "MSG_GETDEFAULT"}, {4, "MSG_GETFIRST"},
      {5, "MSG_GETNEXT"}, {6, "MSG_SET"}, {7, "MSG_RESET"}, {0x101, "MSG_XFERREADY"},
      {0x102, "MSG_CLOSEDSREQ"}, {0x301, "MSG_OPENDSM"}, {0x302, "MSG_CLOSEDSM"},
      {0x401, "MSG_OPENDS"}, {0x402, "MSG_CLOSEDS"}, {0x403, "MSG_USERSELECT"},
      {0x501, "MSG_DISABLEDS"}, {0x502, "MSG_ENABLEDS"}, {0x601, "MSG_PROCESSEVENT"},
      {0x701, "MSG_ENDXFER"}};
  std::string s = "\n*** Twain Triplet:\n  DG = ";
  // Compares the whole value, not single bits, so a combined group of 3 counts as unknown.
  s += dg == 1 ? "DG_CONTROL" : dg == 2 ? "DG_IMAGE" : "Unknown Twain Data Group " + std::to_string(dg);
  s += "   DAT = ";
  const char* d = Name(dat, dats);
  s += d ? std::string(d) : "Unknown Twain Data Type " + std::to_string(dat);
  s += "   MSG = ";
  const char* m = Name(msg, msgs);
  s += m ? std::string(m) : "Unknown Twain Message " + std::to_string(msg);
  return CrLf(s);
}

// Spelling and uneven spacing are part of the text to be matched, so they must not be tidied.
// LoggedState searches for the same opening up to "ID = ".
std::string IdentityDump(const TW_IDENTITY& id) {
  char buf[1024];
  std::snprintf(buf, sizeof buf,
                "*** TWAIN Identity Structure:\n   ID = %lu\n   Version = %d.%d\n   Lanuage = %d"
                "\n   Country = %d\n   Info = %s\n   Protocol = %d.%d\n   Supported Groups = %lu"
                "\n   Manufacturer =%s\n   ProductFamily =%s\n   ProductName =%s",
                (unsigned long)id.Id, id.Version.MajorNum, id.Version.MinorNum, id.Version.Language,
                id.Version.Country, id.Version.Info, id.ProtocolMajor, id.ProtocolMinor,
                (unsigned long)id.SupportedGroups, id.Manufacturer, id.ProductFamily, id.ProductName);
  return CrLf(buf);
}

std::string ReturnCodeDump(WORD rc) {
  static const std::map<WORD, const char*> names = {
      {0, "TWRC_SUCCESS"}, {1, "TWRC_FAILURE"}, {2, "TWRC_CHECKSTATUS"}, {3, "TWRC_CANCEL"},
      {4, "TWRC_DSEVENT"}, {5, "TWRC_NOTDSEVENT"}, {6, "TWRC_XFERDONE"}, {7, "TWRC_ENDOFLIST"}};
  const char* n = Name(rc, names);
  // An unknown code gets a fixed sentence without the number, unlike the unknown values in
  // TripletDump.
  return n ? std::string("*** TWAIN Return Code = ") + n : "Unknown TWAIN Return Code.";
}

// The same wording LoggedState parses, closing period included.
std::string StateChange(int from, int to) {
  return "State change from " + std::to_string(from) + " to " + std::to_string(to) + ".";
}

}  // namespace enginetest
