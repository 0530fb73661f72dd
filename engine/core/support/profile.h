// The engine's profile (INI) file and the key builder through which the
// instance, the scan parameter sets and the dialog pages read and write the
// settings of a scanner family.
//
// The file is named once at start-up (zb::SetProfileNameFromModule: the
// engine's own path with the extension "INI"). Settings of a family lie in
// the library-wide current section, the device-module path of the instance
// created last. Integers are the class library's 16-bit profile integers:
// what is stored is the low 16 bits written as a signed decimal, and what is
// read is taken modulo 65536 (a stored 70000 reads as 4464, 65535 as 0xFFFF).
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

namespace zb {

// The profile file (a full path) every access of this library uses. While
// none is named, reads answer their defaults and writes do nothing.
void SetProfileFile(const std::string& path);
const std::string& GetProfileFile();

// The profile name of a module: its path up to and including the last '.'
// of its file name, followed by "INI"; empty when the name has no '.'.
std::string ProfileNameFromModulePath(const std::string& modulePath);

// Names the profile after this library's own path (at most 260 characters).
// Answers false, and leaves the name as it was, when the path has no '.'.
bool SetProfileNameFromModule();

// The 16-bit profile integer of a stored text: leading blanks, an optional
// sign, decimal digits up to the first other character, taken modulo 65536
// (a '-' negates modulo 65536). An empty or missing text answers the
// default; a text without digits answers 0.
uint16_t ParseProfileInt(const char* text, uint16_t defaultValue);

// Direct access to a named section (the error log's "Error Logging").
// Nothing is read or written when the section or key is empty.
std::string ProfileGetString(const char* section, const char* key, const char* defaultValue = "");
bool ProfileWriteString(const char* section, const char* key, const char* value);
uint16_t ProfileGetInt(const char* section, const char* key, uint16_t defaultValue);
// Writes the value as a signed decimal.
bool ProfileWriteInt(const char* section, const char* key, int16_t value);

}  // namespace zb

// The library-wide current section. Null or empty text: 0 and the section is
// left as it was; otherwise the section becomes the text, 1.
BOOL SetProfileSection(const char* section);
const char* GetProfileSection();

namespace zb {
// Tests only: the section as it is when the library is loaded (empty).
void ClearProfileSectionForTest();
}  // namespace zb

// Keys built from string-table texts: text(prefix id) + text(key id), both
// from the string table of the module this code is built into. Every
// operation answers 0, reading and writing nothing, when the key text is
// missing, the current section is empty or a pointer is null.
class CProfileKey {
 public:
  // A section given here becomes the current section.
  explicit CProfileKey(const char* section = nullptr);
  ~CProfileKey();

  // 0: no prefix.
  void SetPrefixId(UINT id);
  UINT GetPrefixId() const { return m_nPrefixId; }

  // The stored text, the empty text when the key is absent.
  BOOL ReadString(std::string* value, UINT keyId);
  BOOL WriteString(const char* value, UINT keyId);
  // The 16-bit integer read with the low 16 bits of *value as the default,
  // stored zero-extended.
  BOOL ReadLong(LONG* value, UINT keyId);
  // Writes the low 16 bits of the value as a signed decimal.
  BOOL WriteLong(LONG value, UINT keyId);
  // Through ReadLong and WriteLong with the value sign-extended; stores the
  // low 16 bits back (a stored 65535 reads as -1).
  BOOL ReadInt(int16_t* value, UINT keyId);
  BOOL WriteInt(int16_t value, UINT keyId);

 private:
  // Builds the key into the work text; false when the key text is missing
  // or no section is current.
  bool BuildKey(UINT keyId);

  std::string m_strKey;
  UINT m_nPrefixId;
};
