#include "pages/dlgtemplate.h"

#include <cstring>

namespace pages {

namespace {

// A cursor over the template's bytes; a read past the end leaves it failed
// and answers zeros.
class Cursor {
 public:
  Cursor(const void* data, size_t size) : m_base(static_cast<const BYTE*>(data)), m_size(size) {}

  bool ok() const { return m_ok; }
  size_t pos() const { return m_pos; }

  bool Has(size_t n) const { return m_ok && m_pos <= m_size && n <= m_size - m_pos; }

  WORD Word() {
    WORD v = 0;
    Read(&v, 2);
    return v;
  }
  DWORD Dword() {
    DWORD v = 0;
    Read(&v, 4);
    return v;
  }
  short Short() { return static_cast<short>(Word()); }
  BYTE Byte() {
    BYTE v = 0;
    Read(&v, 1);
    return v;
  }
  void Skip(size_t n) {
    if (!Has(n)) {
      m_ok = false;
      return;
    }
    m_pos += n;
  }
  // Items start on 32-bit boundaries of the template.
  void AlignDword() {
    size_t pad = (4 - (m_pos & 3)) & 3;
    // The last item may end without padding at the very end of the data.
    if (pad && m_pos + pad > m_size) return;
    Skip(pad);
  }

  // A zero-terminated UTF-16 text, converted to the ANSI code page.
  std::string Text() {
    std::wstring w;
    for (;;) {
      if (!Has(2)) {
        m_ok = false;
        return std::string();
      }
      WORD c = Word();
      if (c == 0) break;
      w.push_back(static_cast<wchar_t>(c));
    }
    return Narrow(w);
  }

  // A name or an ordinal: 0x0000 (none), 0xFFFF followed by a 16-bit
  // ordinal, or a zero-terminated text.
  void NameOrOrdinal(bool* isOrdinal, WORD* ordinal, std::string* name) {
    *isOrdinal = false;
    *ordinal = 0;
    name->clear();
    if (!Has(2)) {
      m_ok = false;
      return;
    }
    WORD first;
    std::memcpy(&first, m_base + m_pos, 2);
    if (first == 0xFFFF) {
      Skip(2);
      *isOrdinal = true;
      *ordinal = Word();
      return;
    }
    *name = Text();
  }

 private:
  void Read(void* out, size_t n) {
    if (!Has(n)) {
      m_ok = false;
      return;
    }
    std::memcpy(out, m_base + m_pos, n);
    m_pos += n;
  }

  static std::string Narrow(const std::wstring& w) {
    if (w.empty()) return std::string();
    int n = WideCharToMultiByte(CP_ACP, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
    if (n <= 0) return std::string();
    std::string s(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_ACP, 0, w.data(), static_cast<int>(w.size()), &s[0], n, nullptr, nullptr);
    return s;
  }

  const BYTE* m_base;
  size_t m_size;
  size_t m_pos = 0;
  bool m_ok = true;
};

// The styles that open the template and each of its items: the extended
// form has the help id first and the extended style before the style.
template <class Record>
void ReadStyles(Cursor& c, bool extended, Record* r) {
  if (extended) {
    r->helpId = c.Dword();
    r->exStyle = c.Dword();
    r->style = c.Dword();
  } else {
    r->style = c.Dword();
    r->exStyle = c.Dword();
  }
}

// The position and size of the template or an item, in dialog units.
template <class Record>
void ReadBox(Cursor& c, Record* r) {
  r->x = c.Short();
  r->y = c.Short();
  r->cx = c.Short();
  r->cy = c.Short();
}

bool Fail(std::string* error, const char* why) {
  if (error) *error = why;
  return false;
}

}  // namespace

const char* PredefinedClassName(WORD atom) {
  static const char* const names[] = {"button", "edit", "static", "listbox", "scrollbar", "combobox"};
  return atom >= 0x80 && atom <= 0x85 ? names[atom - 0x80] : nullptr;
}

bool ReadDialogTemplate(const void* data, size_t size, DialogTemplate* out, std::string* error) {
  if (!data || !out) return Fail(error, "no template");
  DialogTemplate t;
  Cursor c(data, size);
  if (size >= 4) {
    WORD version, signature;
    std::memcpy(&version, data, 2);
    std::memcpy(&signature, static_cast<const BYTE*>(data) + 2, 2);
    t.extended = version == 1 && signature == 0xFFFF;
  }
  if (t.extended) c.Skip(4);
  ReadStyles(c, t.extended, &t);
  t.itemCount = c.Word();
  ReadBox(c, &t);
  if (!c.ok()) return Fail(error, "header past the end");
  c.NameOrOrdinal(&t.menuIsOrdinal, &t.menuOrdinal, &t.menu);
  c.NameOrOrdinal(&t.classIsOrdinal, &t.classOrdinal, &t.className);
  t.caption = c.Text();
  if (!c.ok()) return Fail(error, "menu, class or caption past the end");
  if (t.style & DS_SETFONT) {
    t.hasFont = true;
    t.pointSize = c.Word();
    if (t.extended) {
      t.weight = c.Word();
      t.italic = c.Byte();
      t.charset = c.Byte();
    }
    t.face = c.Text();
    if (!c.ok()) return Fail(error, "font past the end");
  }
  t.items.reserve(t.itemCount);
  for (WORD i = 0; i < t.itemCount; ++i) {
    c.AlignDword();
    DialogItem item;
    ReadStyles(c, t.extended, &item);
    ReadBox(c, &item);
    item.id = t.extended ? c.Dword() : c.Word();
    bool classIsOrdinal = false;
    WORD classOrdinal = 0;
    c.NameOrOrdinal(&classIsOrdinal, &classOrdinal, &item.className);
    if (classIsOrdinal) {
      item.classAtom = classOrdinal;
      const char* predefined = PredefinedClassName(classOrdinal);
      item.className = predefined ? predefined : std::string();
    }
    c.NameOrOrdinal(&item.textIsOrdinal, &item.textOrdinal, &item.text);
    item.extraBytes = c.Word();
    c.Skip(item.extraBytes);
    if (!c.ok()) return Fail(error, "item past the end");
    if (!classIsOrdinal && item.className.empty()) return Fail(error, "item without a class");
    t.items.push_back(std::move(item));
  }
  *out = std::move(t);
  return true;
}

bool LoadDialogTemplate(HINSTANCE module, LPCSTR name, DialogTemplate* out, std::string* error) {
  HRSRC found = FindResourceA(module, name, MAKEINTRESOURCEA(5));
  if (!found) return Fail(error, "no such template");
  HGLOBAL block = LoadResource(module, found);
  const void* data = block ? LockResource(block) : nullptr;
  if (!data) return Fail(error, "template not loadable");
  return ReadDialogTemplate(data, SizeofResource(module, found), out, error);
}

}  // namespace pages
