// The DG_CONTROL state machine as a table: every triplet's answer in every
// state from 3 to 7, and the records the calls pass. Shared by the engine's
// tests through its stubs and the entry's own tests.
#pragma once

#include <windows.h>

#include <cstring>
#include <string>

#include "twain.h"

namespace enginetest {

// What one cell expects: 'S' success, 'N' TWRC_NOTDSEVENT, 'F' failure, with
// the condition code after the failure; the state after the call (0: the
// instance is gone, as after a successful MSG_CLOSEDS; -1: unchanged).
struct Cell {
  char kind;
  // Compared on S and N cells too, where 0 means that the call must leave no condition code
  // behind.
  int code;
  int state;
};

inline const Cell S = {'S', 0, -1};
inline const Cell N = {'N', 0, -1};
inline const Cell F5 = {'F', 5, -1};
// A failure that leaves condition code 0, so only the return code tells it from S. STATUS SET
// expects it in states 4 to 7.
inline const Cell F0 = {'F', 0, -1};
inline const Cell F11 = {'F', 11, -1};
// A success that moves the instance: To(5) expects state 5 after the call, while To(0) stands for
// a close, which the engine's test reads as state 3.
inline Cell To(int state) { return {'S', 0, state}; }

// Tells FillRecord what to prepare and FreeRecord whether a container may be held. None makes the
// engine's test pass a null pointer; a kind without a case in FillRecord passes an all-zero
// record.
enum class Data { None, Capability, CapabilitySet, Event, Identity, Pending, MemXfer, FileXfer, FileXferSet,
                  Status, UiShow, Group };

struct Row {
  const char* name;
  WORD dat;
  WORD msg;
  Data data;
  // Indexed by state - 3, so state 6 reads cells[3]. A row must give all five: one left out would
  // be zero-filled and read as a failure that ends in state 3.
  Cell cells[5];  // states 3 to 7
};

// Read across, ENABLEDS is refused in state 3, moves state 4 to 5 and is refused from 5 on. Where
// F11 is followed by F5, as in PENDINGXFERS SET, the state is judged before the message; a row of
// F5 throughout gets the same refusal whatever the state.
inline const Row kRows[] = {
    {"CAPABILITY GET", DAT_CAPABILITY, MSG_GET, Data::Capability, {F11, S, S, S, S}},
    {"CAPABILITY GETCURRENT", DAT_CAPABILITY, MSG_GETCURRENT, Data::Capability, {F11, S, S, S, S}},
    {"CAPABILITY GETDEFAULT", DAT_CAPABILITY, MSG_GETDEFAULT, Data::Capability, {F11, S, S, S, S}},
    {"CAPABILITY SET", DAT_CAPABILITY, MSG_SET, Data::CapabilitySet, {F11, S, F11, F11, F11}},
    {"CAPABILITY RESET", DAT_CAPABILITY, MSG_RESET, Data::Capability, {F11, S, F11, F11, F11}},
    {"EVENT PROCESSEVENT", DAT_EVENT, MSG_PROCESSEVENT, Data::Event, {F11, F11, N, N, N}},
    {"EVENT GET", DAT_EVENT, MSG_GET, Data::Event, {F11, F11, F5, F5, F5}},
    {"IDENTITY GET", DAT_IDENTITY, MSG_GET, Data::Identity, {S, S, S, S, S}},
    {"IDENTITY OPENDS", DAT_IDENTITY, MSG_OPENDS, Data::Identity, {To(4), F11, F11, F11, F11}},
    {"IDENTITY CLOSEDS", DAT_IDENTITY, MSG_CLOSEDS, Data::None, {F11, To(0), F11, F11, F11}},
    {"IDENTITY SET", DAT_IDENTITY, MSG_SET, Data::Identity, {F5, F5, F5, F5, F5}},
    {"PARENT OPENDSM", DAT_PARENT, MSG_OPENDSM, Data::None, {F5, F5, F5, F5, F5}},
    {"PARENT CLOSEDSM", DAT_PARENT, MSG_CLOSEDSM, Data::None, {F5, F5, F5, F5, F5}},
    {"PENDINGXFERS GET", DAT_PENDINGXFERS, MSG_GET, Data::Pending, {F11, S, S, S, S}},
    {"PENDINGXFERS ENDXFER", DAT_PENDINGXFERS, MSG_ENDXFER, Data::Pending, {F11, F11, F11, To(5), To(5)}},
    {"PENDINGXFERS RESET", DAT_PENDINGXFERS, MSG_RESET, Data::Pending, {F11, F11, F11, To(5), F11}},
    {"PENDINGXFERS SET", DAT_PENDINGXFERS, MSG_SET, Data::Pending, {F11, F5, F5, F5, F5}},
    {"SETUPMEMXFER GET", DAT_SETUPMEMXFER, MSG_GET, Data::MemXfer, {F11, S, S, S, S}},
    {"SETUPMEMXFER SET", DAT_SETUPMEMXFER, MSG_SET, Data::MemXfer, {F11, F5, F5, F5, F5}},
    {"SETUPFILEXFER GET", DAT_SETUPFILEXFER, MSG_GET, Data::FileXfer, {F11, S, S, S, S}},
    {"SETUPFILEXFER GETDEFAULT", DAT_SETUPFILEXFER, MSG_GETDEFAULT, Data::FileXfer, {F11, S, S, S, S}},
    {"SETUPFILEXFER SET", DAT_SETUPFILEXFER, MSG_SET, Data::FileXferSet, {F11, S, S, S, S}},
    {"SETUPFILEXFER RESET", DAT_SETUPFILEXFER, MSG_RESET, Data::FileXfer, {F11, S, F11, F11, F11}},
    {"SETUPFILEXFER GETCURRENT", DAT_SETUPFILEXFER, MSG_GETCURRENT, Data::FileXfer, {F11, F5, F5, F5, F5}},
    {"STATUS GET", DAT_STATUS, MSG_GET, Data::Status, {F11, S, S, S, S}},
    {"STATUS SET", DAT_STATUS, MSG_SET, Data::Status, {F11, F0, F0, F0, F0}},
    {"USERINTERFACE ENABLEDS", DAT_USERINTERFACE, MSG_ENABLEDS, Data::UiShow, {F11, To(5), F11, F11, F11}},
    {"USERINTERFACE DISABLEDS", DAT_USERINTERFACE, MSG_DISABLEDS, Data::UiShow, {F11, F11, To(4), To(4), To(4)}},
    {"USERINTERFACE GET", DAT_USERINTERFACE, MSG_GET, Data::UiShow, {F5, F5, F5, F5, F5}},
    {"XFERGROUP GET", DAT_XFERGROUP, MSG_GET, Data::Group, {F11, S, S, S, S}},
    {"XFERGROUP SET", DAT_XFERGROUP, MSG_SET, Data::Group, {F11, F5, F5, F5, F5}},
    {"DAT_NULL", DAT_NULL, MSG_GET, Data::None, {F5, F5, F5, F5, F5}},
    {"DAT 11", 11, MSG_GET, Data::None, {F5, F5, F5, F5, F5}},
};

// Room for any record a row passes.
union Record {
  // The members share storage, so only the one that the row's Data names may be read back after
  // the call.
  TW_CAPABILITY capability;
  TW_EVENT event;
  TW_IDENTITY identity;
  TW_PENDINGXFERS pending;
  TW_SETUPMEMXFER mem;
  TW_SETUPFILEXFER file;
  TW_STATUS status;
  TW_USERINTERFACE ui;
  TW_UINT32 group;
};

// Brings the calling thread's (fresh) instance to `state`.
inline bool DriveTo(DSENTRYPROC ds, TW_IDENTITY* app, int state, std::string* failure) {
  TW_IDENTITY source = {};
  if (ds(app, DG_CONTROL, DAT_IDENTITY, MSG_GET, &source) != TWRC_SUCCESS) {
    *failure = "IDENTITY GET";
    return false;
  }
  // The GET above moves no state, so a fresh instance is still in state 3 here.
  if (state == 3) return true;
  // Set after the GET, which fills the same record. FillRecord gives Identity rows the same id.
  source.Id = 77;
  if (ds(app, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &source) != TWRC_SUCCESS) {
    *failure = "OPENDS";
    return false;
  }
  if (state == 4) return true;
  TW_USERINTERFACE ui = {};
  // With the interface shown the source waits in state 5. For 6 and 7 it stays hidden, so that
  // enabling starts the scan at once.
  ui.ShowUI = state == 5;
  if (ds(app, DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui) != TWRC_SUCCESS) {
    *failure = "ENABLEDS";
    // The source is still open at this point; closing it is left to the caller, as RunCell does
    // with Close(7).
    return false;
  }
  if (state == 5) return true;
  if (state == 7) {
    TW_UINT32 handle = 0;
    WORD rc = ds(app, DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &handle);
    // Freed before the return code is checked, so that the failure path below does not leak the
    // picture.
    if (handle) GlobalFree(reinterpret_cast<HGLOBAL>(static_cast<UINT_PTR>(handle)));
    if (rc != TWRC_XFERDONE) {
      *failure = "IMAGENATIVEXFER";
      return false;
    }
  }
  return true;
}

// Clears the whole union first, so fields not set below are zero. An event record keeps the
// address of `message`, which must therefore outlive the call; other kinds leave `message`
// untouched.
inline void FillRecord(Data kind, Record* r, MSG* message) {
  std::memset(r, 0, sizeof *r);
  switch (kind) {
    case Data::Capability:
      r->capability.Cap = CAP_XFERCOUNT;
      r->capability.ConType = TWON_ONEVALUE;
      break;
    case Data::CapabilitySet:
      // Any number of images.
      r->capability.Cap = CAP_XFERCOUNT;
      r->capability.ConType = TWON_ONEVALUE;
      if (HGLOBAL block = GlobalAlloc(GHND, sizeof(TW_ONEVALUE))) {
        auto value = static_cast<TW_ONEVALUE*>(GlobalLock(block));
        value->ItemType = TWTY_INT16;
        // The cast keeps the upper half of the 32-bit Item zero: -1 becomes 0x0000FFFF, whose low
        // word reads as -1 in INT16.
        value->Item = static_cast<TW_UINT16>(-1);
        GlobalUnlock(block);
        r->capability.hContainer = block;
      }
      break;
    case Data::Event:
      std::memset(message, 0, sizeof *message);
      r->event.pEvent = message;
      break;
    case Data::Identity:
      r->identity.Id = 77;
      break;
    case Data::FileXferSet:
      std::strcpy(r->file.FileName, "scan.bmp");
      r->file.Format = TWFF_BMP;
      break;
    case Data::UiShow:
      // Shown, so ENABLEDS from state 4 stops in state 5 as its cell expects; hidden, it would go
      // on to scan.
      r->ui.ShowUI = 1;
      break;
    default:
      break;
  }
}

// The container the record holds after the call, the application's to free.
inline void FreeRecord(Data kind, Record* r) {
  // The kind is tested first because other records overlay hContainer with their own bytes, which
  // must not reach GlobalFree. A refused GET leaves the zero from FillRecord, and nothing is
  // freed.
  if ((kind == Data::Capability || kind == Data::CapabilitySet) && r->capability.hContainer)
    GlobalFree(r->capability.hContainer);
}

}  // namespace enginetest
