#include "afx/cmdtarget.h"

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

namespace {

const AFX_MSGMAP_ENTRY kNoEntries[] = {{0, 0, 0, nullptr}};
const AFX_MSGMAP kRootMap = {nullptr, kNoEntries};

}  // namespace

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap() { return &kRootMap; }

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

BOOL CCmdTarget::OnCmdMsg(UINT id, int code, void*, AFX_CMDHANDLERINFO* handlerInfo) {
  return AfxDispatchCmdMsg(this, GetMessageMap(), id, code, handlerInfo);
}

BOOL AfxDispatchCmdMsg(CCmdTarget* target, const AFX_MSGMAP* map, UINT id, int code,
                       AFX_CMDHANDLERINFO* handlerInfo) {
  if (!target) return FALSE;
  for (; map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
    for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e && e->pfn; ++e) {
      if (e->nCode != static_cast<UINT>(code) || id < e->nID || id > e->nLastID) continue;
      if (handlerInfo) {
        handlerInfo->pTarget = target;
        handlerInfo->pmf = e->pfn;
      } else {
        (target->*(e->pfn))();
      }
      return TRUE;
    }
  }
  return FALSE;
}
