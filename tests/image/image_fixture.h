// What the tests of the image store and of its transforms share: a scratch
// directory of each test's own that must be left empty, with the store's
// log writing into log.txt there.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "image_log.h"
#include "zbtest/scratch.h"

class ImageTest : public scratch::Test {
 protected:
  void SetUp() override {
    scratch::Test::SetUp();
    logPath = dir + "log.txt";
    log.SetFileName(logPath.c_str());
    log.SetMode(1);
    log.Enable();
  }
  void TearDown() override {
    DeleteFileA(logPath.c_str());
    scratch::Test::TearDown();
  }
  std::string Log() {
    std::vector<uint8_t> v = scratch::ReadAll(logPath);
    return std::string(v.begin(), v.end());
  }
  void ClearLog() { DeleteFileA(logPath.c_str()); }

  std::string logPath;
  CErrorLog log;
};
