// Without the 3-D controls in the build the library registers no look.
#include "entry/links.h"

namespace dslink {

void StartLibraryUI(HINSTANCE) {}
void EndLibraryUI(HINSTANCE) {}

}  // namespace dslink
