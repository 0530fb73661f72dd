// The image store an instance may hold.
#include "entry/links.h"

#include "image_store.h"

namespace dslink {

void DeleteImageStore(CImageStore* store) {
  if (store && !IsBadReadPtr(store, sizeof *store)) delete store;
}

}  // namespace dslink
