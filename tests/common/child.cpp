#include "zbtest/child.h"

#include <cstdio>

namespace zbtest {

namespace {

std::string WindowText(HWND hwnd) {
  char text[512] = {};
  GetWindowTextA(hwnd, text, sizeof text);
  return text;
}

BOOL CALLBACK CollectChildText(HWND hwnd, LPARAM param) {
  std::string text = WindowText(hwnd);
  if (!text.empty() && IsWindowVisible(hwnd)) {
    std::string& all = *reinterpret_cast<std::string*>(param);
    all += all.empty() ? "" : " | ";
    all += text;
  }
  return TRUE;
}

struct Search {
  DWORD processId;
  std::string lines;
};

BOOL CALLBACK DescribeTopLevel(HWND hwnd, LPARAM param) {
  Search& search = *reinterpret_cast<Search*>(param);
  DWORD owner = 0;
  GetWindowThreadProcessId(hwnd, &owner);
  if (owner != search.processId || !IsWindowVisible(hwnd)) return TRUE;
  std::string inside;
  EnumChildWindows(hwnd, CollectChildText, reinterpret_cast<LPARAM>(&inside));
  search.lines += "window \"" + WindowText(hwnd) + "\": " + inside + "\n";
  return TRUE;
}

std::string ReadText(const std::string& path) {
  std::string text;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    std::fclose(f);
  }
  std::string plain;
  for (char ch : text)
    if (ch != '\r') plain += ch;
  return plain;
}

std::string TempName(const char* prefix) {
  char dir[MAX_PATH] = {}, name[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, dir);
  GetTempFileNameA(dir, prefix, 0, name);
  return name;
}

HANDLE Inheritable(const std::string& path) {
  SECURITY_ATTRIBUTES sa = {sizeof sa, nullptr, TRUE};
  return CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &sa, CREATE_ALWAYS, 0, nullptr);
}

// Sets the child's variables and puts the parent's back when it goes.
class Environment {
 public:
  explicit Environment(const std::vector<std::pair<std::string, std::string>>& values) {
    for (const auto& v : values) {
      char old[4096];
      DWORD n = GetEnvironmentVariableA(v.first.c_str(), old, sizeof old);
      m_saved.push_back({v.first, n > 0 && n < sizeof old, n > 0 && n < sizeof old ? std::string(old, n) : ""});
      SetEnvironmentVariableA(v.first.c_str(), v.second.empty() ? nullptr : v.second.c_str());
    }
  }
  ~Environment() {
    for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it)
      SetEnvironmentVariableA(it->name.c_str(), it->had ? it->value.c_str() : nullptr);
  }

 private:
  struct Saved {
    std::string name;
    bool had;
    std::string value;
  };
  std::vector<Saved> m_saved;
};

struct Progress {
  DWORD processId;
  int clicked;
};

BOOL CALLBACK ClickCancelOf(HWND hwnd, LPARAM param) {
  Progress& progress = *reinterpret_cast<Progress*>(param);
  DWORD owner = 0;
  GetWindowThreadProcessId(hwnd, &owner);
  HWND cancel = GetDlgItem(hwnd, IDCANCEL);
  if (owner != progress.processId || !cancel || WindowText(hwnd) != "Progress") return TRUE;
  PostMessageA(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
  ++progress.clicked;
  return TRUE;
}

}  // namespace

int ClickProgressCancel(DWORD processId) {
  Progress progress = {processId, 0};
  EnumWindows(ClickCancelOf, reinterpret_cast<LPARAM>(&progress));
  return progress.clicked;
}

std::string DescribeWindowsOf(DWORD processId) {
  Search search = {processId, ""};
  EnumWindows(DescribeTopLevel, reinterpret_cast<LPARAM>(&search));
  return search.lines;
}

ChildResult RunChild(const ChildOptions& options) {
  ChildResult result;
  const std::string outPath = TempName("zco"), errPath = TempName("zce");
  HANDLE out = Inheritable(outPath);
  HANDLE err = options.separateErrors ? Inheritable(errPath) : out;
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  si.hStdOutput = out;
  si.hStdError = err;
  PROCESS_INFORMATION pi = {};
  std::vector<char> line(options.commandLine.begin(), options.commandLine.end());
  line.push_back('\0');
  {
    Environment env(options.environment);
    result.started = CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                    options.directory.empty() ? nullptr : options.directory.c_str(), &si,
                                    &pi) != FALSE;
  }
  if (!result.started) result.err = "cannot start " + options.commandLine + " (error " +
                                    std::to_string(GetLastError()) + ")\n";
  CloseHandle(out);
  if (err != out) CloseHandle(err);
  if (result.started) {
    DWORD waited = 0;
    while (WaitForSingleObject(pi.hProcess, 20) == WAIT_TIMEOUT) {
      if (options.whileRunning) options.whileRunning(pi.dwProcessId);
      if ((waited += 20) < options.timeoutMs) continue;
      result.timedOut = true;
      const std::string windows = DescribeWindowsOf(pi.dwProcessId);
      result.err += "the child did not end within " + std::to_string(options.timeoutMs / 1000) + " s";
      result.err += windows.empty() ? " (it showed no window)\n" : "; it was showing:\n" + windows;
      TerminateProcess(pi.hProcess, 99);
      WaitForSingleObject(pi.hProcess, 5000);
      break;
    }
    GetExitCodeProcess(pi.hProcess, &result.exitCode);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
  }
  result.out = ReadText(outPath);
  if (options.separateErrors) result.err = ReadText(errPath) + result.err;
  DeleteFileA(outPath.c_str());
  DeleteFileA(errPath.c_str());
  return result;
}

}  // namespace zbtest
