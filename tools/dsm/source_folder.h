// Where the Source Manager looks for data sources and how it learns who
// they are.
//
// Source folder: the environment variable ZB_TWAIN_DIR when it is set and
// not empty, else the Windows directory's "twain_32" folder. Every file
// ending in ".ds" in that folder and in its sub-folders is a candidate.
// Default source: the one whose ProductName equals the environment variable
// ZB_TWAIN_DEFAULT, else the first source found.
#pragma once

#include <string>
#include <vector>

#include "twain.h"

namespace dsm {

struct FoundSource {
  std::string path;      // full path of the .ds file
  TW_IDENTITY identity;  // as the source answered DAT_IDENTITY MSG_GET, Id 0
};

std::string SourceFolder();
std::string DefaultSourceName();

// Every .ds file below folder, in a stable order: a folder's own files
// first (sorted without regard to case), then each sub-folder the same way.
std::vector<std::string> FindSourceFiles(const std::string& folder);

// Loads the file, asks its DS_Entry for DAT_IDENTITY MSG_GET on behalf of
// app, frees it again. False when the file is no usable source.
bool IdentifySource(const std::string& path, pTW_IDENTITY app, TW_IDENTITY* out);

// FindSourceFiles + IdentifySource over the source folder.
std::vector<FoundSource> ScanSources(pTW_IDENTITY app);

// The source named name (exact ProductName), or the default source when
// name is empty; null when there is none.
const FoundSource* PickSource(const std::vector<FoundSource>& found, const std::string& name);

// Loads a library with the critical-error and missing-file boxes off.
HMODULE LoadQuietly(const std::string& path);

// A TW_STR32-style field as a string, never reading past its end.
template <size_t N>
std::string FieldText(const char (&field)[N]) {
  size_t n = 0;
  while (n < N && field[n]) ++n;
  return std::string(field, n);
}

}  // namespace dsm
