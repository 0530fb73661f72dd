// The page host's broadcast, as EXBROADCASTMSG reaches it for a device page.
#include "entry/links.h"

#include "pages/tabpage.h"

namespace dslink {

bool Broadcast(CTabPageDialog* host, WORD code, WORD wParam, DWORD lParam) {
  if (!host || IsBadReadPtr(host, sizeof(CTabPageDialog))) return false;
  host->Broadcast(code, wParam, lParam);
  return true;
}

}  // namespace dslink
