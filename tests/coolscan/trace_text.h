// The command text a trace line of ZQJASP16 shows: the bytes of its DATA
// field (the first 16 the device received) as characters, CR and LF dropped.
#pragma once

#include <string>

namespace coolscan {

inline std::string TraceText(const std::string& line) {
  std::string text;
  const size_t data = line.find("DATA=");
  if (data == std::string::npos) return text;
  for (size_t p = data + 5; p + 1 < line.size() && line[p] != 'H'; p += 3) {
    const char ch = char(std::stoi(line.substr(p, 2), nullptr, 16));
    if (ch != '\r' && ch != '\n') text += ch;
  }
  return text;
}

}  // namespace coolscan
