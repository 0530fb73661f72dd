// The image store an instance may hold.
#include "entry/links.h"

#include "afx/pointers.h"
#include "image_store.h"

namespace dslink {

void DeleteImageStore(CImageStore* store) {
  if (afx::IsReadable(store)) delete store;
}

}  // namespace dslink
