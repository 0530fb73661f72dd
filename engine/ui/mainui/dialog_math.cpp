#include "dialog_math.h"

#include <cstdio>

namespace mainui {

std::string FormatThousands(uint64_t value) {
  char digits[32];
  std::snprintf(digits, sizeof digits, "%llu", static_cast<unsigned long long>(value));
  const std::string t(digits);
  std::string out;
  const size_t n = t.size();
  for (size_t i = 0; i < n; ++i) {
    if (i > 0 && (n - i) % 3 == 0) out.push_back(',');
    out.push_back(t[i]);
  }
  return out;
}

namespace {

// The first entry not below the request; a list with none gives its last.
DWORD FirstNotBelow(const DWORD* list, DWORD count, DWORD request) {
  if (!list || !count) return 0;
  for (DWORD i = 0; i < count; ++i)
    if (list[i] >= request) return list[i];
  return list[count - 1];
}

}  // namespace

DWORD PrescanResolution(SIZE c, SIZE s, LONG bedWidth, LONG bedLength, const DWORD* standard, DWORD standardCount,
                        const DWORD* custom, DWORD customCount) {
  DWORD res = 0;
  if (c.cx > 0 && s.cx > 0 && s.cy > 0) {
    const DWORD d = 100u * static_cast<DWORD>(c.cx) / static_cast<DWORD>(s.cx);
    if (bedWidth > bedLength) {
      const DWORD w = static_cast<DWORD>(bedWidth) * 100u / 1200u;
      if (w) res = d * static_cast<DWORD>(s.cx) / w;
    } else {
      const DWORD l = static_cast<DWORD>(bedLength) * 100u / 1200u;
      if (l) res = d * static_cast<DWORD>(s.cy) / l;
    }
  }
  res += 1;
  const DWORD request = (res << 16) | (res & 0xFFFF);
  const DWORD std = FirstNotBelow(standard, standardCount, request);
  const DWORD cust = FirstNotBelow(custom, customCount, request);
  if (!cust) return std ? std : request;
  if (!std) return cust;
  const WORD toCustom = static_cast<WORD>(LOWORD(cust) - res);
  const WORD toStandard = static_cast<WORD>(LOWORD(std) - res);
  return toCustom > toStandard ? std : cust;
}

}  // namespace mainui
