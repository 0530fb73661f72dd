// Without the image store in the build an instance never holds one.
#include "entry/links.h"

namespace dslink {

void DeleteImageStore(CImageStore*) {}

}  // namespace dslink
