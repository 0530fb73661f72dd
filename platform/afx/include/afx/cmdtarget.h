// Command targets: objects without a window of their own that take part in
// command routing (tab pages, for instance). A target's message map lists
// the commands it handles, each as (notification code, first id, last id,
// handler); maps chain to the base class's map, so a derived class handles
// what it lists and inherits the rest.
//
//   class CMyPage : public CCmdTarget {
//     DECLARE_MESSAGE_MAP()
//     void OnApply();
//   };
//   BEGIN_MESSAGE_MAP(CMyPage, CCmdTarget)
//     ON_BN_CLICKED(101, CMyPage::OnApply)
//   END_MESSAGE_MAP()
#pragma once

#include <windows.h>

#include "afx/object.h"

class CCmdTarget;

typedef void (CCmdTarget::*AFX_PMSG)();

// What a command query answers instead of running the handler.
struct AFX_CMDHANDLERINFO {
  CCmdTarget* pTarget;
  AFX_PMSG pmf;
};

struct AFX_MSGMAP_ENTRY {
  UINT nCode;    // the control's notification code (0 for menu commands and button clicks)
  UINT nID;      // first command id
  UINT nLastID;  // last command id (nID for one command)
  AFX_PMSG pfn;  // null ends the map
};

struct AFX_MSGMAP {
  const AFX_MSGMAP* (*pfnGetBaseMap)();
  const AFX_MSGMAP_ENTRY* lpEntries;
};

class CCmdTarget : public CObject {
  DECLARE_DYNAMIC(CCmdTarget)
 public:
  CCmdTarget() = default;
  ~CCmdTarget() override = default;

  // Routes one command: the handler of the first matching entry of this
  // object's maps runs (or, with handlerInfo, is only named there) and the
  // answer is TRUE; FALSE when no entry matches. The code is the control's
  // notification code (0 for a menu command or a button click).
  virtual BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo);
  // The object's message map (the root map is empty).
  virtual const AFX_MSGMAP* GetMessageMap() const;

 protected:
  static const AFX_MSGMAP* GetThisMessageMap();
};

// Runs the first entry of `map` (and its base maps) that matches; TRUE when
// one did. Shared by every class that routes commands through a map.
BOOL AfxDispatchCmdMsg(CCmdTarget* target, const AFX_MSGMAP* map, UINT id, int code,
                       AFX_CMDHANDLERINFO* handlerInfo);

#define DECLARE_MESSAGE_MAP()                          \
 protected:                                            \
  static const AFX_MSGMAP* GetThisMessageMap();        \
  const AFX_MSGMAP* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                         \
  const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); }    \
  const AFX_MSGMAP* theClass::GetThisMessageMap() {                                    \
    typedef baseClass TheBaseClass;                                                    \
    static const AFX_MSGMAP_ENTRY entries[] = {
#define END_MESSAGE_MAP()                                             \
  {0, 0, 0, nullptr}};                                                \
  static const AFX_MSGMAP map = {&TheBaseClass::GetThisMessageMap, entries}; \
  return &map;                                                        \
  }

#define ON_CONTROL_RANGE(code, first, last, memberFxn) \
  {static_cast<UINT>(code), static_cast<UINT>(first), static_cast<UINT>(last), \
   static_cast<AFX_PMSG>(&memberFxn)},
#define ON_CONTROL(code, id, memberFxn) ON_CONTROL_RANGE(code, id, id, memberFxn)
#define ON_COMMAND(id, memberFxn) ON_CONTROL(0, id, memberFxn)
#define ON_COMMAND_RANGE(first, last, memberFxn) ON_CONTROL_RANGE(0, first, last, memberFxn)
#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)
#define ON_EN_CHANGE(id, memberFxn) ON_CONTROL(EN_CHANGE, id, memberFxn)
#define ON_EN_KILLFOCUS(id, memberFxn) ON_CONTROL(EN_KILLFOCUS, id, memberFxn)
#define ON_CBN_SELCHANGE(id, memberFxn) ON_CONTROL(CBN_SELCHANGE, id, memberFxn)
#define ON_LBN_SELCHANGE(id, memberFxn) ON_CONTROL(LBN_SELCHANGE, id, memberFxn)
