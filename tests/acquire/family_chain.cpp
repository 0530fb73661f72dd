#include "family_chain.h"

namespace acqtest {

FamilyChain::FamilyChain(const ChainFiles& files) : m_folder(files.folderTag), m_files(files) {
  const std::string bin = devtest::BinDir();
  m_folder.Copy(bin + files.stub, files.stub);
  m_folder.Copy(bin + "dscore.dll", "dscore.DLL");
  m_folder.Copy(bin + files.moduleBuilt, files.module);
  m_folder.Copy(bin + "ZQJASP16.DLL", "ZQJASP16.DLL");
  m_folder.Copy(bin + "twain_32.dll", "twain_32.dll");
  m_folder.Copy(bin + "twacquire.exe", "twacquire.exe");
  m_temp = m_folder.Path("tmp\\");
  CreateDirectoryA(m_temp.c_str(), nullptr);
  m_folder.WriteFile("dscore.INI", "[Error Logging]\r\nLogFileName=" + m_folder.Path("zembrads.log") +
                                       "\r\nLOGMODE=1\r\nDebug=On\r\n");
  Final("TempPath", m_temp);
}

FamilyChain::~FamilyChain() {
  std::string moduleProfile = m_files.module;
  moduleProfile = moduleProfile.substr(0, moduleProfile.rfind('.')) + ".INI";
  for (const std::string& name : {std::string("boxes.txt"), std::string("bus.trc"), std::string("out.bmp"),
                                  std::string("out-2.bmp"), std::string("out-3.bmp"), moduleProfile,
                                  std::string("ZQJASP16.INI")})
    DeleteFileA(m_folder.Path(name).c_str());
  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileA((m_temp + "*").c_str(), &data);
  if (find != INVALID_HANDLE_VALUE) {
    do DeleteFileA((m_temp + data.cFileName).c_str());
    while (FindNextFileA(find, &data));
    FindClose(find);
  }
  RemoveDirectoryA(m_temp.c_str());
}

void FamilyChain::Module(const std::string& section, const std::string& key, const std::string& value) {
  m_folder.WriteProfile(m_files.module, section, key, value);
}

void FamilyChain::Final(const std::string& key, const std::string& value) {
  m_folder.WriteProfile("dscore.DLL", m_folder.Path(m_files.module), key, value);
}

std::string FamilyChain::Out(int n) const {
  return m_folder.Path(n == 1 ? "out.bmp" : "out-" + std::to_string(n) + ".bmp");
}

ChildRun FamilyChain::Run(const std::string& args, int answer, const std::function<void(DWORD)>& whileRunning,
                          bool virtualClock) {
  for (int n = 2; n <= 3; ++n) DeleteFileA(Out(n).c_str());
  return RunTwacquire(m_folder.dir(), m_files.product, Out(), m_folder.Path("boxes.txt"), args, whileRunning,
                      virtualClock, answer);
}

std::string FamilyChain::Temp() const {
  std::string all;
  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileA((m_temp + "*").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return all;
  do
    if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) all += std::string(data.cFileName) + " ";
  while (FindNextFileA(find, &data));
  FindClose(find);
  return all;
}

}  // namespace acqtest
