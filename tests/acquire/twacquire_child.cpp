#include "twacquire_child.h"

#include "zbtest/child.h"

namespace acqtest {

ChildRun RunTwacquire(const std::string& folder, const std::string& product, const std::string& out,
                      const std::string& boxes, const std::string& args,
                      const std::function<void(DWORD)>& whileRunning, bool virtualClock, int boxAnswer) {
  DeleteFileA(out.c_str());
  DeleteFileA(boxes.c_str());
  zbtest::ChildOptions o;
  o.commandLine = "\"" + folder + "twacquire.exe\" --source \"" + product + "\" --out \"" + out + "\" " + args;
  o.directory = folder;
  o.environment = {{"ZB_TWAIN_DIR", folder},
                   {"ZB_MSGBOX_LOG", boxes},
                   {"ZB_MSGBOX_ANSWER", boxAnswer ? std::to_string(boxAnswer) : std::string()},
                   {"ZB_VIRTUAL_CLOCK", virtualClock ? "250" : ""}};
  o.whileRunning = whileRunning;
  const zbtest::ChildResult r = zbtest::RunChild(o);
  ChildRun child;
  child.exitCode = r.exitCode;
  child.out = r.out + r.err;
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
