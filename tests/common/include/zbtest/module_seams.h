// The seams our libraries read from this process's environment, as the
// tests that load a device module in process set them: every message box
// written to a file instead of shown (answered with its default button or
// a scripted one), and the busy waits on virtual time (each reading of the
// tick count 250 ms on). Set for the object's life, cleared when it goes.
#pragma once

#include <windows.h>

#include <string>

namespace zbtest {

class ModuleSeams {
 public:
  explicit ModuleSeams(const std::string& boxes) {
    SetEnvironmentVariableA("ZB_MSGBOX_LOG", boxes.c_str());
    SetEnvironmentVariableA("ZB_VIRTUAL_CLOCK", "250");
  }
  ~ModuleSeams() {
    for (const char* name : {"ZB_MSGBOX_LOG", "ZB_VIRTUAL_CLOCK", "ZB_MSGBOX_ANSWER"})
      SetEnvironmentVariableA(name, nullptr);
  }
  ModuleSeams(const ModuleSeams&) = delete;
  ModuleSeams& operator=(const ModuleSeams&) = delete;

  // The answer of every following box (0: its default button).
  static void Answer(int button) {
    SetEnvironmentVariableA("ZB_MSGBOX_ANSWER", button ? std::to_string(button).c_str() : nullptr);
  }
};

}  // namespace zbtest
