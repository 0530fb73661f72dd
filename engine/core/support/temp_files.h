// Names of the temporary image files and the default temporary directory.
#pragma once

#include <windows.h>

#include <string>

#include "except/zexception.h"

class CProfileKey;

// Naming failures. Raised without owner and culprit, so it writes no log
// lines itself.
class CZPathHelpException : public CZException {
  DECLARE_DYNAMIC(CZPathHelpException)

 public:
  enum : DWORD {
    EX_TMPFILES_OVERFLOW = 256,  // every name of the base is taken
    EX_FILENAME_OVERFLOW = 512,  // a given base name longer than 8 characters
  };

  explicit CZPathHelpException(DWORD code) : CZException(nullptr, code) {}
  ~CZPathHelpException() override;

  const char* GetErrorName() const override;
};

// A file name that does not exist yet in `directory` (used unchanged as a
// prefix, so it carries its trailing backslash): the base "qztemp00", or the
// given name without directory and extension padded with '0' to 8
// characters, with its last characters replaced by a counter 1..99 while the
// name is taken, and ".tmp". *result receives the name without the
// directory. No file is created. Raises CZPathHelpException 256 when all 100
// names are taken, 512 for a given base longer than 8 characters, 2 when
// memory runs out.
BOOL MakeTempFileName(const char* directory, std::string* result, const char* given = nullptr);

// The system's temporary directory with a trailing backslash.
BOOL GetDefaultTempDir(std::string* directory);

// The part after the last backslash; FALSE (target unchanged) without one.
BOOL SplitPathAtDir(const char* path, std::string* target);
// The part before the last point; FALSE (target unchanged) without one.
BOOL SplitPathAtExt(const char* path, std::string* target);
// The text up to and including the last backslash; FALSE without one.
BOOL StripFileName(const char* path, std::string* target);
// Pads with '0' to 8 characters; longer than 8 raises 512.
BOOL PadBaseName(std::string* name);

namespace zb {
// The directory of an instance's temporary files: its profile key
// "TempPath" in the current section, or, when that is empty, the default
// temporary directory, which is then written back under "TempPath". The
// answer always ends with a backslash.
std::string ResolveTempDir(CProfileKey& key);
}  // namespace zb
