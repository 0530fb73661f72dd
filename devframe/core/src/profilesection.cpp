#include "devframe/profilesection.h"

#include "afx/module.h"
#include "devframe/driverapp.h"
#include "except/zexception.h"
#include "support/profile.h"

CProfileSection::CProfileSection() = default;

CProfileSection::~CProfileSection() = default;

void CProfileSection::SetSection(UINT id) {
  zb::GuardMemory([&] { m_strSection = afx::LoadString(id); });
}

void CProfileSection::SetKey(UINT id) {
  zb::GuardMemory([&] { m_strKey = afx::LoadString(id); });
}

std::string* CProfileSection::LoadResString(std::string* out, UINT id) {
  if (out) zb::GuardMemory([&] { *out = afx::LoadString(id); });
  return out;
}

bool CProfileSection::UseKey(UINT keyId) {
  DriverApp();  // the profile is named once the module has started
  if (keyId != 0) SetKey(keyId);
  return !m_strSection.empty() && !m_strKey.empty();
}

void CProfileSection::WriteString(const char* text, UINT keyId) {
  if (!UseKey(keyId)) return;
  zb::ProfileWriteString(m_strSection.c_str(), m_strKey.c_str(), text ? text : "");
}

void CProfileSection::ReadStringNoDefault(std::string* out, UINT keyId) {
  if (!out) return;
  out->clear();
  if (!UseKey(keyId)) return;
  *out = zb::ProfileGetString(m_strSection.c_str(), m_strKey.c_str(), "");
}

void CProfileSection::ReadString(std::string* out, const char* defaultText, UINT keyId) {
  if (!out) return;
  ReadStringNoDefault(out, keyId);
  if (out->empty()) zb::GuardMemory([&] { *out = defaultText ? defaultText : ""; });
}

void CProfileSection::WriteInt(short value, UINT keyId) {
  if (!UseKey(keyId)) return;
  zb::ProfileWriteInt(m_strSection.c_str(), m_strKey.c_str(), value);
}

short CProfileSection::ReadInt(short defaultValue, UINT keyId) {
  if (!UseKey(keyId)) return defaultValue;
  return static_cast<short>(zb::ProfileGetInt(m_strSection.c_str(), m_strKey.c_str(),
                                              static_cast<uint16_t>(defaultValue)));
}
