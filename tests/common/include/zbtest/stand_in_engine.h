// The stand-in engine (devhost.dll beside the tests' device module) as the
// engine the binding names to every module it loads, for the whole test
// program: a program registers it once,
//   ::testing::AddGlobalTestEnvironment(new zbtest::StandInEngine);
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include "binding/scannerds.h"
#include "devtest_fixture.h"

namespace zbtest {

class StandInEngine : public ::testing::Environment {
 public:
  void SetUp() override {
    m_host = LoadLibraryA((devtest::ModuleDir() + "devhost.dll").c_str());
    ScannerDS::SetEngineModule(m_host);
  }
  void TearDown() override {
    ScannerDS::SetEngineModule(nullptr);
    if (m_host) FreeLibrary(m_host);
  }

 private:
  HMODULE m_host = nullptr;
};

}  // namespace zbtest
