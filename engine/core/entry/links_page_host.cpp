// The page host's broadcast, as EXBROADCASTMSG reaches it for a device page.
#include "entry/links.h"

#include "afx/pointers.h"
#include "pages/tabpage.h"

namespace dslink {

bool Broadcast(CTabPageDialog* host, WORD code, WORD wParam, DWORD lParam) {
  if (!afx::IsReadable(host, sizeof(CTabPageDialog))) return false;
  host->Broadcast(code, wParam, lParam);
  return true;
}

}  // namespace dslink
