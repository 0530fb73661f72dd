// Settings of one simulated device (a device section of the profile, or the
// settings text of SimAddTarget) and the small text helpers that read them.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace zqsim {

std::string Trim(const std::string& text);
std::string Upper(const std::string& text);
bool EqualsNoCase(const std::string& a, const std::string& b);

// Whole-text number in the given base (10 or 16; a "0x" prefix is allowed in
// base 16). False for an empty text, a stray character or an overflow.
bool ParseNumber(const std::string& text, uint32_t& value, int base = 10);

// "On"/"Off" (also 1/0, Yes/No, True/False), case-insensitive.
bool ParseSwitch(const std::string& text, bool& value);

class CConfig {
 public:
  // Key=Value items separated by line ends or zero bytes (the layout
  // GetPrivateProfileSection answers), and by ';' as well when semicolons is
  // set; blanks around keys and values go, comment lines (';' or '#' first)
  // are skipped. False when an item has no '='.
  bool AddItems(const char* text, size_t length, bool semicolons, std::string* error);

  void Set(const std::string& key, const std::string& value);
  bool Has(const std::string& key) const;
  std::string Get(const std::string& key, const std::string& fallback = std::string()) const;

  // The key as a number; the fallback when it is absent or empty; false (with
  // an error text) when it is present but no number in [low, high].
  bool GetNumber(const std::string& key, uint32_t fallback, uint32_t low, uint32_t high, uint32_t& value,
                 std::string* error) const;
  bool GetSwitch(const std::string& key, bool fallback, bool& value, std::string* error) const;

  // Relative paths in the settings resolve against this folder ("" = as given).
  void SetBaseDir(const std::string& dir) { m_baseDir = dir; }
  std::string ResolvePath(const std::string& path) const;

 private:
  std::map<std::string, std::string> m_items;  // upper-cased key -> value
  std::string m_baseDir;
};

}  // namespace zqsim
