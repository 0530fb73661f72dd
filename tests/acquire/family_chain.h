// A scratch source folder with one device family's whole chain: our Source
// Manager, the family's stub, the engine, its device module, ZQJASP16.DLL
// and twacquire; the engine logging into zembrads.log and keeping its
// temporary files in tmp\ of the folder; twacquire run there as a child
// process. The end-to-end chains of the families add their bus and their
// image on top.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "acquire_fixture.h"
#include "devtest_fixture.h"
#include "twacquire_child.h"

namespace acqtest {

struct ChainFiles {
  const char* folderTag;  // the scratch folder's name
  const char* stub;       // the stub's file, in bin\ and in the folder
  const char* product;    // the stub's product name
  const char* moduleBuilt;  // the device module's file in bin\ ...
  const char* module;       // ... and as the stub names it
};

class FamilyChain {
 public:
  explicit FamilyChain(const ChainFiles& files);
  ~FamilyChain();
  FamilyChain(const FamilyChain&) = delete;
  FamilyChain& operator=(const FamilyChain&) = delete;

  // A key of the module's own profile, of the engine's FINAL set.
  void Module(const std::string& section, const std::string& key, const std::string& value);
  void Final(const std::string& key, const std::string& value);

  // twacquire with `args` besides --source and --out; `answer` the button
  // every message box answers (0: its default).
  ChildRun Run(const std::string& args, int answer = 0, const std::function<void(DWORD)>& whileRunning = nullptr,
               bool virtualClock = true);

  std::string Out(int n = 1) const;
  Image Delivered(int n = 1) const { return FromBmpFile(Out(n)); }
  std::string Boxes() const { return m_folder.ReadFile("boxes.txt"); }
  std::string Log() const { return m_folder.ReadFile("zembrads.log"); }
  // Files left in the engine's temporary folder, each followed by a blank.
  std::string Temp() const;
  void ClearTrace() { DeleteFileA(m_folder.Path("bus.trc").c_str()); }

  devtest::ScratchFolder& folder() { return m_folder; }

 protected:
  devtest::ScratchFolder m_folder;

 private:
  ChainFiles m_files;
  std::string m_temp;
};

}  // namespace acqtest
