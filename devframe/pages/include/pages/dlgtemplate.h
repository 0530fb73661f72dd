// The one reader of dialog templates that pages use, for the two Win32
// layouts the resource compiler writes: DLGTEMPLATE (DIALOG) and
// DLGTEMPLATEEX (DIALOGEX). Every read is checked against the resource's
// size; a template that runs past its end is refused as a whole.
//
// Meaning of the fields as a page uses them: the style, the item count, the
// four coordinates (skipped), the menu (an ordinal or a name), the class name
// and the caption (skipped), the font when the style has DS_SETFONT (skipped:
// a page uses the host's font); per item its rectangle in dialog units, id,
// style, class (one of the six predefined classes by ordinal, or a name),
// window text and creation data (skipped).
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>
#include <vector>

namespace pages {

struct DialogItem {
  DWORD style = 0;
  DWORD exStyle = 0;
  DWORD helpId = 0;
  short x = 0, y = 0, cx = 0, cy = 0;
  DWORD id = 0;          // 16 bits in DLGTEMPLATE, 32 in DLGTEMPLATEEX
  WORD classAtom = 0;    // 0x80 .. 0x85 predefined (or another atom); 0: named
  std::string className; // the predefined class's name for 0x80 .. 0x85
  bool textIsOrdinal = false;
  WORD textOrdinal = 0;
  std::string text;
  WORD extraBytes = 0;   // creation data, skipped
};

struct DialogTemplate {
  bool extended = false;
  DWORD style = 0;
  DWORD exStyle = 0;
  DWORD helpId = 0;
  WORD itemCount = 0;
  short x = 0, y = 0, cx = 0, cy = 0;
  bool menuIsOrdinal = false;
  WORD menuOrdinal = 0;
  std::string menu;
  bool classIsOrdinal = false;
  WORD classOrdinal = 0;
  std::string className;
  std::string caption;
  bool hasFont = false;
  WORD pointSize = 0;
  WORD weight = 0;
  BYTE italic = 0;
  BYTE charset = 0;
  std::string face;
  std::vector<DialogItem> items;
};

// The name of a predefined control class ordinal 0x80 .. 0x85 ("button",
// "edit", "static", "listbox", "scrollbar", "combobox"), else null.
const char* PredefinedClassName(WORD atom);

// Reads a template of `size` bytes. False (with a reason in *error when
// given) for a template that runs past its end or is not a dialog template.
bool ReadDialogTemplate(const void* data, size_t size, DialogTemplate* out, std::string* error = nullptr);

// Finds, loads and reads the DIALOG resource `name` of `module`. False when
// the module has no such template or it cannot be read.
bool LoadDialogTemplate(HINSTANCE module, LPCSTR name, DialogTemplate* out, std::string* error = nullptr);

}  // namespace pages
