#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/layout_page.h"
#include "engine/layout_res.h"
#include "page_host_fixture.h"
#include "ui_fixture.h"

namespace {

using enginepages::Host;
using enginepages::Notice;

// The device, instance and dialog the page reads: a legal-size bed, FINAL in
// grey at 150 dpi, the frame kept in the bed view and turned for the output
// view as the dialog does.
class FakeServices : public ILayoutServices {
 public:
  WORD pixelType = 1, rotation = 0, mirror = 0, xres = 150;
  RECT frame = {1200, 1200, 7200, 9600};  // bed view
  DWORD bedSize = MAKELONG(16800, 10200);  // width high, length low
  RECT previewImage = {0, 0, 200, 330};
  POINT shown = {200, 330};
  bool device = true;
  WORD paper = 0;
  std::vector<WORD> xList, pixelTypes, pageSizes;
  std::vector<DWORD> stdRes = {MAKELONG(75, 75), MAKELONG(150, 150), MAKELONG(150, 300), MAKELONG(600, 600)};
  std::vector<DWORD> customRes = {MAKELONG(300, 300), MAKELONG(600, 600)};
  DWORD bw = 1u << 1, gray = 1u << 8, color = (1u << 24) | (1u << 8);
  std::vector<std::string> bwHalftones = {"Diffusion", "Bayer"}, colorHalftones = {"Fine"};
  std::map<UINT, std::string> profile;

  bool Quarter() const { return rotation == 1 || rotation == 3; }
  static RECT Turn(const RECT& r) { return RECT{r.top, r.left, r.bottom, r.right}; }

  WORD FinalPixelType() override { return pixelType; }
  WORD FinalRotation() override { return rotation; }
  WORD FinalMirror() override { return mirror; }
  WORD FinalXResolution() override { return xres; }
  RECT FinalFrame(bool rotatedView) override { return rotatedView && Quarter() ? Turn(frame) : frame; }
  void SetFinalFrame(const RECT& f, bool rotatedView) override { frame = rotatedView && Quarter() ? Turn(f) : f; }
  RECT OutputBed() override {
    const RECT bed = {0, 0, HIWORD(bedSize), LOWORD(bedSize)};
    return Quarter() ? Turn(bed) : bed;
  }
  DWORD BedSize() override { return bedSize; }
  RECT PreviewImageRect() override { return previewImage; }
  POINT ShownImageEdges() override { return shown; }
  bool HasDevice() override { return device; }
  WORD PaperSizeCode() override { return paper; }
  void SetPaperSizeCode(WORD code) override { paper = code; }
  bool IsPaperSizeAllowed(WORD) override { return true; }
  std::vector<WORD> NegotiatedXResolutions() override { return xList; }
  std::vector<WORD> NegotiatedPixelTypes() override { return pixelTypes; }
  std::vector<WORD> NegotiatedPageSizes() override { return pageSizes; }
  DWORD StdResList(const DWORD** list) override {
    *list = stdRes.empty() ? nullptr : stdRes.data();
    return static_cast<DWORD>(stdRes.size());
  }
  DWORD CustomResList(const DWORD** list) override {
    *list = customRes.empty() ? nullptr : customRes.data();
    return static_cast<DWORD>(customRes.size());
  }
  DWORD BWDepth() override { return bw; }
  DWORD GrayDepth() override { return gray; }
  DWORD ColorDepth() override { return color; }
  std::vector<std::string> BWHalftones() override { return bwHalftones; }
  std::vector<std::string> Color256Halftones() override { return colorHalftones; }
  std::string ReadProfile(UINT id) override { return profile.count(id) ? profile[id] : ""; }
  LONG ReadProfileLong(UINT id, LONG fallback) override {
    return profile.count(id) ? std::atol(profile[id].c_str()) : fallback;
  }
  void WriteProfile(UINT id, const std::string& value) override { profile[id] = value; }
};

// The page host, applying the frame and the rotation to the stand-ins as
// the main dialog does.
class LayoutHost : public Host {
 public:
  explicit LayoutHost(FakeServices* s) : services(s) {
    onNotice = [this](const Notice& n) {
      if (n.code == 4130 && n.lParam) services->SetFinalFrame(n.rect, true);
      if (n.code == 4116) services->rotation = n.wParam == 1 ? 1 : n.wParam == 2 ? 2 : n.wParam == 4 ? 3 : 0;
    };
  }
  FakeServices* services;
};

class LayoutPage : public ::testing::Test {
 protected:
  void SetUp() override { uitest::RegisterOwnClasses(); }
  void TearDown() override {
    host.reset();  // deletes the page with the dialog's pages
  }
  // Builds the page (constructor notices recorded) and shows it.
  void Open() {
    host.reset(new LayoutHost(&services));
    page = new CLayoutPage(host.get(), &services);
    ASSERT_TRUE(host->Show(page, "Layout"));
    ASSERT_TRUE(page->IsActive());
  }
  HWND Item(int id) const { return host->Item(id); }
  std::string Text(int id) const { return host->Text(id); }
  void Command(int id, int code) { host->Command(id, code); }
  void Choose(int id, const char* row) { ASSERT_TRUE(host->Choose(id, row)) << row; }
  void Type(int id, const char* text) { host->Type(id, text); }
  std::vector<std::string> Rows(int id) const { return host->Rows(id); }

  FakeServices services;
  std::unique_ptr<LayoutHost> host;
  CLayoutPage* page = nullptr;
};

TEST_F(LayoutPage, ConstructionAnnouncesTheOutputSettingsAndTheFirstDisplayFillsTheControls) {
  services.mirror = 1;
  services.rotation = 3;
  Open();
  // Before the page is shown: resolution (the row of 150 dpi), depth, mirror,
  // rotation, and "Custom" as the crop size.
  ASSERT_GE(host->notices.size(), 5u);
  EXPECT_EQ(4104, host->notices[0].code);
  EXPECT_EQ(static_cast<DWORD>(MAKELONG(150, 150)), host->notices[0].lParam);
  EXPECT_EQ(4105, host->notices[1].code);
  EXPECT_EQ("256 Grays", host->notices[1].text);
  EXPECT_EQ(4117, host->notices[2].code);
  EXPECT_EQ(1, host->notices[2].wParam);
  EXPECT_EQ(4116, host->notices[3].code);
  EXPECT_EQ(4, host->notices[3].wParam);
  EXPECT_EQ(4103, host->notices[4].code);
  EXPECT_EQ(0, host->notices[4].wParam);
  // Rows of the resolution list: the standard entries last first, X before
  // Y (X is the high word), then "Custom".
  EXPECT_EQ((std::vector<std::string>{"600x600", "300x150", "150x150", "75x75", "Custom"}), Rows(IDC_LAYOUT_RESOLUTION));
  EXPECT_EQ("150x150", Text(IDC_LAYOUT_RESOLUTION));
  EXPECT_EQ((std::vector<std::string>{"16 Million", "256 Colors", "256 Grays", "B/W"}), Rows(IDC_LAYOUT_DEPTH));
  EXPECT_EQ("256 Grays", Text(IDC_LAYOUT_DEPTH));
  EXPECT_EQ((std::vector<std::string>{"None"}), Rows(IDC_LAYOUT_HALFTONE));
  EXPECT_EQ("270 Deg", Text(IDC_LAYOUT_ROTATION));
  EXPECT_EQ(BST_CHECKED, SendMessageA(Item(IDC_LAYOUT_MIRROR), BM_GETCHECK, 0, 0));
  EXPECT_EQ("Inches", Text(IDC_LAYOUT_UNITS));
  ASSERT_FALSE(host->Of(4102).empty());
  EXPECT_EQ(1, host->Of(4102).back().wParam);
  // Without the custom row in force its edit and spin are off.
  EXPECT_FALSE(IsWindowEnabled(Item(IDC_LAYOUT_CUSTOM_RES)));
  EXPECT_FALSE(IsWindowEnabled(Item(IDC_LAYOUT_CUSTOM_RES_SPIN)));
  EXPECT_TRUE(uitest::Shot(host->m_hWnd, "layout_page.bmp"));
}

TEST_F(LayoutPage, TheFrameEditsShowTheFrameInEveryUnit) {
  // The frame (1200, 1200, 7200, 9600): 1 inch from the corner, 5 by 7 inches.
  Open();
  struct Row {
    const char* unit;
    const char* left;
    const char* width;
    const char* height;
  };
  const Row table[] = {
      {"Pixels", "150", "750", "1050"},        {"Inches", "1.000", "5.000", "7.000"},
      {"Centimeters", "2.540", "12.700", "17.780"}, {"Millimeters", "25.400", "127.000", "177.800"},
      {"Points", "72.000", "360.000", "504.000"}, {"Picas", "6.000", "30.000", "42.000"},
  };
  for (size_t i = 0; i < sizeof table / sizeof table[0]; ++i) {
    const Row& r = table[i];
    Choose(IDC_LAYOUT_UNITS, r.unit);
    EXPECT_EQ(r.left, Text(IDC_LAYOUT_LEFT)) << r.unit;
    EXPECT_EQ(r.left, Text(IDC_LAYOUT_TOP)) << r.unit;
    EXPECT_EQ(r.width, Text(IDC_LAYOUT_WIDTH)) << r.unit;
    EXPECT_EQ(r.height, Text(IDC_LAYOUT_HEIGHT)) << r.unit;
    EXPECT_EQ(i, host->Of(4102).back().wParam);
  }
  // Pixels follow the resolution row, by its X (high) word.
  Choose(IDC_LAYOUT_UNITS, "Pixels");
  Choose(IDC_LAYOUT_RESOLUTION, "300x150");
  EXPECT_EQ(static_cast<DWORD>(MAKELONG(150, 300)), host->Of(4104).back().lParam);
  EXPECT_EQ("300", Text(IDC_LAYOUT_LEFT));
  EXPECT_EQ("1500", Text(IDC_LAYOUT_WIDTH));
}

TEST_F(LayoutPage, TypedAndSpunFramesAreTakenOrRefused) {
  Open();
  Choose(IDC_LAYOUT_UNITS, "Centimeters");
  host->notices.clear();
  Type(IDC_LAYOUT_LEFT, "2.54");  // unchanged: nothing sent
  EXPECT_TRUE(host->Of(4130).empty());
  Type(IDC_LAYOUT_LEFT, "5.08");
  ASSERT_EQ(1u, host->Of(4130).size());
  EXPECT_EQ(2400, host->Of(4130)[0].rect.left);
  EXPECT_EQ(7200, host->Of(4130)[0].rect.right);
  EXPECT_EQ(1u, host->Of(4128).size());
  EXPECT_EQ("5.080", Text(IDC_LAYOUT_LEFT));
  EXPECT_EQ(2400, services.frame.left);
  // The width in inches is the right edge less the left.
  Choose(IDC_LAYOUT_UNITS, "Inches");
  Type(IDC_LAYOUT_WIDTH, "2");
  EXPECT_EQ(4800, page->Frame().right);
  // Refused: 40 preview pixels or less (2040 wide, 2036 high here), outside
  // the bed, no number: the old values come back and nothing is sent.
  host->notices.clear();
  const RECT before = page->Frame();
  for (auto edit : {std::make_pair(IDC_LAYOUT_WIDTH, "1.7"), std::make_pair(IDC_LAYOUT_HEIGHT, "1.6"),
                    std::make_pair(IDC_LAYOUT_LEFT, "8"), std::make_pair(IDC_LAYOUT_HEIGHT, "13.5"),
                    std::make_pair(IDC_LAYOUT_TOP, "many")}) {
    Type(edit.first, edit.second);
    EXPECT_TRUE(EqualRect(&before, &page->Frame())) << edit.second;
  }
  EXPECT_TRUE(host->Of(4130).empty());
  EXPECT_EQ("2.000", Text(IDC_LAYOUT_WIDTH));
  EXPECT_EQ("1.000", Text(IDC_LAYOUT_TOP));
  // The spins count in 1/24 inch: the left spin one step up moves the edge by 50.
  HWND left = Item(IDC_LAYOUT_LEFT_SPIN);
  EXPECT_EQ(2400 / 50, SendMessageA(left, SPM_GETPOS, 0, 0));
  SendMessageA(left, SPM_SETPOS, 2400 / 50 + 1, 0);
  Command(IDC_LAYOUT_LEFT_SPIN, SPN_STEP);
  EXPECT_EQ(2450, page->Frame().left);
  // A bottom spun past the bed is refused and the spin set back.
  HWND bottom = Item(IDC_LAYOUT_HEIGHT_SPIN);
  SendMessageA(bottom, SPM_SETRANGE, 0, MAKELONG(0, 400));
  SendMessageA(bottom, SPM_SETPOS, 340, 0);  // 17000 > 16800
  Command(IDC_LAYOUT_HEIGHT_SPIN, SPN_STEP);
  EXPECT_EQ(9600, page->Frame().bottom);
  EXPECT_EQ(9600 / 50, SendMessageA(bottom, SPM_GETPOS, 0, 0));
}

TEST_F(LayoutPage, PageSizesThatFitAndTheFrameTheyMake) {
  Open();
  EXPECT_EQ((std::vector<std::string>{"Custom", "A4", "A5", "B5", "Letter", "Legal"}), Rows(IDC_LAYOUT_CROP_SIZE));
  host->notices.clear();
  Choose(IDC_LAYOUT_CROP_SIZE, "Letter");
  EXPECT_EQ(3, services.paper);
  ASSERT_EQ(1u, host->Of(4103).size());
  EXPECT_EQ(1, host->Of(4103)[0].wParam);
  const RECT want = {0, 1200, 10199, 14399};  // 10199 + 1200 does not fit across
  EXPECT_TRUE(EqualRect(&want, &host->Of(4103)[0].rect));
  EXPECT_TRUE(EqualRect(&want, &page->Frame()));
  EXPECT_EQ(1u, host->Of(4128).size());
  EXPECT_TRUE(page->PaperChosen());
  for (int id = IDC_LAYOUT_LEFT; id <= IDC_LAYOUT_HEIGHT_SPIN; ++id) EXPECT_FALSE(IsWindowEnabled(Item(id))) << id;
  // Back to "Custom": frame editing again.
  Choose(IDC_LAYOUT_CROP_SIZE, "Custom");
  EXPECT_EQ(0, services.paper);
  EXPECT_EQ(0, host->Of(4103).back().wParam);
  for (int id = IDC_LAYOUT_LEFT; id <= IDC_LAYOUT_HEIGHT_SPIN; ++id) EXPECT_TRUE(IsWindowEnabled(Item(id))) << id;
  // The sheet feeder on: only "Custom", and the list off.
  host->SendNotify(4132, 1, 0);
  EXPECT_FALSE(IsWindowEnabled(Item(IDC_LAYOUT_CROP_SIZE)));
  EXPECT_EQ("Custom", Text(IDC_LAYOUT_CROP_SIZE));
}

TEST_F(LayoutPage, AStoredSizeTheBedCannotHoldBecomesCustom) {
  services.paper = 0;
  services.bedSize = MAKELONG(11700, 8500);  // a small bed: A4 does not fit
  Open();
  EXPECT_EQ((std::vector<std::string>{"Custom", "A5"}), Rows(IDC_LAYOUT_CROP_SIZE));
  services.paper = 1;  // "A4" from an earlier session
  CLayoutPage other(host.get(), &services);
  EXPECT_EQ("Custom", other.CropSizeName());
  EXPECT_EQ(0, services.paper);
}

TEST_F(LayoutPage, ARotationTurnsTheFrameAndTheBed) {
  Open();
  host->notices.clear();
  Choose(IDC_LAYOUT_ROTATION, "90 Deg");
  ASSERT_EQ(1u, host->Of(4116).size());
  EXPECT_EQ(1, host->Of(4116)[0].wParam);
  // The page shows the frame in the turned view at once: width and height
  // exchanged; the same when another sender turns it.
  EXPECT_EQ("7.000", Text(IDC_LAYOUT_WIDTH));
  EXPECT_EQ("5.000", Text(IDC_LAYOUT_HEIGHT));
  Choose(IDC_LAYOUT_ROTATION, "None");
  EXPECT_EQ("5.000", Text(IDC_LAYOUT_WIDTH));
  services.rotation = 1;  // the dialog turned FINAL, then tells the pages
  host->SendNotify(4116, 1, 0);
  EXPECT_EQ("90 Deg", Text(IDC_LAYOUT_ROTATION));
  EXPECT_EQ("7.000", Text(IDC_LAYOUT_WIDTH));
  EXPECT_EQ("5.000", Text(IDC_LAYOUT_HEIGHT));
  // A frame as wide as the turned bed is long now fits.
  host->notices.clear();
  Type(IDC_LAYOUT_WIDTH, "13");
  ASSERT_EQ(1u, host->Of(4130).size());
  EXPECT_EQ(1200 + 13 * 1200, host->Of(4130)[0].rect.right);
}

TEST_F(LayoutPage, CustomResolutionsByRowSpinAndTypedText) {
  Open();
  host->notices.clear();
  Choose(IDC_LAYOUT_RESOLUTION, "Custom");
  EXPECT_TRUE(page->UseCustomRes());
  EXPECT_TRUE(IsWindowEnabled(Item(IDC_LAYOUT_CUSTOM_RES)));
  EXPECT_TRUE(IsWindowEnabled(Item(IDC_LAYOUT_CUSTOM_RES_SPIN)));
  EXPECT_EQ("300x300", Text(IDC_LAYOUT_CUSTOM_RES));  // the first entry not below 150
  Type(IDC_LAYOUT_CUSTOM_RES, "400X400");
  EXPECT_EQ("600x600", Text(IDC_LAYOUT_CUSTOM_RES));
  EXPECT_EQ(static_cast<DWORD>(MAKELONG(600, 600)), host->Of(4104).back().lParam);
  Type(IDC_LAYOUT_CUSTOM_RES, "100");
  EXPECT_EQ("300x300", Text(IDC_LAYOUT_CUSTOM_RES));
  Type(IDC_LAYOUT_CUSTOM_RES, "900");  // past the list: the last entry
  EXPECT_EQ("600x600", Text(IDC_LAYOUT_CUSTOM_RES));
  // The spin walks the list.
  HWND spin = Item(IDC_LAYOUT_CUSTOM_RES_SPIN);
  SendMessageA(spin, SPM_SETPOS, 0, 0);
  Command(IDC_LAYOUT_CUSTOM_RES_SPIN, SPN_STEP);
  EXPECT_EQ(static_cast<DWORD>(MAKELONG(300, 300)), host->Of(4104).back().lParam);
  // A standard row again turns the custom controls off.
  Choose(IDC_LAYOUT_RESOLUTION, "600x600");
  EXPECT_FALSE(page->UseCustomRes());
  EXPECT_FALSE(IsWindowEnabled(Item(IDC_LAYOUT_CUSTOM_RES)));
  EXPECT_EQ(static_cast<DWORD>(MAKELONG(600, 600)), host->Of(4104).back().lParam);
}

TEST_F(LayoutPage, WithoutCustomResolutionsOrAnyListNothingReadsOutside) {
  services.customRes.clear();
  services.stdRes.clear();
  services.xres = 1200;
  Open();
  EXPECT_EQ("None", Text(IDC_LAYOUT_CUSTOM_RES));
  EXPECT_FALSE(IsWindowEnabled(Item(IDC_LAYOUT_CUSTOM_RES)));
  EXPECT_TRUE(host->Of(4104).empty());
  EXPECT_TRUE(Rows(IDC_LAYOUT_RESOLUTION).empty());
  host->SendNotify(4104, 0, MAKELONG(300, 300));
  Type(IDC_LAYOUT_CUSTOM_RES, "400");
  // The application's X resolutions make both lists.
  FakeServices app;
  app.xList = {300, 600};
  LayoutHost other(&app);
  CLayoutPage restricted(&other, &app);
  EXPECT_EQ(static_cast<DWORD>(MAKELONG(300, 300)), other.Of(4104).front().lParam);  // first not below 150
}

TEST_F(LayoutPage, HalftonesByDepthWithTheirProfileKeys) {
  services.profile[IDS_KEY_BWHT] = "Bayer";
  services.color = 1u << 24;  // no palette of its own: the engine's ordered dither is offered
  Open();
  host->notices.clear();
  Choose(IDC_LAYOUT_DEPTH, "B/W");
  ASSERT_EQ(1u, host->Of(4105).size());
  EXPECT_EQ("B/W", host->Of(4105)[0].text);
  EXPECT_EQ((std::vector<std::string>{"None", "Diffusion", "Bayer"}), Rows(IDC_LAYOUT_HALFTONE));
  EXPECT_EQ("Bayer", Text(IDC_LAYOUT_HALFTONE));
  Choose(IDC_LAYOUT_HALFTONE, "Diffusion");
  EXPECT_EQ("Diffusion", services.profile[IDS_KEY_BWHT]);
  ASSERT_EQ(1u, host->Of(4112).size());
  EXPECT_EQ(1, host->Of(4112)[0].wParam);
  Choose(IDC_LAYOUT_DEPTH, "256 Colors");
  EXPECT_EQ((std::vector<std::string>{"None", "Ordered", "Fine"}), Rows(IDC_LAYOUT_HALFTONE));
  Choose(IDC_LAYOUT_HALFTONE, "Ordered");
  EXPECT_EQ("Ordered", services.profile[IDS_KEY_COLOR256HT]);
  EXPECT_EQ(1u, host->Of(4112).size());  // no notification for the colour halftone
  // The page's settings go to the profile when it goes.
  Choose(IDC_LAYOUT_UNITS, "Millimeters");
  host.reset();
  EXPECT_EQ("Millimeters", services.profile[IDS_KEY_UNITS]);
  EXPECT_EQ("Ordered", services.profile[IDS_KEY_COLOR256HT]);
}

TEST_F(LayoutPage, AFrameFromAnUnreadablePointerIsIgnored) {
  Open();
  const RECT before = page->Frame();
  host->SendNotify(4130, 0, 0);
  host->SendNotify(4130, 0, 0x10);  // a device page's stale pointer
  EXPECT_TRUE(EqualRect(&before, &page->Frame()));
  const short moved[4] = {600, 600, 6000, 6000};
  host->SendNotify(4130, 0, static_cast<DWORD>(reinterpret_cast<uintptr_t>(moved)));
  EXPECT_EQ(600, page->Frame().left);
  EXPECT_EQ("0.500", Text(IDC_LAYOUT_LEFT));
}

TEST_F(LayoutPage, ScanStartAndEndTurnTheControlsOffAndOn) {
  Open();
  Choose(IDC_LAYOUT_CROP_SIZE, "Letter");
  host->SendNotify(4134, 0, 0);
  for (int id : {IDC_LAYOUT_RESOLUTION, IDC_LAYOUT_DEPTH, IDC_LAYOUT_MIRROR, IDC_LAYOUT_HALFTONE, IDC_LAYOUT_CROP_SIZE,
                 IDC_LAYOUT_ROTATION, IDC_LAYOUT_LEFT})
    EXPECT_FALSE(IsWindowEnabled(Item(id))) << id;
  host->SendNotify(4135, 0, 0);
  // The frame controls come back even with a page size chosen.
  for (int id : {IDC_LAYOUT_RESOLUTION, IDC_LAYOUT_DEPTH, IDC_LAYOUT_MIRROR, IDC_LAYOUT_HALFTONE, IDC_LAYOUT_CROP_SIZE,
                 IDC_LAYOUT_ROTATION, IDC_LAYOUT_LEFT, IDC_LAYOUT_HEIGHT_SPIN})
    EXPECT_TRUE(IsWindowEnabled(Item(id))) << id;
  EXPECT_FALSE(IsWindowEnabled(Item(IDC_LAYOUT_CUSTOM_RES)));
}

}  // namespace
