// The composite page on the engine's page host: its own controls and its
// sub-pages' at the same corner of the page area, every request to itself
// first and then to the sub-pages in the order they joined.
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/basepage.h"
#include "gtest/gtest.h"
#include "pages_fixture.h"
#include "pages_test_res.h"

namespace {

using pagetest::Journal;
using pagetest::JournalPage;
using pagetest::Pump;
using pagetest::TestHost;

class Composite : public ::testing::Test {
 protected:
  void SetUp() override {
    pagetest::RegisterCustomClass();
    host.reset(new TestHost(&journal));
    host->m_bOwnsPages = 1;
    ASSERT_TRUE(host->Open());
    other = new JournalPage("L", IDD_PAGE_B, host.get(), &journal);
    custom = new CBasePage(IDD_PAGE_C, host.get());
    host->AddPage("Layout", other);
    host->AddPage("Custom", custom);
  }
  void TearDown() override {
    if (host) pagetest::ScreenshotIfFailed(host->m_hWnd, "composite");
    host.reset();
  }
  JournalPage* Sub(const char* name, UINT templateId) {
    JournalPage* page = new JournalPage(name, templateId, host.get(), &journal);
    custom->AddSubPage(page);
    return page;
  }
  std::vector<std::string> Of(const std::string& what) {
    std::vector<std::string> out;
    for (const std::string& line : journal.lines)
      if (line.size() > what.size() && line.compare(line.size() - what.size(), what.size(), what) == 0)
        out.push_back(line);
    return out;
  }

  Journal journal;
  std::unique_ptr<TestHost> host;
  JournalPage* other = nullptr;
  CBasePage* custom = nullptr;
};

TEST_F(Composite, ItsKindMarksTheFirstSubPage) {
  EXPECT_EQ(kPageKindComposite, custom->PageKind);
  Sub("S1", IDD_PAGE_A);
  EXPECT_EQ(kPageKindProxy, custom->PageKind);
  Sub("S2", IDD_PAGE_A);
  EXPECT_EQ(kPageKindProxy, custom->PageKind);
}

TEST_F(Composite, CreationRunsItselfThenTheSubPagesAtTheSameCornerAndStopsAtAFailure) {
  JournalPage* s1 = Sub("S1", IDD_PAGE_A);
  Sub("S2", IDD_PAGE_MISSING);
  JournalPage* s3 = Sub("S3", IDD_PAGE_A);
  host->SelectPage(1);
  Pump();
  // S2 has no template: S3 is never asked.
  EXPECT_EQ((std::vector<std::string>{"S1 placeholder 4644", "S2 placeholder 4644"}), Of("placeholder 4644"));
  EXPECT_TRUE(custom->HasControls());
  EXPECT_TRUE(s1->HasControls());
  EXPECT_FALSE(s3->HasControls());
  // The composite's own label and S1's edit from the same origin.
  RECT area, label, edit;
  GetWindowRect(GetDlgItem(host->m_hWnd, IDC_TEST_AREA), &area);
  GetWindowRect(GetDlgItem(host->m_hWnd, IDC_C_LABEL), &label);
  GetWindowRect(GetDlgItem(host->m_hWnd, IDC_A_EDIT), &edit);
  EXPECT_GE(label.left, area.left);
  EXPECT_GE(edit.left, area.left);
  EXPECT_GE(edit.top, area.top);
  // Leaving the tab destroys all of them.
  journal.Clear();
  host->GetTabList().Select(0);
  Pump();
  EXPECT_FALSE(custom->HasControls());
  EXPECT_FALSE(s1->HasControls());
  EXPECT_EQ(3u, Of("destroy").size());
}

TEST_F(Composite, NotificationsReachItAndEverySubPageButTheSender) {
  JournalPage* s1 = Sub("S1", IDD_PAGE_A);
  JournalPage* s2 = Sub("S2", IDD_PAGE_A);
  s1->NotifyParent(4129, 1, 2);
  EXPECT_TRUE(s1->m_received.empty());
  ASSERT_EQ(1u, s2->m_received.size());
  EXPECT_EQ(4129, s2->m_received[0].code);
  ASSERT_EQ(1u, other->m_received.size());
  // The host's own announcement reaches every page, sub-pages included.
  host->SendNotify(4134, 0, 0);
  EXPECT_EQ(1u, s1->m_received.size());
  EXPECT_EQ(2u, s2->m_received.size());
}

TEST_F(Composite, DataExchangeAndMessagesGoToEverySubPage) {
  JournalPage* s1 = Sub("S1", IDD_PAGE_A);
  JournalPage* s2 = Sub("S2", IDD_PAGE_A);
  host->SelectPage(1);
  Pump();
  journal.Clear();
  EXPECT_TRUE(custom->UpdateData(TRUE));
  EXPECT_EQ((std::vector<std::string>{"S1 exchange 1", "S2 exchange 1"}), Of("exchange 1"));
  // -1 (not handled) unless a sub-page answers 0.
  EXPECT_EQ(-1, custom->ProcessExtraMsg(kWmHelp, VK_F1, 0));
  s2->m_helpAnswer = 0;
  EXPECT_EQ(0, custom->ProcessExtraMsg(kWmHelp, VK_F1, 0));
  (void)s1;
}

TEST_F(Composite, ItDeletesItsSubPagesFirstToLast) {
  Sub("S1", IDD_PAGE_A);
  Sub("S2", IDD_PAGE_A);
  journal.Clear();
  host.reset();
  // The host deletes its pages last first: the composite, which takes its
  // sub-pages first to last, before "Layout".
  EXPECT_EQ((std::vector<std::string>{"S1 delete", "S2 delete", "L delete"}), Of("delete"));
}

}  // namespace
