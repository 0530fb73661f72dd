// The 3-D look of the library's dialogs: registered for the library
// instance at start-up (with automatic subclassing), unregistered at the end.
#include "entry/links.h"

#include "ctl3d/ctl3d.h"

namespace dslink {

void StartLibraryUI(HINSTANCE instance) {
  if (CTL3DENABLED()) return;
  CTL3DREGISTER(instance);
  CTL3DAUTOSUBCLASS(instance);
}

void EndLibraryUI(HINSTANCE instance) {
  if (CTL3DENABLED()) CTL3DUNREGISTER(instance);
}

}  // namespace dslink
