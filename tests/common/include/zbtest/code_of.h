// The code that an exception of our family carries when a call throws it.
#pragma once

#include <windows.h>

namespace zbtest {

// The code of the exception of type E (any of the family with GetCode and
// Delete) that f() throws, the exception released; 0 when f() returns.
// Other exceptions pass through to the test.
template <class E, class F>
DWORD CodeOf(F&& f) {
  try {
    f();
  } catch (E* e) {
    const DWORD code = e->GetCode();
    e->Delete();
    return code;
  }
  return 0;
}

}  // namespace zbtest
