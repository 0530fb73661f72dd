// Checks on a pointer that another library or the application handed over:
// an object, a record or a buffer that may have been freed or never been
// valid. A null pointer passes none of them. Each check answers only whether
// the memory can be touched now; it keeps nothing.
#pragma once

#include <windows.h>

#include <cstddef>

namespace afx {

// The size bytes at p can be read (a size of 0 asks nothing of the memory).
inline bool IsReadable(const void* p, size_t size) { return p && !IsBadReadPtr(p, size); }

// The whole object *p can be read.
template <class T>
bool IsReadable(const T* p) {
  return IsReadable(static_cast<const void*>(p), sizeof(T));
}

// The size bytes at p can be written.
inline bool IsWritable(void* p, size_t size) { return p && !IsBadWritePtr(p, size); }

template <class T>
bool IsWritable(T* p) {
  return IsWritable(static_cast<void*>(p), sizeof(T));
}

// A zero-terminated text at p can be read, up to its terminator or up to
// maxChars characters, whichever comes first.
inline bool IsReadableText(const char* p, size_t maxChars) { return p && !IsBadStringPtrA(p, maxChars); }

// p points at code that can be called.
inline bool IsCallable(const void* p) {
  return p && !IsBadCodePtr(reinterpret_cast<FARPROC>(const_cast<void*>(p)));
}

}  // namespace afx
