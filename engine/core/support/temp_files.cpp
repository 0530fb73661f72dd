#include "support/temp_files.h"

#include <cstdio>

#include "afx/module.h"
#include "support/profile.h"
#include "support/string_ids.h"

IMPLEMENT_DYNAMIC(CZPathHelpException, CZException)

namespace {

const std::size_t kBaseLength = 8;
const int kLastCounter = 99;

// Turns the framework's out-of-memory condition into the naming exception's own code 2;
// every other exception passes unchanged.
template <class F>
auto PathMemoryFrame(F&& f) -> decltype(f()) {
  try {
    return f();
  } catch (const std::bad_alloc&) {
  } catch (CZMemoryException*) {
  }
  zb::Raise(new CZPathHelpException(2));
}

enum class Piece { Before, After, UpToIt };

// The piece of the path around its last `mark`; FALSE, and the target
// unchanged, when the path holds none.
BOOL CutAtLast(const char* path, char mark, Piece piece, std::string* target) {
  std::string s = path ? path : "";
  std::string::size_type at = s.find_last_of(mark);
  if (at == std::string::npos) return FALSE;
  switch (piece) {
    case Piece::Before: *target = s.substr(0, at); break;
    case Piece::After: *target = s.substr(at + 1); break;
    case Piece::UpToIt: *target = s.substr(0, at + 1); break;
  }
  return TRUE;
}

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

}  // namespace

CZPathHelpException::~CZPathHelpException() = default;

const char* CZPathHelpException::GetErrorName() const {
  switch (m_dwCode) {
    case EX_TMPFILES_OVERFLOW: return "EX_TMPFILES_OVERFLOW";
    case EX_FILENAME_OVERFLOW: return "EX_FILENAME_OVERFLOW";
    default: return CZException::GetErrorName();
  }
}

BOOL SplitPathAtDir(const char* path, std::string* target) {
  return PathMemoryFrame([&] { return CutAtLast(path, '\\', Piece::After, target); });
}

BOOL SplitPathAtExt(const char* path, std::string* target) {
  return PathMemoryFrame([&] { return CutAtLast(path, '.', Piece::Before, target); });
}

BOOL StripFileName(const char* path, std::string* target) {
  return zb::GuardMemory([&] { return CutAtLast(path, '\\', Piece::UpToIt, target); });
}

BOOL PadBaseName(std::string* name) {
  if (name->size() > kBaseLength) zb::Raise(new CZPathHelpException(CZPathHelpException::EX_FILENAME_OVERFLOW));
  name->append(kBaseLength - name->size(), '0');
  return TRUE;
}

BOOL MakeTempFileName(const char* directory, std::string* result, const char* given) {
  return PathMemoryFrame([&]() -> BOOL {
    std::string base;
    if (given) {
      base = given;
      SplitPathAtDir(base.c_str(), &base);
      SplitPathAtExt(base.c_str(), &base);
      PadBaseName(&base);
    } else {
      base = afx::LoadString(IDS_TEMP_BASENAME);
    }
    const std::string dir = directory ? directory : "";
    const std::string ext = afx::LoadString(IDS_TEMP_EXTENSION);
    std::string name = base;
    for (int n = 1; Exists(dir + name + ext); ++n) {
      if (n > kLastCounter) zb::Raise(new CZPathHelpException(CZPathHelpException::EX_TMPFILES_OVERFLOW));
      char digits[16];
      int len = std::snprintf(digits, sizeof digits, "%d", n);
      name = base;
      if ((std::size_t)len <= name.size()) name.replace(name.size() - len, len, digits);
      else name = digits;
    }
    *result = name + ext;
    return TRUE;
  });
}

BOOL GetDefaultTempDir(std::string* directory) {
  return zb::GuardMemory([&]() -> BOOL {
    char path[MAX_PATH + 1] = {};
    DWORD n = GetTempPathA(sizeof path, path);
    std::string dir(path, n < sizeof path ? n : 0);
    if (dir.empty() || dir.back() != '\\') dir += '\\';
    *directory = dir;
    return TRUE;
  });
}

namespace zb {

std::string ResolveTempDir(CProfileKey& key) {
  return GuardMemory([&] {
    std::string dir;
    key.ReadString(&dir, IDS_KEY_TEMPPATH);
    if (dir.empty()) {
      GetDefaultTempDir(&dir);
      key.WriteString(dir.c_str(), IDS_KEY_TEMPPATH);
    } else if (dir.back() != '\\') {
      // A directory typed without its backslash would glue the file name to it.
      dir += '\\';
    }
    return dir;
  });
}

}  // namespace zb
