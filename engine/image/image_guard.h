// The failure frame of the copy, crop and transform operations.
#pragma once

#include <new>

#include "image_store.h"

// Runs body; on any failure cleanup() runs first. A failure of the image log
// becomes EX_LOG and a memory failure EX_MEMORY (both new, logged exceptions
// of this store); a store exception is made this store's own when `adopt`
// says so (it may come from a second store that cleanup() deletes), logged
// once more and passed on; anything else passes on.
template <class Body, class Cleanup>
auto CImageStore::Guard(bool adopt, Body body, Cleanup cleanup) -> decltype(body()) {
  try {
    return body();
  } catch (CZImageLogException* e) {
    e->Delete();
    cleanup();
    Raise(CZImageException::EX_LOG);
  } catch (CZImageException* e) {
    cleanup();
    if (adopt) e->SetOwner(this);
    e->Log();
    throw;
  } catch (CZMemoryException*) {
    cleanup();
    Raise(CZImageException::EX_MEMORY);
  } catch (std::bad_alloc&) {
    cleanup();
    Raise(CZImageException::EX_MEMORY);
  } catch (...) {
    cleanup();
    throw;
  }
}
