#include "session.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "twain_names.h"

namespace twacquire {

void Note(const char* fmt, ...) {
  std::fputs("twacquire: ", stderr);
  va_list args;
  va_start(args, fmt);
  std::vfprintf(stderr, fmt, args);
  va_end(args);
  std::fputc('\n', stderr);
  std::fflush(stderr);
}

void Warn(const std::string& text) { Note("warning: %s", text.c_str()); }

namespace {

void CopyText(char* field, size_t size, const char* text) {
  std::strncpy(field, text, size - 1);
  field[size - 1] = '\0';
}

size_t ItemSize(TW_UINT16 type) {
  switch (type) {
    case TWTY_INT8: case TWTY_UINT8: return 1;
    case TWTY_INT16: case TWTY_UINT16: case TWTY_BOOL: return 2;
    case TWTY_INT32: case TWTY_UINT32: case TWTY_FIX32: return 4;
    case TWTY_FRAME: return sizeof(TW_FRAME);
    case TWTY_STR32: return sizeof(TW_STR32);
    case TWTY_STR64: return sizeof(TW_STR64);
    case TWTY_STR128: return sizeof(TW_STR128);
    case TWTY_STR255: return sizeof(TW_STR255);
  }
  return 0;
}

// An item of at most 4 bytes as the 32-bit value a one-value holds.
TW_UINT32 ItemValue(const TW_UINT8* p, TW_UINT16 type) {
  TW_UINT32 v = 0;
  size_t n = ItemSize(type);
  if (n == 0 || n > 4) return 0;
  std::memcpy(&v, p, n);
  if (type == TWTY_INT8) v = static_cast<TW_UINT32>(static_cast<TW_INT32>(static_cast<TW_INT8>(v)));
  if (type == TWTY_INT16) v = static_cast<TW_UINT32>(static_cast<TW_INT32>(static_cast<TW_INT16>(v)));
  return v;
}

}  // namespace

Session::Session() {
  ZeroMemory(&app_, sizeof app_);
  ZeroMemory(&source_, sizeof source_);
  app_.Version.MajorNum = 1;
  app_.Version.MinorNum = 0;
  app_.Version.Language = TWLG_ENGLISH;
  app_.Version.Country = TWCY_USA;
  CopyText(app_.Version.Info, sizeof app_.Version.Info, "1.0");
  app_.ProtocolMajor = TWON_PROTOCOLMAJOR;
  app_.ProtocolMinor = TWON_PROTOCOLMINOR;
  app_.SupportedGroups = DG_CONTROL | DG_IMAGE;
  CopyText(app_.Manufacturer, sizeof app_.Manufacturer, "Zembra");
  CopyText(app_.ProductFamily, sizeof app_.ProductFamily, "Zembra TWAIN tools");
  CopyText(app_.ProductName, sizeof app_.ProductName, "twacquire");
}

Session::~Session() {
  if (state_ > 1) Close();
}

std::string Session::SourceName() const {
  char name[sizeof source_.ProductName + 1] = {};
  std::memcpy(name, source_.ProductName, sizeof source_.ProductName);
  return name;
}

void Session::Load() {
  UINT old = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  library_ = LoadLibraryA("twain_32.dll");
  DWORD error = GetLastError();
  SetErrorMode(old);
  if (!library_) throw Failure("cannot load the Source Manager twain_32.dll (error " + std::to_string(error) + ")");
  entry_ = reinterpret_cast<DSMENTRYPROC>(GetProcAddress(library_, "DSM_Entry"));
  if (!entry_) {
    FreeLibrary(library_);
    library_ = nullptr;
    throw Failure("twain_32.dll has no entry point DSM_Entry");
  }
  state_ = 2;
}

TW_UINT16 Session::ManagerCall(TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) {
  return entry_(&app_, nullptr, DG_CONTROL, dat, msg, data);
}

TW_UINT16 Session::SourceCall(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) {
  return entry_(&app_, &source_, dg, dat, msg, data);
}

std::string Session::Describe(bool toSource, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg,
                              TW_UINT16 rc, const std::string& detail) {
  std::string text = twnames::Triplet(dg, dat, msg) + ": " + twnames::Rc(rc);
  if (rc == TWRC_FAILURE || rc == TWRC_CHECKSTATUS) {
    TW_STATUS status;
    ZeroMemory(&status, sizeof status);
    TW_UINT16 got = toSource && state_ >= 4
                        ? entry_(&app_, &source_, DG_CONTROL, DAT_STATUS, MSG_GET, &status)
                        : TWRC_FAILURE;
    if (got != TWRC_SUCCESS) got = entry_(&app_, nullptr, DG_CONTROL, DAT_STATUS, MSG_GET, &status);
    text += ", " + (got == TWRC_SUCCESS ? twnames::Cc(status.ConditionCode)
                                         : std::string("condition code unknown"));
  }
  if (!detail.empty()) text += " (" + detail + ")";
  return text;
}

void Session::Fail(bool toSource, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_UINT16 rc,
                   const std::string& detail) {
  throw Failure(Describe(toSource, dg, dat, msg, rc, detail));
}

void Session::OpenManager(HWND parent) {
  parent_ = parent;
  TW_UINT16 rc = ManagerCall(DAT_PARENT, MSG_OPENDSM, &parent_);
  if (rc != TWRC_SUCCESS) Fail(false, DG_CONTROL, DAT_PARENT, MSG_OPENDSM, rc);
  state_ = 3;
}

void Session::OpenSource(const std::string& name) {
  ZeroMemory(&source_, sizeof source_);
  if (name.empty()) {
    TW_UINT16 rc = ManagerCall(DAT_IDENTITY, MSG_GETDEFAULT, &source_);
    if (rc != TWRC_SUCCESS) Fail(false, DG_CONTROL, DAT_IDENTITY, MSG_GETDEFAULT, rc);
    source_.Id = 0;
  } else {
    CopyText(source_.ProductName, sizeof source_.ProductName, name.c_str());
  }
  Note("opening the source \"%s\"", SourceName().c_str());
  TW_UINT16 rc = ManagerCall(DAT_IDENTITY, MSG_OPENDS, &source_);
  if (rc != TWRC_SUCCESS) Fail(false, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, rc);
  state_ = 4;
}

TW_UINT16 Session::SetCapability(TW_UINT16 cap, TW_UINT16 type, TW_UINT32 value) {
  TW_CAPABILITY c;
  c.Cap = cap;
  c.ConType = TWON_ONEVALUE;
  c.hContainer = GlobalAlloc(GHND, sizeof(TW_ONEVALUE));
  if (!c.hContainer) throw Failure("out of memory");
  auto* one = static_cast<TW_ONEVALUE*>(GlobalLock(c.hContainer));
  one->ItemType = type;
  one->Item = value;
  GlobalUnlock(c.hContainer);
  TW_UINT16 rc = SourceCall(DG_CONTROL, DAT_CAPABILITY, MSG_SET, &c);
  GlobalFree(c.hContainer);
  return rc;
}

bool Session::GetCurrent(TW_UINT16 cap, TW_UINT32* value) {
  TW_CAPABILITY c;
  c.Cap = cap;
  c.ConType = TWON_DONTCARE16;
  c.hContainer = nullptr;
  if (SourceCall(DG_CONTROL, DAT_CAPABILITY, MSG_GETCURRENT, &c) != TWRC_SUCCESS) return false;
  if (!c.hContainer) return false;
  bool ok = false;
  SIZE_T size = GlobalSize(c.hContainer);
  const auto* p = static_cast<const TW_UINT8*>(GlobalLock(c.hContainer));
  if (p) {
    if (c.ConType == TWON_ONEVALUE && size >= sizeof(TW_ONEVALUE)) {
      const auto* one = reinterpret_cast<const TW_ONEVALUE*>(p);
      *value = ItemValue(reinterpret_cast<const TW_UINT8*>(&one->Item), one->ItemType);
      ok = true;
    } else if (c.ConType == TWON_ENUMERATION && size >= offsetof(TW_ENUMERATION, ItemList)) {
      const auto* e = reinterpret_cast<const TW_ENUMERATION*>(p);
      size_t item = ItemSize(e->ItemType);
      size_t end = offsetof(TW_ENUMERATION, ItemList) + item * (size_t(e->CurrentIndex) + 1);
      if (item && e->CurrentIndex < e->NumItems && end <= size) {
        *value = ItemValue(e->ItemList + item * e->CurrentIndex, e->ItemType);
        ok = true;
      }
    } else if (c.ConType == TWON_RANGE && size >= sizeof(TW_RANGE)) {
      const auto* r = reinterpret_cast<const TW_RANGE*>(p);
      *value = ItemValue(reinterpret_cast<const TW_UINT8*>(&r->CurrentValue), r->ItemType);
      ok = true;
    }
    GlobalUnlock(c.hContainer);
  }
  GlobalFree(c.hContainer);
  return ok;
}

bool Session::Close() {
  bool clean = true;
  auto step = [&](bool toSource, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) {
    TW_UINT16 rc = toSource ? SourceCall(dg, dat, msg, data) : ManagerCall(dat, msg, data);
    if (rc == TWRC_SUCCESS) return true;
    Warn(Describe(toSource, dg, dat, msg, rc));
    clean = false;
    return false;
  };
  if (state_ >= 6) {
    TW_PENDINGXFERS pending;
    ZeroMemory(&pending, sizeof pending);
    if (step(true, DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending) && pending.Count != 0) {
      ZeroMemory(&pending, sizeof pending);
      step(true, DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &pending);
    }
    state_ = 5;
  }
  if (state_ == 5) {
    TW_USERINTERFACE ui;
    ZeroMemory(&ui, sizeof ui);
    ui.hParent = parent_;
    step(true, DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui);
    state_ = 4;
  }
  if (state_ == 4) {
    step(false, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &source_);
    state_ = 3;
  }
  if (state_ == 3) {
    step(false, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, &parent_);
    state_ = 2;
  }
  if (state_ == 2) {
    FreeLibrary(library_);
    library_ = nullptr;
    entry_ = nullptr;
    state_ = 1;
  }
  return clean;
}

}  // namespace twacquire
