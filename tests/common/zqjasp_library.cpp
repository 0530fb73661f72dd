#include "zbtest/zqjasp_library.h"

#include <cstdio>

namespace zbtest {

namespace {

template <class T>
bool Bind(HMODULE module, T& fn, const char* name) {
  fn = reinterpret_cast<T>(reinterpret_cast<void*>(GetProcAddress(module, name)));
  return fn != nullptr;
}

}  // namespace

bool ZqLibrary::Load() {
  module = LoadLibraryA("ZQJASP16.DLL");
  if (!module) return false;
  bool all = true;
  for (int n = 1; n <= 26; ++n) {
    char name[16];
    std::snprintf(name, sizeof name, "FUNC%d", n);
    entry[n] = GetProcAddress(module, name);
    all = entry[n] != nullptr && all;
  }
  all = Bind(module, Open, "FUNC2") && all;
  all = Bind(module, Close, "FUNC3") && all;
  all = Bind(module, HostCount, "FUNC4") && all;
  all = Bind(module, Status, "FUNC5") && all;
  all = Bind(module, ErrorText, "FUNC6") && all;
  all = Bind(module, GetStatus, "FUNC7") && all;
  all = Bind(module, Select, "FUNC8") && all;
  all = Bind(module, SetCdb, "FUNC10") && all;
  all = Bind(module, SetBuffer, "FUNC11") && all;
  all = Bind(module, Execute, "FUNC12") && all;
  all = Bind(module, TransferSize, "FUNC13") && all;
  all = Bind(module, Release, "FUNC17") && all;
  all = Bind(module, Abort, "FUNC21") && all;
  all = Bind(module, SetMode, "FUNC24") && all;
  all = Bind(module, SimReset, "SimReset") && all;
  all = Bind(module, SimLoadProfile, "SimLoadProfile") && all;
  all = Bind(module, SimSetAdapters, "SimSetAdapters") && all;
  all = Bind(module, SimSetTransferBuffer, "SimSetTransferBuffer") && all;
  all = Bind(module, SimSetStartupStatus, "SimSetStartupStatus") && all;
  all = Bind(module, SimAddTarget, "SimAddTarget") && all;
  all = Bind(module, SimRemoveTarget, "SimRemoveTarget") && all;
  all = Bind(module, SimSetFault, "SimSetFault") && all;
  all = Bind(module, SimTrace, "SimTrace") && all;
  all = Bind(module, SimQuery, "SimQuery") && all;
  all = Bind(module, SimQueryConnection, "SimQueryConnection") && all;
  all = Bind(module, SimLastError, "SimLastError") && all;
  return all;
}

std::string ZqLibrary::LastError() const {
  char text[512] = {};
  if (SimLastError) SimLastError(text, sizeof text);
  return text;
}

DWORD ZqLibrary::Value(WORD host, WORD target, WORD lun, const char* key) const {
  uint32_t value = 0xFFFFFFFFu;
  if (!SimQuery || !SimQuery(host, target, lun, key, &value)) return 0xFFFFFFFFu;
  return value;
}

ZqLibrary& TheZqLibrary() {
  static ZqLibrary library;
  return library;
}

}  // namespace zbtest
