#include "pages/helpmap.h"

#include <cstring>

namespace pages {

bool ReadHelpMap(const void* data, size_t size, std::vector<HelpPair>* pairs) {
  if (!data || size < 8) return false;
  const BYTE* p = static_cast<const BYTE*>(data);
  std::vector<HelpPair> out;
  for (size_t at = 0; size - at >= 8; at += 8) {
    HelpPair pair;
    std::memcpy(&pair.id, p + at, 4);
    std::memcpy(&pair.context, p + at + 4, 4);
    if (pair.id == 0 && pair.context == 0) break;
    out.push_back(pair);
  }
  if (pairs) *pairs = std::move(out);
  return true;
}

bool HelpMapDialogContext(const void* data, size_t size, DWORD* context) {
  if (!data || size < 8) return false;
  if (context) std::memcpy(context, static_cast<const BYTE*>(data) + 4, 4);
  return true;
}

bool LoadHelpMap(HINSTANCE module, LPCSTR name, std::vector<HelpPair>* pairs) {
  HRSRC found = FindResourceA(module, name, MAKEINTRESOURCEA(4096));
  if (!found) return false;
  HGLOBAL block = LoadResource(module, found);
  const void* data = block ? LockResource(block) : nullptr;
  return data && ReadHelpMap(data, SizeofResource(module, found), pairs);
}

}  // namespace pages
