// Without the page host in the build there is no dialog to broadcast to.
#include "entry/links.h"

namespace dslink {

bool Broadcast(CTabPageDialog*, WORD, WORD, DWORD) { return false; }

}  // namespace dslink
