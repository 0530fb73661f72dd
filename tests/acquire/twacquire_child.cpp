#include "twacquire_child.h"

#include <fstream>
#include <sstream>
#include <vector>

namespace acqtest {

ChildRun RunTwacquire(const std::string& folder, const std::string& product, const std::string& out,
                      const std::string& boxes, const std::string& args,
                      const std::function<void(DWORD)>& whileRunning, bool virtualClock) {
  ChildRun child;
  DeleteFileA(out.c_str());
  DeleteFileA(boxes.c_str());
  const std::string outPath = folder + "twacquire.out";
  SECURITY_ATTRIBUTES sa = {sizeof sa, nullptr, TRUE};
  HANDLE output = CreateFileA(outPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &sa, CREATE_ALWAYS, 0, nullptr);
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdOutput = output;
  si.hStdError = output;
  si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  PROCESS_INFORMATION pi = {};
  std::string command =
      "\"" + folder + "twacquire.exe\" --source \"" + product + "\" --out \"" + out + "\" " + args;
  std::vector<char> line(command.begin(), command.end());
  line.push_back('\0');
  SetEnvironmentVariableA("ZB_TWAIN_DIR", folder.c_str());
  SetEnvironmentVariableA("ZB_MSGBOX_LOG", boxes.c_str());
  SetEnvironmentVariableA("ZB_VIRTUAL_CLOCK", virtualClock ? "250" : nullptr);
  const BOOL started =
      CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, folder.c_str(), &si, &pi);
  CloseHandle(output);
  SetEnvironmentVariableA("ZB_TWAIN_DIR", nullptr);
  SetEnvironmentVariableA("ZB_MSGBOX_LOG", nullptr);
  SetEnvironmentVariableA("ZB_VIRTUAL_CLOCK", nullptr);
  if (started) {
    DWORD waited = 0;
    while (WaitForSingleObject(pi.hProcess, 20) == WAIT_TIMEOUT) {
      if (whileRunning) whileRunning(pi.dwProcessId);
      if ((waited += 20) > 120000) {
        TerminateProcess(pi.hProcess, 99);
        break;
      }
    }
    GetExitCodeProcess(pi.hProcess, &child.exitCode);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
  }
  std::ifstream in(outPath, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  in.close();
  for (char ch : text.str())
    if (ch != '\r') child.out += ch;
  DeleteFileA(outPath.c_str());
  return child;
}

namespace {

struct FindProgress {
  DWORD process;
  HWND found;
};

BOOL CALLBACK FindProgressOf(HWND hwnd, LPARAM param) {
  auto* f = reinterpret_cast<FindProgress*>(param);
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  char text[64] = {};
  GetWindowTextA(hwnd, text, sizeof text);
  if (pid == f->process && std::string(text) == "Progress" && GetDlgItem(hwnd, IDCANCEL)) {
    f->found = hwnd;
    return FALSE;
  }
  return TRUE;
}

}  // namespace

bool ClickProgressCancel(DWORD processId) {
  FindProgress find = {processId, nullptr};
  EnumWindows(FindProgressOf, reinterpret_cast<LPARAM>(&find));
  if (!find.found) return false;
  PostMessageA(find.found, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(find.found, IDCANCEL)));
  return true;
}

}  // namespace acqtest
