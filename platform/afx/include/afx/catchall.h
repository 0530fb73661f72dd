// No exception may cross a library boundary, a window procedure or a
// callback: the compiler's DWARF unwinder cannot pass through Windows' own
// frames. Every such entry runs its body through CatchAll.
#pragma once

#include <exception>
#include <utility>

#include "afx/exception.h"

namespace afx {

// Runs body(); any exception makes the call answer `failure`. An exception
// object of our own family is released with Delete() first. onCatch, when
// given, runs inside the handler (to log, for instance) and must not throw.
template <class R, class Body>
R CatchAll(R failure, Body&& body) noexcept {
  try {
    return std::forward<Body>(body)();
  } catch (CException* e) {
    if (e) e->Delete();
  } catch (...) {
  }
  return failure;
}

template <class R, class Body, class OnCatch>
R CatchAll(R failure, Body&& body, OnCatch&& onCatch) noexcept {
  try {
    return std::forward<Body>(body)();
  } catch (CException* e) {
    try { onCatch(); } catch (...) {}
    if (e) e->Delete();
  } catch (...) {
    try { onCatch(); } catch (...) {}
  }
  return failure;
}

// The same for bodies without a result.
template <class Body>
void CatchAllVoid(Body&& body) noexcept {
  try {
    std::forward<Body>(body)();
  } catch (CException* e) {
    if (e) e->Delete();
  } catch (...) {
  }
}

}  // namespace afx
