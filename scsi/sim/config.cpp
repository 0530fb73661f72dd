#include "config.h"

#include <cctype>

namespace zqsim {

std::string Trim(const std::string& text) {
  size_t begin = 0, end = text.size();
  while (begin < end && std::isspace((unsigned char)text[begin])) ++begin;
  while (end > begin && std::isspace((unsigned char)text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

std::string Upper(const std::string& text) {
  std::string out(text);
  for (char& c : out) c = (char)std::toupper((unsigned char)c);
  return out;
}

bool EqualsNoCase(const std::string& a, const std::string& b) { return Upper(a) == Upper(b); }

bool ParseNumber(const std::string& text, uint32_t& value, int base) {
  std::string t = Trim(text);
  size_t i = 0;
  if (base == 16 && t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) i = 2;
  if (i >= t.size()) return false;
  uint64_t v = 0;
  for (; i < t.size(); ++i) {
    int c = (unsigned char)t[i];
    int digit;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    else return false;
    v = v * base + digit;
    if (v > 0xFFFFFFFFull) return false;
  }
  value = (uint32_t)v;
  return true;
}

bool ParseSwitch(const std::string& text, bool& value) {
  std::string t = Upper(Trim(text));
  if (t == "ON" || t == "1" || t == "YES" || t == "TRUE") {
    value = true;
    return true;
  }
  if (t == "OFF" || t == "0" || t == "NO" || t == "FALSE") {
    value = false;
    return true;
  }
  return false;
}

bool CConfig::AddItems(const char* text, size_t length, bool semicolons, std::string* error) {
  size_t start = 0;
  for (size_t i = 0; i <= length; ++i) {
    bool end = i == length || (semicolons && text[i] == ';') || text[i] == '\n' || text[i] == '\r' || text[i] == '\0';
    if (!end) continue;
    std::string item = Trim(std::string(text + start, i - start));
    start = i + 1;
    if (item.empty() || item[0] == ';' || item[0] == '#') continue;  // comment lines of a profile
    size_t eq = item.find('=');
    if (eq == std::string::npos) {
      if (error) *error = "setting without '=': " + item;
      return false;
    }
    Set(item.substr(0, eq), item.substr(eq + 1));
  }
  return true;
}

void CConfig::Set(const std::string& key, const std::string& value) { m_items[Upper(Trim(key))] = Trim(value); }

bool CConfig::Has(const std::string& key) const { return m_items.count(Upper(key)) != 0; }

std::string CConfig::Get(const std::string& key, const std::string& fallback) const {
  auto it = m_items.find(Upper(key));
  return it == m_items.end() ? fallback : it->second;
}

bool CConfig::GetNumber(const std::string& key, uint32_t fallback, uint32_t low, uint32_t high, uint32_t& value,
                        std::string* error) const {
  std::string text = Get(key);
  if (text.empty()) {
    value = fallback;
    return true;
  }
  uint32_t v = 0;
  if (!ParseNumber(text, v) || v < low || v > high) {
    if (error) *error = key + "=" + text + " is not a number from " + std::to_string(low) + " to " + std::to_string(high);
    return false;
  }
  value = v;
  return true;
}

bool CConfig::GetSwitch(const std::string& key, bool fallback, bool& value, std::string* error) const {
  std::string text = Get(key);
  if (text.empty()) {
    value = fallback;
    return true;
  }
  if (!ParseSwitch(text, value)) {
    if (error) *error = key + "=" + text + " is neither On nor Off";
    return false;
  }
  return true;
}

std::string CConfig::ResolvePath(const std::string& path) const {
  if (path.empty() || m_baseDir.empty()) return path;
  bool absolute = path[0] == '\\' || path[0] == '/' || (path.size() > 1 && path[1] == ':');
  if (absolute) return path;
  std::string dir = m_baseDir;
  if (dir.back() != '\\' && dir.back() != '/') dir += '\\';
  return dir + path;
}

}  // namespace zqsim
