// Help maps: a resource of the custom type 4096 named like the dialog or
// page template it belongs to, holding pairs of 32-bit values (id, help
// context): the first pair names the dialog itself with the dialog's own
// context, each further pair a control and its context, and a pair of two
// zeros ends the list (zeros may pad the resource behind it). F1 uses the
// dialog's own context, the second value of the map.
#pragma once

#include <windows.h>

#include <cstddef>
#include <vector>

namespace pages {

struct HelpPair {
  DWORD id;
  DWORD context;
};

// The pairs before the end pair (or before the end of the data, which may
// end without one). False when the data does not hold a whole first pair.
bool ReadHelpMap(const void* data, size_t size, std::vector<HelpPair>* pairs);

// The dialog's own context of a map: its second 32-bit value. False for
// data that does not hold it.
bool HelpMapDialogContext(const void* data, size_t size, DWORD* context);

// The map of `module` named `name`; false when there is none or it is too
// short for a first pair.
bool LoadHelpMap(HINSTANCE module, LPCSTR name, std::vector<HelpPair>* pairs);

}  // namespace pages
