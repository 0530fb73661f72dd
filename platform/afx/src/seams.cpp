#include "afx/seams.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace afx {

static MessageBoxHook s_msgBox = nullptr;
static TickHook s_tick = nullptr;
static FreeMemoryHook s_freeMem = nullptr;

void SetMessageBoxHook(MessageBoxHook hook) { s_msgBox = hook; }
void SetTickHook(TickHook hook) { s_tick = hook; }
void SetFreeMemoryHook(FreeMemoryHook hook) { s_freeMem = hook; }

static bool Env(const char* name, std::string& value) {
  char buf[1024];
  DWORD n = GetEnvironmentVariableA(name, buf, sizeof buf);
  if (n == 0 || n >= sizeof buf) return false;
  value.assign(buf, n);
  return true;
}

int DefaultAnswer(UINT type) {
  static const int buttons[][3] = {
      {IDOK, IDOK, IDOK},              // MB_OK
      {IDOK, IDCANCEL, IDCANCEL},      // MB_OKCANCEL
      {IDABORT, IDRETRY, IDIGNORE},    // MB_ABORTRETRYIGNORE
      {IDYES, IDNO, IDCANCEL},         // MB_YESNOCANCEL
      {IDYES, IDNO, IDNO},             // MB_YESNO
      {IDRETRY, IDCANCEL, IDCANCEL},   // MB_RETRYCANCEL
  };
  UINT kind = type & MB_TYPEMASK;
  if (kind > 5) kind = 0;
  UINT def = (type & MB_DEFMASK) >> 8;
  if (def > 2) def = 0;
  return buttons[kind][def];
}

int MessageBox(HWND owner, const char* text, const char* caption, UINT type) {
  if (s_msgBox) return s_msgBox(owner, text, caption, type);
  std::string log;
  if (Env("ZB_MSGBOX_LOG", log)) {
    std::string answerText;
    const int answer = Env("ZB_MSGBOX_ANSWER", answerText) ? std::atoi(answerText.c_str()) : DefaultAnswer(type);
    if (log == "-") {
      // A user at a terminal reads the box there, with the button it took.
      static const char* const names[] = {"", "OK", "Cancel", "Abort", "Retry", "Ignore", "Yes", "No"};
      const std::string line = std::string("message box \"") + (caption ? caption : "") + "\": " +
                               (text ? text : "") + " [answered " +
                               (answer > 0 && answer <= 7 ? names[answer] : std::to_string(answer).c_str()) + "]\r\n";
      DWORD written = 0;
      WriteFile(GetStdHandle(STD_ERROR_HANDLE), line.data(), (DWORD)line.size(), &written, nullptr);
    } else if (FILE* f = std::fopen(log.c_str(), "ab")) {
      std::fprintf(f, "%s\t%s\n", caption ? caption : "", text ? text : "");
      std::fclose(f);
    }
    return answer;
  }
  return ::MessageBoxA(owner, text, caption, type);
}

DWORD GetTickCount() {
  if (s_tick) return s_tick();
  std::string step;
  if (Env("ZB_VIRTUAL_CLOCK", step)) {
    static DWORD now = 0;
    now += (DWORD)std::strtoul(step.c_str(), nullptr, 10);
    return now;
  }
  return ::GetTickCount();
}

uint64_t FreeMemory() {
  if (s_freeMem) return s_freeMem();
  std::string bytes;
  if (Env("ZB_FREE_MEMORY", bytes)) return std::strtoull(bytes.c_str(), nullptr, 10);
  MEMORYSTATUSEX status = {};
  status.dwLength = sizeof status;
  if (!GlobalMemoryStatusEx(&status)) return 0;
  return status.ullAvailPhys;
}

}  // namespace afx
