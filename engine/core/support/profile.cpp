#include "support/profile.h"

#include <cstdio>
#include <vector>

#include "afx/module.h"
#include "except/zexception.h"

namespace {

std::string s_profileFile;
std::string s_section;

bool Usable(const char* section, const char* key) {
  return !s_profileFile.empty() && section && *section && key && *key;
}

}  // namespace

namespace zb {

void SetProfileFile(const std::string& path) {
  GuardMemory([&] { s_profileFile = path; });
}

const std::string& GetProfileFile() { return s_profileFile; }

std::string ProfileNameFromModulePath(const std::string& modulePath) {
  std::string::size_type dot = modulePath.find_last_of('.');
  std::string::size_type slash = modulePath.find_last_of("\\/");
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return std::string();
  return modulePath.substr(0, dot + 1) + "INI";
}

bool SetProfileNameFromModule() {
  std::string path = afx::ModulePath();
  if (path.size() > MAX_PATH) path.resize(MAX_PATH);
  std::string name = ProfileNameFromModulePath(path);
  if (name.empty()) return false;
  SetProfileFile(name);
  return true;
}

uint16_t ParseProfileInt(const char* text, uint16_t defaultValue) {
  if (!text || !*text) return defaultValue;
  while (*text == ' ' || *text == '\t') ++text;
  bool negative = false;
  if (*text == '-' || *text == '+') negative = *text++ == '-';
  uint16_t value = 0;
  while (*text >= '0' && *text <= '9') value = (uint16_t)(value * 10u + (unsigned)(*text++ - '0'));
  return negative ? (uint16_t)(0u - value) : value;
}

std::string ProfileGetString(const char* section, const char* key, const char* defaultValue) {
  return GuardMemory([&] {
    std::string value = defaultValue ? defaultValue : "";
    if (!Usable(section, key)) return value;
    // The call cuts a long value silently, so grow until it fits.
    std::vector<char> buf(256);
    for (;;) {
      DWORD n = GetPrivateProfileStringA(section, key, value.c_str(), buf.data(), (DWORD)buf.size(),
                                         s_profileFile.c_str());
      if (n < buf.size() - 1 || buf.size() >= 65536) return std::string(buf.data(), n);
      buf.resize(buf.size() * 4);
    }
  });
}

bool ProfileWriteString(const char* section, const char* key, const char* value) {
  if (!Usable(section, key) || !value) return false;
  return WritePrivateProfileStringA(section, key, value, s_profileFile.c_str()) != FALSE;
}

uint16_t ProfileGetInt(const char* section, const char* key, uint16_t defaultValue) {
  std::string text = ProfileGetString(section, key, "");
  return ParseProfileInt(text.c_str(), defaultValue);
}

bool ProfileWriteInt(const char* section, const char* key, int16_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", (int)value);
  return ProfileWriteString(section, key, text);
}

}  // namespace zb

BOOL SetProfileSection(const char* section) {
  if (!section || !*section) return FALSE;
  zb::GuardMemory([&] { s_section = section; });
  return TRUE;
}

const char* GetProfileSection() { return s_section.c_str(); }

void zb::ClearProfileSectionForTest() { s_section.clear(); }

CProfileKey::CProfileKey(const char* section) : m_nPrefixId(0) {
  if (section) SetProfileSection(section);
}

CProfileKey::~CProfileKey() = default;

void CProfileKey::SetPrefixId(UINT id) { m_nPrefixId = id; }

bool CProfileKey::BuildKey(UINT keyId) {
  return zb::GuardMemory([&] {
    std::string key = afx::LoadString(keyId);
    if (key.empty() || s_section.empty()) return false;
    m_strKey = (m_nPrefixId ? afx::LoadString(m_nPrefixId) : std::string()) + key;
    return true;
  });
}

BOOL CProfileKey::ReadString(std::string* value, UINT keyId) {
  if (!value || !BuildKey(keyId)) return FALSE;
  *value = zb::ProfileGetString(s_section.c_str(), m_strKey.c_str(), "");
  return TRUE;
}

BOOL CProfileKey::WriteString(const char* value, UINT keyId) {
  if (!value || !BuildKey(keyId)) return FALSE;
  return zb::ProfileWriteString(s_section.c_str(), m_strKey.c_str(), value);
}

BOOL CProfileKey::ReadLong(LONG* value, UINT keyId) {
  if (!value || !BuildKey(keyId)) return FALSE;
  *value = (LONG)zb::ProfileGetInt(s_section.c_str(), m_strKey.c_str(), (uint16_t)*value);
  return TRUE;
}

BOOL CProfileKey::WriteLong(LONG value, UINT keyId) {
  if (!BuildKey(keyId)) return FALSE;
  return zb::ProfileWriteInt(s_section.c_str(), m_strKey.c_str(), (int16_t)(uint16_t)value);
}

BOOL CProfileKey::ReadInt(int16_t* value, UINT keyId) {
  if (!value) return FALSE;
  LONG wide = *value;
  BOOL read = ReadLong(&wide, keyId);
  *value = (int16_t)(uint16_t)wide;
  return read;
}

BOOL CProfileKey::WriteInt(int16_t value, UINT keyId) { return WriteLong((LONG)value, keyId); }
