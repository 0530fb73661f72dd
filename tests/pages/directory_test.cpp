// The directory chooser on the engine's template 16: the common file dialog
// run modally, answered here by a timer of the test's thread as a user
// would answer it.
#include <windows.h>

#include <algorithm>
#include <cctype>
#include <string>

#include "afx/commdlg.h"
#include "devtest_fixture.h"
#include "engine/directorydlg.h"
#include "engine/pages_res.h"
#include "gtest/gtest.h"
#include "pages_fixture.h"

namespace {

struct Answer {
  std::string path;  // typed into the file name before OK; empty: Cancel
  bool seen = false;
  int ticks = 0;
  bool directoriesShown = false;
  bool filesInside = true;
};
Answer g_answer;

BOOL CALLBACK FindDirectoryDialog(HWND window, LPARAM found) {
  if (GetDlgItem(window, 1121) && GetDlgItem(window, 1137)) {
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
  }
  return TRUE;
}

void CALLBACK AnswerDialog(HWND, UINT, UINT_PTR timer, DWORD) {
  HWND dialog = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), FindDirectoryDialog, reinterpret_cast<LPARAM>(&dialog));
  // A few ticks, so that the dialog is on the screen for its picture.
  if (!dialog || ++g_answer.ticks < 4) return;
  KillTimer(nullptr, timer);
  g_answer.seen = true;
  // Shown with the dialog (which may not be on the screen yet).
  g_answer.directoriesShown = (GetWindowLongA(GetDlgItem(dialog, 1121), GWL_STYLE) & WS_VISIBLE) != 0;
  // The file controls exist but lie outside the dialog's area.
  RECT client, files;
  GetClientRect(dialog, &client);
  GetWindowRect(GetDlgItem(dialog, 1120), &files);
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&files), 2);
  g_answer.filesInside = files.left < client.right;
  const std::string out = devtest::BinDir() + "test-output";
  CreateDirectoryA(out.c_str(), nullptr);
  RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  pagetest::WriteWindowBmp(dialog, out + "\\directory_dialog.bmp");
  if (g_answer.path.empty()) {
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    return;
  }
  SetDlgItemTextA(dialog, 1152, g_answer.path.c_str());
  PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
}

std::string Upper(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](char c) { return static_cast<char>(std::toupper((unsigned char)c)); });
  return s;
}

TEST(DirectoryDialog, TheChosenDirectoryComesBackUpperCasedWithItsBackslash) {
  char temp[MAX_PATH] = {};
  GetTempPathA(sizeof temp, temp);  // ends in a backslash
  std::string directory = std::string(temp) + "zb dir test";
  CreateDirectoryA(directory.c_str(), nullptr);
  g_answer = Answer();
  g_answer.path = directory + "\\z";
  SetTimer(nullptr, 0, 20, AnswerDialog);
  CDirectoryDialog dialog(MAKEINTRESOURCEA(IDD_DIRECTORY_DIALOG), 0x46, nullptr);
  ASSERT_EQ(IDOK, dialog.DoModal()) << afx::CommDlgExtendedError();
  EXPECT_TRUE(g_answer.seen);
  EXPECT_TRUE(g_answer.directoriesShown);
  EXPECT_FALSE(g_answer.filesInside);
  EXPECT_EQ(Upper(directory) + "\\", dialog.GetDirectory()) << dialog.GetPathName();
  RemoveDirectoryA(directory.c_str());
}

TEST(DirectoryDialog, CancelAnswersCancel) {
  g_answer = Answer();
  SetTimer(nullptr, 0, 20, AnswerDialog);
  CDirectoryDialog dialog(MAKEINTRESOURCEA(IDD_DIRECTORY_DIALOG), 0x46, nullptr);
  EXPECT_EQ(IDCANCEL, dialog.DoModal());
  EXPECT_TRUE(g_answer.seen);
}

}  // namespace
