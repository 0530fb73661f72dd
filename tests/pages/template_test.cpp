// The dialog-template reader, help maps and dialog-init data.
#include <windows.h>

#include <cstring>
#include <vector>

#include "afx/dlginit.h"
#include "afx/module.h"
#include "gtest/gtest.h"
#include "pages/dlgtemplate.h"
#include "pages/helpmap.h"
#include "pages_fixture.h"
#include "pages_test_res.h"

namespace {

// Builds template bytes as the resource compiler lays them out.
struct Bytes {
  std::vector<BYTE> b;
  Bytes& W(WORD v) {
    b.push_back(LOBYTE(v));
    b.push_back(HIBYTE(v));
    return *this;
  }
  Bytes& D(DWORD v) { return W(LOWORD(v)).W(HIWORD(v)); }
  Bytes& S(const wchar_t* text) {
    for (; *text; ++text) W(static_cast<WORD>(*text));
    return W(0);
  }
  Bytes& Ord(WORD v) { return W(0xFFFF).W(v); }
  Bytes& Align() {
    while (b.size() % 4) b.push_back(0);
    return *this;
  }
  Bytes& Raw(std::initializer_list<BYTE> bytes) {
    b.insert(b.end(), bytes);
    return *this;
  }
};

// DIALOG: menu ordinal 7, class "Cls", caption "Cap", font 8 "Face"; a button
// (atom) and a named-class control whose text is an ordinal.
Bytes ClassicTemplate(DWORD style = DS_SETFONT | WS_CHILD) {
  Bytes t;
  t.D(style).D(0).W(2).W(1).W(2).W(3).W(4);
  t.Ord(7).S(L"Cls").S(L"Cap");
  if (style & DS_SETFONT) t.W(8).S(L"Face");
  t.Align().D(WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON).D(0).W(10).W(20).W(30).W(40).W(101);
  t.Ord(0x80).S(L"OK").W(0);
  t.Align().D(WS_CHILD).D(WS_EX_CLIENTEDGE).W(5).W(6).W(7).W(8).W(102);
  t.S(L"QZ2Slider").Ord(55).W(0);
  return t;
}

// DIALOGEX of the same content, with 32-bit ids, help ids and a full font.
Bytes ExtendedTemplate() {
  Bytes t;
  t.W(1).W(0xFFFF).D(77).D(WS_EX_CONTROLPARENT).D(DS_SETFONT | WS_CHILD).W(2).W(1).W(2).W(3).W(4);
  t.S(L"MAINMENU").W(0).S(L"");
  t.W(12).W(700).Raw({1, 2}).S(L"Courier New");
  t.Align().D(5).D(0).D(WS_CHILD | WS_VISIBLE).W(10).W(20).W(30).W(40).D(70001);
  t.Ord(0x84).S(L"").W(0);
  t.Align().D(6).D(0).D(WS_CHILD).W(5).W(6).W(7).W(8).D(102);
  t.S(L"DLLClassTabList").S(L"Tabs").W(0);
  return t;
}

TEST(DialogTemplate, ReadsTheClassicLayout) {
  Bytes t = ClassicTemplate();
  pages::DialogTemplate d;
  ASSERT_TRUE(pages::ReadDialogTemplate(t.b.data(), t.b.size(), &d));
  EXPECT_FALSE(d.extended);
  EXPECT_EQ(d.itemCount, 2);
  EXPECT_EQ(d.x, 1);
  EXPECT_EQ(d.cy, 4);
  EXPECT_TRUE(d.menuIsOrdinal);
  EXPECT_EQ(d.menuOrdinal, 7);
  EXPECT_EQ(d.className, "Cls");
  EXPECT_EQ(d.caption, "Cap");
  EXPECT_TRUE(d.hasFont);
  EXPECT_EQ(d.pointSize, 8);
  EXPECT_EQ(d.face, "Face");
  ASSERT_EQ(d.items.size(), 2u);
  const pages::DialogItem& a = d.items[0];
  EXPECT_EQ(a.id, 101u);
  EXPECT_EQ(a.classAtom, 0x80);
  EXPECT_EQ(a.className, "button");
  EXPECT_EQ(a.text, "OK");
  EXPECT_EQ(a.x, 10);
  EXPECT_EQ(a.y, 20);
  EXPECT_EQ(a.cx, 30);
  EXPECT_EQ(a.cy, 40);
  EXPECT_EQ(a.style, static_cast<DWORD>(WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON));
  const pages::DialogItem& b = d.items[1];
  EXPECT_EQ(b.id, 102u);
  EXPECT_EQ(b.classAtom, 0);
  EXPECT_EQ(b.className, "QZ2Slider");
  EXPECT_TRUE(b.textIsOrdinal);
  EXPECT_EQ(b.textOrdinal, 55);
  EXPECT_EQ(b.exStyle, static_cast<DWORD>(WS_EX_CLIENTEDGE));
}

TEST(DialogTemplate, ReadsTheExtendedLayout) {
  Bytes t = ExtendedTemplate();
  pages::DialogTemplate d;
  ASSERT_TRUE(pages::ReadDialogTemplate(t.b.data(), t.b.size(), &d));
  EXPECT_TRUE(d.extended);
  EXPECT_EQ(d.helpId, 77u);
  EXPECT_EQ(d.exStyle, static_cast<DWORD>(WS_EX_CONTROLPARENT));
  EXPECT_FALSE(d.menuIsOrdinal);
  EXPECT_EQ(d.menu, "MAINMENU");
  EXPECT_TRUE(d.className.empty());
  EXPECT_TRUE(d.caption.empty());
  EXPECT_EQ(d.pointSize, 12);
  EXPECT_EQ(d.weight, 700);
  EXPECT_EQ(d.italic, 1);
  EXPECT_EQ(d.charset, 2);
  EXPECT_EQ(d.face, "Courier New");
  ASSERT_EQ(d.items.size(), 2u);
  EXPECT_EQ(d.items[0].helpId, 5u);
  EXPECT_EQ(d.items[0].id, 70001u);  // 32 bits wide in this layout
  EXPECT_EQ(d.items[0].className, "scrollbar");
  EXPECT_EQ(d.items[1].className, "DLLClassTabList");
  EXPECT_EQ(d.items[1].text, "Tabs");
}

TEST(DialogTemplate, ReadsNoFontWithoutDsSetFont) {
  // Without DS_SETFONT the bytes after the caption are the first item.
  Bytes t = ClassicTemplate(WS_CHILD);
  pages::DialogTemplate d;
  ASSERT_TRUE(pages::ReadDialogTemplate(t.b.data(), t.b.size(), &d));
  EXPECT_FALSE(d.hasFont);
  EXPECT_TRUE(d.face.empty());
  ASSERT_EQ(d.items.size(), 2u);
  EXPECT_EQ(d.items[0].id, 101u);
  EXPECT_EQ(d.items[1].className, "QZ2Slider");
}

TEST(DialogTemplate, SkipsCreationDataAndKeepsOtherAtoms) {
  Bytes t;
  t.D(WS_CHILD).D(0).W(2).W(0).W(0).W(0).W(0).W(0).W(0).S(L"");
  t.Align().D(WS_CHILD).D(0).W(0).W(0).W(1).W(1).W(1).Ord(0x86).S(L"x").W(6).Raw({1, 2, 3, 4, 5, 6});
  t.Align().D(WS_CHILD).D(0).W(0).W(0).W(1).W(1).W(2).Ord(0x81).S(L"y").W(0);
  pages::DialogTemplate d;
  ASSERT_TRUE(pages::ReadDialogTemplate(t.b.data(), t.b.size(), &d));
  ASSERT_EQ(d.items.size(), 2u);
  EXPECT_EQ(d.items[0].classAtom, 0x86);
  EXPECT_TRUE(d.items[0].className.empty());
  EXPECT_EQ(d.items[0].extraBytes, 6);
  EXPECT_EQ(d.items[1].id, 2u);
  EXPECT_EQ(d.items[1].className, "edit");
  EXPECT_EQ(d.items[1].text, "y");
}

TEST(DialogTemplate, RefusesEveryTruncation) {
  for (const Bytes& t : {ClassicTemplate(), ClassicTemplate(WS_CHILD), ExtendedTemplate()}) {
    for (size_t n = 0; n < t.b.size(); ++n) {
      // A copy of exactly n bytes, so a read past them would be seen by the
      // heap checker rather than read by chance.
      std::vector<BYTE> cut(t.b.begin(), t.b.begin() + static_cast<long>(n));
      pages::DialogTemplate d;
      std::string why;
      EXPECT_FALSE(pages::ReadDialogTemplate(cut.data(), cut.size(), &d, &why)) << "length " << n;
      EXPECT_FALSE(why.empty());
    }
  }
}

TEST(DialogTemplate, RefusesAnItemCountBeyondTheData) {
  Bytes t = ClassicTemplate();
  t.b[8] = 3;  // three items claimed, two present
  pages::DialogTemplate d;
  EXPECT_FALSE(pages::ReadDialogTemplate(t.b.data(), t.b.size(), &d));
}

TEST(DialogTemplate, ReadsWhatTheResourceCompilerWrote) {
  pages::DialogTemplate a;
  ASSERT_TRUE(pages::LoadDialogTemplate(afx::ThisModule(), MAKEINTRESOURCEA(IDD_PAGE_A), &a));
  EXPECT_FALSE(a.extended);
  EXPECT_FALSE(a.hasFont);
  ASSERT_EQ(a.itemCount, 4);
  EXPECT_EQ(a.items[0].id, static_cast<DWORD>(IDC_A_EDIT));
  EXPECT_EQ(a.items[0].className, "edit");
  EXPECT_EQ(a.items[0].x, 10);
  EXPECT_EQ(a.items[0].cx, 60);
  EXPECT_EQ(a.items[1].className, "button");
  EXPECT_EQ(a.items[1].text, "Check A");
  EXPECT_EQ(a.items[2].className, "static");
  EXPECT_EQ(a.items[3].className, "combobox");

  pages::DialogTemplate b;
  ASSERT_TRUE(pages::LoadDialogTemplate(afx::ThisModule(), MAKEINTRESOURCEA(IDD_PAGE_B), &b));
  EXPECT_TRUE(b.extended);
  EXPECT_TRUE(b.menuIsOrdinal);
  EXPECT_EQ(b.menuOrdinal, 5);
  EXPECT_EQ(lstrcmpiA(b.className.c_str(), "ZbPageClass"), 0) << b.className;
  EXPECT_EQ(b.caption, "Page B");
  EXPECT_TRUE(b.hasFont);
  EXPECT_EQ(b.pointSize, 12);
  EXPECT_EQ(b.weight, 700);
  EXPECT_EQ(b.italic, 1);
  EXPECT_EQ(b.face, "Courier New");
  ASSERT_EQ(b.itemCount, 4);
  EXPECT_EQ(b.items[0].className, "scrollbar");
  // The resource compiler writes class names in capitals; they are matched
  // without regard to case.
  EXPECT_EQ(lstrcmpiA(b.items[1].className.c_str(), TEST_CUSTOM_CLASS), 0) << b.items[1].className;
  EXPECT_EQ(b.items[1].text, "Custom");
  EXPECT_EQ(b.items[3].className, "listbox");

  pages::DialogTemplate none;
  std::string why;
  EXPECT_FALSE(pages::LoadDialogTemplate(afx::ThisModule(), MAKEINTRESOURCEA(IDD_PAGE_MISSING), &none, &why));
  EXPECT_FALSE(why.empty());
}

// --- help maps -------------------------------------------------------------------------

TEST(HelpMap, ReadsPairsUpToTheEndPair) {
  const DWORD data[] = {7, 40, 4636, 41, 57669, 42, 0, 0, 99, 99};
  std::vector<pages::HelpPair> pairs;
  ASSERT_TRUE(pages::ReadHelpMap(data, sizeof data, &pairs));
  ASSERT_EQ(pairs.size(), 3u);
  EXPECT_EQ(pairs[0].id, 7u);
  EXPECT_EQ(pairs[0].context, 40u);
  EXPECT_EQ(pairs[2].id, 57669u);
  DWORD context = 0;
  EXPECT_TRUE(pages::HelpMapDialogContext(data, sizeof data, &context));
  EXPECT_EQ(context, 40u);
}

TEST(HelpMap, ToleratesAMissingEndPairAndRefusesShortData) {
  const DWORD data[] = {5, 12, 13};  // a pair and half of another
  std::vector<pages::HelpPair> pairs;
  ASSERT_TRUE(pages::ReadHelpMap(data, sizeof data, &pairs));
  EXPECT_EQ(pairs.size(), 1u);
  EXPECT_FALSE(pages::ReadHelpMap(data, 7, &pairs));
  DWORD context = 0;
  EXPECT_FALSE(pages::HelpMapDialogContext(data, 7, &context));
  EXPECT_FALSE(pages::ReadHelpMap(nullptr, 16, &pairs));
}

TEST(HelpMap, LoadsTheResourceNamedLikeTheTemplate) {
  std::vector<pages::HelpPair> pairs;
  ASSERT_TRUE(pages::LoadHelpMap(afx::ThisModule(), MAKEINTRESOURCEA(IDD_PAGE_A), &pairs));
  ASSERT_EQ(pairs.size(), 2u);  // the zero padding behind the end pair is not read
  EXPECT_EQ(pairs[0].id, static_cast<DWORD>(IDD_PAGE_A));
  EXPECT_EQ(pairs[0].context, static_cast<DWORD>(HIDD_PAGE_A));
  EXPECT_EQ(pairs[1].id, static_cast<DWORD>(IDC_A_EDIT));
  EXPECT_FALSE(pages::LoadHelpMap(afx::ThisModule(), MAKEINTRESOURCEA(IDD_PAGE_B), &pairs));
}

// --- dialog-init data ------------------------------------------------------------------

class DlgInit : public ::testing::Test {
 protected:
  void SetUp() override {
    parent = CreateWindowExA(0, "Static", "", WS_POPUP, 0, 0, 200, 200, nullptr, nullptr, nullptr, nullptr);
    list = CreateWindowExA(0, "ListBox", "", WS_CHILD, 0, 0, 80, 80, parent, reinterpret_cast<HMENU>(11), nullptr, nullptr);
    combo = CreateWindowExA(0, "ComboBox", "", WS_CHILD | CBS_DROPDOWNLIST, 0, 0, 80, 80, parent,
                            reinterpret_cast<HMENU>(12), nullptr, nullptr);
  }
  void TearDown() override { DestroyWindow(parent); }

  static void Record(Bytes& b, WORD id, WORD message, const char* text) {
    const DWORD n = static_cast<DWORD>(std::strlen(text) + 1);
    b.W(id).W(message).D(n);
    for (DWORD i = 0; i < n; ++i) b.b.push_back(static_cast<BYTE>(text[i]));
  }
  static std::string ListItem(HWND h, int i) {
    char text[64] = "";
    SendMessageA(h, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
    return text;
  }
  static std::string ComboItem(HWND h, int i) {
    char text[64] = "";
    SendMessageA(h, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
    return text;
  }

  HWND parent = nullptr, list = nullptr, combo = nullptr;
};

TEST_F(DlgInit, FillsListAndComboBoxesInBothMessageForms) {
  Bytes b;
  Record(b, 11, LB_ADDSTRING, "alpha");
  Record(b, 12, CB_ADDSTRING, "beta");
  Record(b, 11, WM_USER + 1, "gamma");  // the Windows 3.1 values
  Record(b, 12, WM_USER + 3, "delta");
  b.W(0);
  EXPECT_TRUE(afx::ExecuteDlgInitData(parent, b.b.data(), static_cast<DWORD>(b.b.size())));
  ASSERT_EQ(SendMessageA(list, LB_GETCOUNT, 0, 0), 2);
  EXPECT_EQ(ListItem(list, 0), "alpha");
  EXPECT_EQ(ListItem(list, 1), "gamma");
  ASSERT_EQ(SendMessageA(combo, CB_GETCOUNT, 0, 0), 2);
  EXPECT_EQ(ComboItem(combo, 1), "delta");
}

TEST_F(DlgInit, RefusesDataThatRunsPastItsEnd) {
  Bytes b;
  Record(b, 11, LB_ADDSTRING, "alpha");
  Bytes whole = b;
  whole.W(0);
  // Every cut before the terminating word fails; the record before the cut
  // may have been delivered.
  for (size_t n = 0; n + 1 < whole.b.size(); ++n)
    EXPECT_FALSE(afx::ExecuteDlgInitData(parent, whole.b.data(), static_cast<DWORD>(n))) << n;
  // A length that claims more than there is.
  Bytes bad;
  bad.W(11).W(LB_ADDSTRING).D(1000).Raw({'x', 0});
  bad.W(0);
  EXPECT_FALSE(afx::ExecuteDlgInitData(parent, bad.b.data(), static_cast<DWORD>(bad.b.size())));
}

TEST_F(DlgInit, RefusesOtherMessagesAndMissingControls) {
  Bytes other;
  Record(other, 11, WM_SETTEXT, "x");
  other.W(0);
  EXPECT_FALSE(afx::ExecuteDlgInitData(parent, other.b.data(), static_cast<DWORD>(other.b.size())));
  Bytes missing;
  Record(missing, 99, LB_ADDSTRING, "x");
  Record(missing, 11, LB_ADDSTRING, "kept");
  missing.W(0);
  EXPECT_FALSE(afx::ExecuteDlgInitData(parent, missing.b.data(), static_cast<DWORD>(missing.b.size())));
  EXPECT_EQ(SendMessageA(list, LB_GETCOUNT, 0, 0), 1);
  // No resource at all is nothing to do.
  EXPECT_TRUE(afx::ExecuteDlgInit(parent, afx::ThisModule(), MAKEINTRESOURCEA(IDD_PAGE_B)));
}

}  // namespace
