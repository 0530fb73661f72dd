// The module (DLL or program) that this copy of the class-library layer is
// linked into, and its string resources.
#pragma once

#include <windows.h>
#include <string>

namespace afx {

// The instance handle of the module containing this code.
HINSTANCE ThisModule();

// Full path of a module (null: this one), at most MAX_PATH characters.
std::string ModulePath(HMODULE module = nullptr);

// A string-table text of a module (null: this one); empty when absent.
std::string LoadString(UINT id, HINSTANCE module = nullptr);

}  // namespace afx
