// Access to the device module's profile file (named by the module's
// application object) in one section. Section and key names are texts of
// the module's string table; a key id of 0 keeps the current key.
#pragma once

#include <windows.h>

#include <string>

class CProfileSection {
 public:
  CProfileSection();
  virtual ~CProfileSection();

  void SetSection(UINT id);
  void SetKey(UINT id);
  // The text of a module string into *out; answers out.
  std::string* LoadResString(std::string* out, UINT id);

  void WriteString(const char* text, UINT keyId);
  // The value, or empty when the key is missing.
  void ReadStringNoDefault(std::string* out, UINT keyId);
  // The value; an empty one is replaced by the default.
  void ReadString(std::string* out, const char* defaultText, UINT keyId);
  // Written as a signed decimal number.
  void WriteInt(short value, UINT keyId);
  // The profile's 16-bit integer (a stored 70000 reads 4464, 65535 reads
  // -1), or the default when the key is missing or empty.
  short ReadInt(short defaultValue, UINT keyId);

  const std::string& GetSection() const { return m_strSection; }
  const std::string& GetKey() const { return m_strKey; }

 private:
  // Selects the key of the id (0 keeps it); false when there is no usable
  // section or key, and nothing is read or written then.
  bool UseKey(UINT keyId);

  std::string m_strSection;
  std::string m_strKey;
};
