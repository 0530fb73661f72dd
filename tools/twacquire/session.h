// One TWAIN session of the application: the Source Manager library, the
// application's and the source's identities, the TWAIN state (1 to 7) as
// this application has reached it, and the walk back down to state 1.
#pragma once

#include <windows.h>

#include <stdexcept>
#include <string>

#include "twain.h"
#include "twain_fix32.h"

namespace twacquire {

// A failure that ends the run; what() is the line printed for it.
class Failure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Progress and warnings go to stderr.
void Note(const char* fmt, ...);
void Warn(const std::string& text);

using twfix::FromFix32;
using twfix::ToFix32;

class Session {
 public:
  Session();
  ~Session();  // Close() when the caller did not
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // States 1 -> 2 -> 3.
  void Load();
  void OpenManager(HWND parent);
  // State 3: the product names of every source, through GETFIRST/GETNEXT.
  template <class Each>
  void ForEachSource(Each each);
  // State 3 -> 4: the named source, or the default one when name is empty.
  void OpenSource(const std::string& name);

  TW_UINT16 ManagerCall(TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data);
  TW_UINT16 SourceCall(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data);

  // "DG/DAT/MSG: TWRC_..., TWCC_... (detail)" with the condition code asked
  // of the source (toSource) or of the Source Manager.
  std::string Describe(bool toSource, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_UINT16 rc,
                       const std::string& detail = std::string());
  [[noreturn]] void Fail(bool toSource, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg,
                         TW_UINT16 rc, const std::string& detail = std::string());

  // Capabilities through one-value containers. SetCapability answers the
  // source's return code; GetCurrent reads MSG_GETCURRENT of a one-value,
  // enumeration or range container.
  TW_UINT16 SetCapability(TW_UINT16 cap, TW_UINT16 type, TW_UINT32 value);
  bool GetCurrent(TW_UINT16 cap, TW_UINT32* value);

  // Walks down from the current state: ends pending transfers, disables
  // and closes the source, closes and frees the Source Manager. Problems
  // are printed as warnings; false when there was one.
  bool Close();

  int state() const { return state_; }
  void set_state(int s) { state_ = s; }
  const TW_IDENTITY& source() const { return source_; }
  std::string SourceName() const;

 private:
  int state_ = 1;
  HMODULE library_ = nullptr;
  DSMENTRYPROC entry_ = nullptr;
  HWND parent_ = nullptr;
  TW_IDENTITY app_;
  TW_IDENTITY source_;
};

template <class Each>
void Session::ForEachSource(Each each) {
  TW_IDENTITY id;
  TW_UINT16 msg = MSG_GETFIRST;
  for (;;) {
    ZeroMemory(&id, sizeof id);
    TW_UINT16 rc = ManagerCall(DAT_IDENTITY, msg, &id);
    if (rc == TWRC_ENDOFLIST) return;
    if (rc != TWRC_SUCCESS) Fail(false, DG_CONTROL, DAT_IDENTITY, msg, rc);
    id.ProductName[sizeof id.ProductName - 1] = '\0';
    each(id);
    msg = MSG_GETNEXT;
  }
}

}  // namespace twacquire
