// The conversions at the edge of every public operation of the store.
#pragma once

#include <new>

#include "image_store.h"

template <class Body, class Cleanup>
auto CImageStore::Edge(Body body, Cleanup cleanup) -> decltype(body()) {
  try {
    return body();
  } catch (CZImageLogException* e) {
    e->Delete();
    cleanup();
    Raise(CZImageException::EX_LOG);
  } catch (CZImageException*) {
    cleanup();
    throw;
  } catch (CZMemoryException*) {
    cleanup();
    Raise(CZImageException::EX_MEMORY);
  } catch (std::bad_alloc&) {
    cleanup();
    Raise(CZImageException::EX_MEMORY);
  }
}

template <class Body>
auto CImageStore::BlockEdge(ImageBlock& block, Body body) -> decltype(body()) {
  try {
    return Edge(body, [&] { FreeBlock(block); });
  } catch (CZImageException* e) {
    FreeBlock(block);
    e->Log();
    throw;
  }
}
