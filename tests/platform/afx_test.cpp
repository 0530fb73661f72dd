#include <gtest/gtest.h>

#include "afx/catchall.h"
#include "afx/module.h"
#include "afx/seams.h"

namespace {

class CBase : public CObject {
  DECLARE_DYNCREATE(CBase)
};
IMPLEMENT_DYNCREATE(CBase, CObject)

class CDerived : public CBase {
  DECLARE_DYNAMIC(CDerived)
};
IMPLEMENT_DYNAMIC(CDerived, CBase)

class CCounted : public CException {
 public:
  explicit CCounted(bool autoDelete, int* deaths) : CException(autoDelete), m_deaths(deaths) {}
  ~CCounted() override { ++*m_deaths; }
  int* m_deaths;
};

TEST(RuntimeClass, KindOfFollowsTheBaseChainOnly) {
  CDerived d;
  CBase b;
  EXPECT_TRUE(d.IsKindOf(RUNTIME_CLASS(CBase)));
  EXPECT_TRUE(d.IsKindOf(RUNTIME_CLASS(CObject)));
  EXPECT_FALSE(b.IsKindOf(RUNTIME_CLASS(CDerived)));
  EXPECT_STREQ("CDerived", d.GetRuntimeClass()->m_lpszClassName);
  CObject* made = RUNTIME_CLASS(CBase)->CreateObject();
  ASSERT_NE(nullptr, made);
  EXPECT_TRUE(made->IsKindOf(RUNTIME_CLASS(CBase)));
  delete made;
  EXPECT_EQ(nullptr, RUNTIME_CLASS(CDerived)->CreateObject());
}

TEST(CatchAll, AnswersFailureAndDeletesOnlyOwnedExceptions) {
  int deaths = 0;
  CCounted shared(false, &deaths);
  EXPECT_EQ(7, afx::CatchAll(7, [&]() -> int { throw static_cast<CException*>(&shared); }));
  EXPECT_EQ(0, deaths);  // the shared object survives the frame
  EXPECT_EQ(7, afx::CatchAll(7, [&]() -> int { throw static_cast<CException*>(new CCounted(true, &deaths)); }));
  EXPECT_EQ(1, deaths);
  bool logged = false;
  EXPECT_EQ(-1, afx::CatchAll(-1, []() -> int { throw 42; }, [&] { logged = true; }));
  EXPECT_TRUE(logged);
  EXPECT_EQ(3, afx::CatchAll(-1, [] { return 3; }));
}

TEST(Seams, MessageBoxGoesThroughTheLogWithTheDefaultButton) {
  char dir[MAX_PATH];
  GetTempPathA(MAX_PATH, dir);
  std::string log = std::string(dir) + "afx_msgbox_test.log";
  DeleteFileA(log.c_str());
  SetEnvironmentVariableA("ZB_MSGBOX_LOG", log.c_str());
  EXPECT_EQ(IDNO, afx::MessageBox(nullptr, "Really?", "Title", MB_YESNO | MB_DEFBUTTON2));
  SetEnvironmentVariableA("ZB_MSGBOX_ANSWER", "4");
  EXPECT_EQ(IDRETRY, afx::MessageBox(nullptr, "Again", "T2", MB_RETRYCANCEL));
  SetEnvironmentVariableA("ZB_MSGBOX_ANSWER", nullptr);
  SetEnvironmentVariableA("ZB_MSGBOX_LOG", nullptr);
  FILE* f = fopen(log.c_str(), "rb");
  ASSERT_NE(nullptr, f);
  char buf[128] = {};
  fread(buf, 1, sizeof buf - 1, f);
  fclose(f);
  EXPECT_STREQ("Title\tReally?\nT2\tAgain\n", buf);
  DeleteFileA(log.c_str());
}

TEST(Seams, ClockAndFreeMemoryFollowTheEnvironmentAndHooks) {
  SetEnvironmentVariableA("ZB_VIRTUAL_CLOCK", "25");
  DWORD a = afx::GetTickCount(), b = afx::GetTickCount();
  EXPECT_EQ(25u, b - a);
  SetEnvironmentVariableA("ZB_VIRTUAL_CLOCK", nullptr);
  SetEnvironmentVariableA("ZB_FREE_MEMORY", "123456");
  EXPECT_EQ(123456u, afx::FreeMemory());
  SetEnvironmentVariableA("ZB_FREE_MEMORY", nullptr);
  afx::SetFreeMemoryHook([]() -> uint64_t { return 99; });
  EXPECT_EQ(99u, afx::FreeMemory());
  afx::SetFreeMemoryHook(nullptr);
  EXPECT_GT(afx::FreeMemory(), 1000000u);
}

TEST(Module, PathAndMissingStrings) {
  std::string path = afx::ModulePath();
  EXPECT_NE(std::string::npos, path.find("test_platform"));
  EXPECT_EQ("", afx::LoadString(65000));
}

}  // namespace
