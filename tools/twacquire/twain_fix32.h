// TW_FIX32 from and to ordinary numbers, rounding to the nearest 1/65536.
#pragma once

#include <cmath>

#include "twain.h"

namespace twfix {

inline TW_FIX32 ToFix32(double value) {
  long v = std::lround(value * 65536.0);
  TW_FIX32 f;
  f.Whole = static_cast<TW_INT16>(v >> 16);
  f.Frac = static_cast<TW_UINT16>(v & 0xffff);
  return f;
}

inline double FromFix32(TW_FIX32 value) { return value.Whole + value.Frac / 65536.0; }

}  // namespace twfix
