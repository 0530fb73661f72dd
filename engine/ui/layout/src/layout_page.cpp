/*
 * Runs a tab page that edits a scan frame, crop size, resolution, depth, halftone, rotation and
 * mirroring. The constructor loads the settings from the services and announces them, OnInitPage
 * fills the controls, and the destructor saves the choices to the profile. User input goes through
 * UpdateData into members, is checked, and leaves through NotifyParent; notices from elsewhere
 * enter through ProcessNotification and update the members and controls. The frame lives in
 * m_frame in 1/1200 inch, and the four edit texts and spin positions are derived from it by
 * ShowFrame. Control handles may be null, so the members must stay correct without them.
 */
#include "engine/layout_page.h"

#include "afx/ddx.h"
#include "engine/layout_math.h"
#include "engine/layout_res.h"
#include "pages/notify_codes.h"

namespace {

using namespace layout;
// The notifications the page sends and answers.
using namespace pagenotify;

// The edits run left, top, height, width, but the spins run left, top, width, height. Index 2 is
// therefore the height edit and the width spin, and one index must not be used for both. Index 4
// is the custom resolution in both arrays.
const int kEditIds[5] = {IDC_LAYOUT_LEFT, IDC_LAYOUT_TOP, IDC_LAYOUT_HEIGHT, IDC_LAYOUT_WIDTH, IDC_LAYOUT_CUSTOM_RES};
const int kSpinIds[5] = {IDC_LAYOUT_LEFT_SPIN, IDC_LAYOUT_TOP_SPIN, IDC_LAYOUT_WIDTH_SPIN, IDC_LAYOUT_HEIGHT_SPIN,
                         IDC_LAYOUT_CUSTOM_RES_SPIN};
const char* const kRotationRows[4] = {"None", "90 Deg", "180 Deg", "270 Deg"};
const LONG kSpinStep = 50;  // 1/24 inch

DWORD Entry(WORD x) { return MAKELONG(x, x); }

}  // namespace

// The range handlers take no argument; they learn which control called them from CurrentCommandId,
// which OnCmdMsg sets.
BEGIN_MESSAGE_MAP(CLayoutPage, CTABPage)
  ON_CBN_SELCHANGE(IDC_LAYOUT_UNITS, CLayoutPage::OnUnitsChange)
  ON_CBN_SELCHANGE(IDC_LAYOUT_RESOLUTION, CLayoutPage::OnResolutionChange)
  ON_CBN_SELCHANGE(IDC_LAYOUT_DEPTH, CLayoutPage::OnDepthChange)
  ON_CBN_SELCHANGE(IDC_LAYOUT_HALFTONE, CLayoutPage::OnHalftoneChange)
  ON_CONTROL_RANGE(SPN_STEP, IDC_LAYOUT_LEFT_SPIN, IDC_LAYOUT_HEIGHT_SPIN, CLayoutPage::OnFrameSpin)
  ON_CONTROL(SPN_STEP, IDC_LAYOUT_CUSTOM_RES_SPIN, CLayoutPage::OnCustomResSpin)
  ON_CBN_SELCHANGE(IDC_LAYOUT_CROP_SIZE, CLayoutPage::OnCropSizeChange)
  ON_CONTROL_RANGE(EN_KILLFOCUS, IDC_LAYOUT_LEFT, IDC_LAYOUT_WIDTH, CLayoutPage::OnFrameEdit)
  ON_EN_KILLFOCUS(IDC_LAYOUT_CUSTOM_RES, CLayoutPage::OnCustomResEdit)
  ON_BN_CLICKED(IDC_LAYOUT_MIRROR, CLayoutPage::OnMirrorChange)
  ON_CBN_SELCHANGE(IDC_LAYOUT_ROTATION, CLayoutPage::OnRotationChange)
END_MESSAGE_MAP()

// ---------------------------------------------------------------- life cycle

CLayoutPage::CLayoutPage(CTabPageDialog* host, ILayoutServices* services)
    : CTABPage(IDD_LAYOUT, host), m_pServices(services) {
  ILayoutServices& s = *m_pServices;
  m_strDepth = DepthNameOfPixelType(s.FinalPixelType());
  m_nTransform = TransformOfRotation(s.FinalRotation());
  m_bMirror = s.FinalMirror() != 0 ? 1 : 0;
  m_strUnits = s.ReadProfile(IDS_KEY_UNITS);
  m_strCropSize = PaperNameOfCode(s.PaperSizeCode());
  m_bUseCustomRes = s.ReadProfileLong(IDS_KEY_USECUSTOMRES, 0) != 0 ? 1 : 0;
  m_frame = s.FinalFrame(true);

  // The application's X resolutions serve as both lists; otherwise the
  // device's lists are used in place.
  const std::vector<WORD> negotiated = s.NegotiatedXResolutions();
  if (!negotiated.empty()) {
    // The list must be complete before data() is taken, and must not grow later, since both list
    // pointers lead into this vector.
    for (WORD r : negotiated) m_ownLists.push_back(Entry(r));
    m_pStdList = m_pCustomList = m_ownLists.data();
    m_nStdCount = m_nCustomCount = static_cast<DWORD>(m_ownLists.size());
  } else {
    m_nStdCount = s.StdResList(&m_pStdList);
    m_nCustomCount = s.CustomResList(&m_pCustomList);
    // A missing list gets count 0, so the rest of the page can test the count alone.
    if (!m_pStdList) m_nStdCount = 0;
    if (!m_pCustomList) m_nCustomCount = 0;
  }
  const WORD x = s.FinalXResolution();
  // A resolution above the whole list ends up on row 0, the last entry; an empty list gives row
  // -1.
  m_nResRow = RowOfIndex(m_nStdCount, FirstNotBelow(m_pStdList, m_nStdCount, Entry(x)));
  if (m_nStdCount) NotifyParent(kResolution, 0, StdEntry(m_nResRow));

  if (m_strDepth.empty()) m_strDepth = kDepth256Grays;
  NotifyParent(kDepth, 0, PointerParam(m_strDepth.c_str()));
  NotifyParent(kMirror, static_cast<WORD>(m_bMirror), 0);
  NotifyParent(kRotation, m_nTransform, 0);

  m_bFrameEditing = s.ReadProfileLong(IDS_KEY_PREVIEWWINDOW, 0) != 0 ? 0 : 1;
  // The order matters: building the list may replace m_strCropSize, and ApplyCropSize acts on the
  // name that results.
  BuildCropSizeList();
  ApplyCropSize();
}

// Stores the halftone under the key of the current depth, so m_strDepth and m_strHalftone must
// still belong together here. The window handles came from the host dialog, so the wrappers let go
// of them before they are destroyed.
CLayoutPage::~CLayoutPage() {
  ILayoutServices& s = *m_pServices;
  s.WriteProfile(IDS_KEY_UNITS, m_strUnits);
  s.WriteProfile(IDS_KEY_USECUSTOMRES, m_bUseCustomRes ? "1" : "0");
  RememberHalftone(s, m_strDepth, IDS_KEY_COLOR256HT, IDS_KEY_BWHT, m_strHalftone);
  for (CWnd& e : m_edits) e.Detach();
  for (CSpinWnd& sp : m_spins) sp.Detach();
}

BOOL CLayoutPage::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) {
  // A handler can set off another command before it returns. Saving the outer id lets the outer
  // handler still read its own id afterwards.
  const UINT outer = m_nCommandId;
  m_nCommandId = id;
  const BOOL handled = CTABPage::OnCmdMsg(id, code, extra, handlerInfo);
  m_nCommandId = outer;
  return handled;
}

UINT CLayoutPage::CurrentCommandId() const { return m_nCommandId; }

void CLayoutPage::OnInitPage() {
  ILayoutServices& s = *m_pServices;
  for (int i = 0; i < 5; ++i) {
    // Old handles are released first, so that the page can be set up again on new controls.
    m_edits[i].Detach();
    m_spins[i].Detach();
    if (HWND e = Item(kEditIds[i])) m_edits[i].Attach(e);
    if (HWND sp = Item(kSpinIds[i])) m_spins[i].Attach(sp);
  }
  const DWORD bed = s.BedSize();
  SetFrameSpinRanges(HIWORD(bed), LOWORD(bed));
  CSpinWnd& custom = m_spins[4];
  if (m_nCustomCount) {
    if (custom.m_hWnd) custom.SetRange(0, static_cast<short>(m_nCustomCount - 1));
    if (m_bFirstDisplay && custom.m_hWnd) {
      custom.SetPos(static_cast<short>(FirstNotBelow(m_pCustomList, m_nCustomCount, Entry(s.FinalXResolution()))));
      CustomResStep();
    }
  } else {
    if (custom.m_hWnd) custom.SetRange(0, 0);
    m_bUseCustomRes = 0;
    m_strCustomRes = kNone;
  }
  FillCombo(Item(IDC_LAYOUT_ROTATION), std::vector<std::string>(kRotationRows, kRotationRows + 4));
  // Must be set before SelectRotationRow, which does nothing without it.
  m_bControls = 1;
  SelectRotationRow();
  BuildCropSizeList();
  UpdateData(FALSE);
  BuildResolutionList();
  BuildHalftoneList();
  BuildDepthList();
  BuildUnitsList();
  // The first exchange ran while most combos were still unfilled. This one selects the rows by
  // index or name now that they exist, and the depth combo depends on it when the application
  // negotiated pixel types.
  UpdateData(FALSE);
  HWND units = Item(IDC_LAYOUT_UNITS);
  LRESULT row = units ? SendMessageA(units, CB_GETCURSEL, 0, 0) : 0;
  // No row is selected if the stored unit name matches none of them; the first unit is then taken.
  if (row == CB_ERR) {
    SendMessageA(units, CB_SETCURSEL, 0, 0);
    row = 0;
  }
  m_nUnits = static_cast<int>(row);
  if (units) m_strUnits = kUnitNames[m_nUnits < kUnitsCount ? m_nUnits : 0];
  NotifyParent(kUnits, static_cast<WORD>(m_nUnits), 0);
  ShowFrame(m_frame);
  // Until here the unit and resolution handlers ignore changes. The two calls below come last
  // because they read controls that must already be filled.
  m_bFirstDisplay = 0;
  ApplyCustomRes();
  ApplyCropSize();
  // ApplyCropSize sets these controls only while the page is active, so the locked state is also
  // set here.
  if (!m_bFrameEditing && !m_bPaperChosen) EnableFrameControls(false);
}

void CLayoutPage::OnDestroyPage() {
  m_bControls = 0;
  for (CWnd& e : m_edits) e.Detach();
  for (CSpinWnd& sp : m_spins) sp.Detach();
}

// UpdateData(TRUE) reads all of these at once, whichever control changed. The four frame texts may
// then hold input not yet accepted, so code that needs the frame must use m_frame. The resolution
// travels as a row number, the other combos as text.
void CLayoutPage::DoDataExchange(CDataExchange* pDX) {
  CTABPage::DoDataExchange(pDX);
  DDX_Check(pDX, IDC_LAYOUT_MIRROR, m_bMirror);
  DDX_CBIndex(pDX, IDC_LAYOUT_RESOLUTION, m_nResRow);
  DDX_Text(pDX, IDC_LAYOUT_LEFT, m_strLeft);
  DDX_Text(pDX, IDC_LAYOUT_TOP, m_strTop);
  DDX_Text(pDX, IDC_LAYOUT_CUSTOM_RES, m_strCustomRes);
  DDX_Text(pDX, IDC_LAYOUT_HEIGHT, m_strHeight);
  DDX_Text(pDX, IDC_LAYOUT_WIDTH, m_strWidth);
  DDX_CBString(pDX, IDC_LAYOUT_DEPTH, m_strDepth);
  DDX_CBString(pDX, IDC_LAYOUT_HALFTONE, m_strHalftone);
  DDX_CBString(pDX, IDC_LAYOUT_UNITS, m_strUnits);
  DDX_CBString(pDX, IDC_LAYOUT_CROP_SIZE, m_strCropSize);
}

// ---------------------------------------------------------------- helpers

HWND CLayoutPage::Item(int id) const {
  // Gives null before the controls exist, which lets the same methods run from the constructor;
  // callers test the result.
  if (!m_bControls && !HasControls()) return nullptr;
  HWND host = m_pHost ? m_pHost->m_hWnd : nullptr;
  return host ? ::GetDlgItem(host, id) : nullptr;
}

bool CLayoutPage::IsActive() const { return m_bControls && m_pHost && m_pHost->GetCurrentPage() == this; }

void CLayoutPage::EnableItem(int id, bool enable) {
  if (HWND h = Item(id)) ::EnableWindow(h, enable ? TRUE : FALSE);
}

void CLayoutPage::EnableFrameControls(bool enable) {
  // Relies on consecutive ids: everything from the left edit to the height spin must belong to the
  // frame. Ids without a control are skipped.
  for (int id = IDC_LAYOUT_LEFT; id <= IDC_LAYOUT_HEIGHT_SPIN; ++id) EnableItem(id, enable);
}

void CLayoutPage::SetFrameSpinRanges(LONG width, LONG length) {
  // Spin positions count steps of 50, so a width of 10200 gives the range 0 to 204. The width and
  // height spins hold the right and bottom edges, not lengths, and so share the ranges of left and
  // top.
  const short w = static_cast<short>(width / kSpinStep), l = static_cast<short>(length / kSpinStep);
  if (m_spins[0].m_hWnd) m_spins[0].SetRange(0, w);  // left
  if (m_spins[2].m_hWnd) m_spins[2].SetRange(0, w);  // width (its right edge)
  if (m_spins[1].m_hWnd) m_spins[1].SetRange(0, l);  // top
  if (m_spins[3].m_hWnd) m_spins[3].SetRange(0, l);  // height (its bottom edge)
}

DWORD CLayoutPage::StdEntry(int row) const { return EntryOfRow(m_pStdList, m_nStdCount, row); }

WORD CLayoutPage::UnitResolution() const {
  // The X resolution that turns lengths into pixels. The custom spin decides while custom
  // resolution is on, then the selected standard row, and without any list the services' final
  // value.
  if (m_bUseCustomRes && m_nCustomCount) {
    short pos = m_spins[4].m_hWnd ? m_spins[4].GetPos() : 0;
    if (pos < 0 || static_cast<DWORD>(pos) >= m_nCustomCount) pos = 0;
    return HIWORD(m_pCustomList[pos]);
  }
  if (m_nStdCount) return HIWORD(StdEntry(m_nResRow));
  return m_pServices->FinalXResolution();
}

// ---------------------------------------------------------------- Location

void CLayoutPage::ShowFrame(const RECT& frame) {
  // Takes over the frame and renews the texts even when the page is not active, so that they are
  // right when it is shown next. It sends no notice, which makes it fit for answering
  // notifications.
  m_frame = frame;
  const WORD x = UnitResolution();
  m_strLeft = FormatLength(static_cast<DWORD>(frame.left), m_nUnits, x);
  m_strTop = FormatLength(static_cast<DWORD>(frame.top), m_nUnits, x);
  m_strHeight = FormatLength(static_cast<DWORD>(frame.bottom - frame.top), m_nUnits, x);
  m_strWidth = FormatLength(static_cast<DWORD>(frame.right - frame.left), m_nUnits, x);
  if (!IsActive()) return;
  const std::string* texts[4] = {&m_strLeft, &m_strTop, &m_strHeight, &m_strWidth};
  for (int i = 0; i < 4; ++i)
    if (HWND e = Item(kEditIds[i])) {
      ::SetWindowTextA(e, texts[i]->c_str());
      ::InvalidateRect(e, nullptr, TRUE);
    }
  // The division cuts off: a left edge of 1234 gives position 24.
  if (m_spins[0].m_hWnd) m_spins[0].SetPos(static_cast<short>(frame.left / kSpinStep));
  if (m_spins[1].m_hWnd) m_spins[1].SetPos(static_cast<short>(frame.top / kSpinStep));
  if (m_spins[3].m_hWnd) m_spins[3].SetPos(static_cast<short>(frame.bottom / kSpinStep));
  if (m_spins[2].m_hWnd) m_spins[2].SetPos(static_cast<short>(frame.right / kSpinStep));
}

void CLayoutPage::BuildUnitsList() {
  FillCombo(Item(IDC_LAYOUT_UNITS), std::vector<std::string>(kUnitNames, kUnitNames + kUnitsCount));
  // A stored unit is kept; inches apply only when the profile had none.
  if (m_bFirstDisplay && m_strUnits.empty()) m_strUnits = kUnitNames[kInches];
}

void CLayoutPage::OnUnitsChange() {
  // Skips changes made while the page is being set up and those made without a frame.
  if (m_bFirstDisplay || IsRectEmpty(&m_frame)) return;
  UpdateData(TRUE);
  HWND units = Item(IDC_LAYOUT_UNITS);
  const LRESULT row = units ? SendMessageA(units, CB_GETCURSEL, 0, 0) : CB_ERR;
  m_nUnits = row == CB_ERR ? 0 : static_cast<int>(row);
  ShowFrame(m_frame);
  NotifyParent(kUnits, static_cast<WORD>(m_nUnits), 0);
}

bool CLayoutPage::FrameIsAcceptable(const RECT& frame) {
  const POINT shown = m_pServices->ShownImageEdges();
  return FrameAcceptable(frame, m_pServices->OutputBed(), shown.x, shown.y);
}

void CLayoutPage::SendFrameNotices(const RECT& frame) {
  // The notice carries the address of this local, so the receiver may use it only during the call.
  const pagenotify::Rect r = ToNotifyRect(frame);
  NotifyParent(kFrame, 0, PointerParam(&r));
  NotifyParent(kPreviewFrame, 0, 0);
}

void CLayoutPage::ApplyFrame(const RECT& frame) {
  // An unchanged frame sends nothing. Otherwise the notices go out first and the page then shows
  // the frame itself, as it does not hear its own notices.
  if (EqualRect(&frame, &m_frame)) return;
  SendFrameNotices(frame);
  ShowFrame(frame);
}

void CLayoutPage::OnFrameSpin() {
  const UINT id = CurrentCommandId();
  // Needs the four spin ids to be consecutive and in the order of kSpinIds.
  const int index = static_cast<int>(id) - IDC_LAYOUT_LEFT_SPIN;
  if (index < 0 || index > 3 || !m_spins[index].m_hWnd) return;
  // Edges snap to multiples of 50: from a left edge of 1234 at position 24, one step up gives 25 *
  // 50 = 1250.
  const LONG edge = m_spins[index].GetPos() * kSpinStep;
  RECT candidate = m_frame;
  switch (id) {
    case IDC_LAYOUT_LEFT_SPIN: candidate.left = edge; break;
    case IDC_LAYOUT_TOP_SPIN: candidate.top = edge; break;
    case IDC_LAYOUT_WIDTH_SPIN: candidate.right = edge; break;
    default: candidate.bottom = edge; break;
  }
  if (FrameIsAcceptable(candidate) && !EqualRect(&candidate, &m_frame))
    ApplyFrame(candidate);
  else
    ShowFrame(m_frame);  // sets the spins back too
}

void CLayoutPage::OnFrameEdit() {
  const UINT id = CurrentCommandId();
  if (id < IDC_LAYOUT_LEFT || id > IDC_LAYOUT_WIDTH) return;
  // Brings the typed text into its member before it is parsed. A text that is no length is
  // replaced by the value of the unchanged frame.
  UpdateData(TRUE);
  const std::string& text = id == IDC_LAYOUT_LEFT  ? m_strLeft
                            : id == IDC_LAYOUT_TOP ? m_strTop
                            : id == IDC_LAYOUT_HEIGHT ? m_strHeight
                                                      : m_strWidth;
  LONG v = 0;
  if (!ParseLength(text.c_str(), m_nUnits, UnitResolution(), &v)) {
    ShowFrame(m_frame);
    return;
  }
  // A new left or top moves only that edge, so the size changes with it. Width and height are
  // measured from the left and top: with left at 1200, a width of 5 inches is 6000 and puts the
  // right edge at 7200.
  RECT candidate = m_frame;
  switch (id) {
    case IDC_LAYOUT_LEFT: candidate.left = v; break;
    case IDC_LAYOUT_TOP: candidate.top = v; break;
    case IDC_LAYOUT_HEIGHT: candidate.bottom = candidate.top + v; break;
    default: candidate.right = candidate.left + v; break;
  }
  if (FrameIsAcceptable(candidate) && !EqualRect(&candidate, &m_frame))
    ApplyFrame(candidate);
  else
    ShowFrame(m_frame);  // the old values reappear
}

void CLayoutPage::BuildCropSizeList() {
  ILayoutServices& s = *m_pServices;
  const DWORD size = s.BedSize();
  // The high word of the bed size is the width, the low word the length.
  const RECT bed = {0, 0, HIWORD(size), LOWORD(size)};
  const CropList list = layout::BuildCropList(bed, s.NegotiatedPageSizes(),
                                              [&](WORD code) { return s.IsPaperSizeAllowed(code); }, m_strCropSize,
                                              m_bFeederOff != 0);
  // The list may have replaced the name, for example when the paper does not fit the bed, so it is
  // taken back before the combo looks it up.
  m_strCropSize = list.name;
  m_bCustomSizeOffered = list.customOffered ? 1 : 0;
  if (HWND combo = Item(IDC_LAYOUT_CROP_SIZE)) {
    FillCombo(combo, list.rows);
    SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(FindComboRow(combo, m_strCropSize)), 0);
    ::EnableWindow(combo, m_bFeederOff ? TRUE : FALSE);
  }
  m_bPaperChosen = list.paperChosen ? 1 : 0;
}

// Turns the chosen name into a frame. Custom leaves the frame alone and hands the frame controls
// back if editing is on. A named size fixes the frame, locks those controls, and sends the placed
// page before showing it.
void CLayoutPage::ApplyCropSize() {
  ILayoutServices& s = *m_pServices;
  const bool active = IsActive();
  // Fetches the row the user picked; an inactive page goes by the name it already holds.
  if (active) UpdateData(TRUE);
  s.SetPaperSizeCode(PaperCodeOfName(m_strCropSize));
  if (m_strCropSize == kCustom) {
    m_bPaperChosen = 0;
    NotifyParent(kPaperChosen, 0, 0);
    if (active) EnableFrameControls(m_bFrameEditing != 0);
    return;
  }
  const int row = FindPageSize(m_strCropSize);
  if (row < 0) return;
  m_bPaperChosen = 1;
  const DWORD size = s.BedSize();
  const RECT bed = {0, 0, HIWORD(size), LOWORD(size)};
  const RECT current = s.FinalFrame(false);
  // The page keeps the current left and top on each axis where it still fits the bed; otherwise it
  // starts at 0 there.
  const RECT page = PlacePage(row, bed, current.left, current.top);
  if (active) EnableFrameControls(false);
  const pagenotify::Rect r = ToNotifyRect(page);
  NotifyParent(kPaperChosen, 1, PointerParam(&r));
  NotifyParent(kPreviewFrame, 0, 0);
  ShowFrame(page);
}

void CLayoutPage::OnCropSizeChange() { ApplyCropSize(); }

// ---------------------------------------------------------------- Output

void CLayoutPage::BuildResolutionList() {
  std::vector<std::string> rows;
  if (!m_pServices->HasDevice()) {
    rows.push_back(kNone);
  } else {
    // Listed last entry first, as EntryOfRow and RowOfIndex expect. Custom follows, so its row
    // number equals m_nStdCount, which other methods test for.
    for (DWORD i = 0; i < m_nStdCount; ++i) rows.push_back(ResolutionText(m_pStdList[m_nStdCount - 1 - i]));
    if (m_nCustomCount) rows.push_back(kCustom);
  }
  FillCombo(Item(IDC_LAYOUT_RESOLUTION), rows);
  if (m_bUseCustomRes && m_nCustomCount) m_nResRow = static_cast<int>(m_nStdCount);
}

void CLayoutPage::OnResolutionChange() {
  if (m_bFirstDisplay || IsRectEmpty(&m_frame)) return;
  UpdateData(TRUE);
  if (m_nCustomCount && m_nResRow == static_cast<int>(m_nStdCount)) {
    m_bUseCustomRes = 1;
    ApplyCustomRes();
    return;
  }
  if (m_bUseCustomRes) {
    // The flag is cleared first, so this call only disables the custom controls and sends no
    // resolution.
    m_bUseCustomRes = 0;
    ApplyCustomRes();
  }
  if (m_nResRow < 0 || static_cast<DWORD>(m_nResRow) >= m_nStdCount) m_nResRow = 0;
  // Only pixel values depend on the resolution, so other units need no new texts.
  if (m_nUnits == kPixels) ShowFrame(m_frame);
  UpdateData(FALSE);
  if (m_nStdCount) NotifyParent(kResolution, 0, StdEntry(m_nResRow));
}

void CLayoutPage::ApplyCustomRes() {
  const bool on = m_bUseCustomRes && m_nCustomCount;
  EnableItem(IDC_LAYOUT_CUSTOM_RES, on);
  EnableItem(IDC_LAYOUT_CUSTOM_RES_SPIN, on);
  if (!on) return;
  // Starts from the first custom entry not below the final resolution; CustomResStep then shows
  // and reports it.
  if (m_spins[4].m_hWnd)
    m_spins[4].SetPos(
        static_cast<short>(FirstNotBelow(m_pCustomList, m_nCustomCount, Entry(m_pServices->FinalXResolution()))));
  CustomResStep();
}

void CLayoutPage::CustomResStep() {
  if (!m_nCustomCount) return;
  short pos = m_spins[4].m_hWnd ? m_spins[4].GetPos() : 0;
  // A position past the end is read as the last entry, which covers the count that FirstNotBelow
  // returns when the wanted resolution is above the whole list.
  if (pos < 0 || static_cast<DWORD>(pos) >= m_nCustomCount) pos = static_cast<short>(m_nCustomCount - 1);
  const DWORD entry = m_pCustomList[pos];
  m_strCustomRes = ResolutionText(entry);
  if (HWND e = Item(IDC_LAYOUT_CUSTOM_RES)) {
    ::SetWindowTextA(e, m_strCustomRes.c_str());
    ::InvalidateRect(e, nullptr, TRUE);
  }
  NotifyParent(kResolution, 0, entry);
}

void CLayoutPage::OnCustomResSpin() { CustomResStep(); }

void CLayoutPage::OnCustomResEdit() {
  if (!m_nCustomCount) return;
  UpdateData(TRUE);
  const DWORD index = CustomIndexOfText(m_strCustomRes, m_pCustomList, m_nCustomCount);
  // The position is a short, so the index is capped at 0x7FFF before the cast. CustomResStep then
  // replaces the typed text with the entry found: 310 among 300 and 400 becomes 400x400.
  if (m_spins[4].m_hWnd) m_spins[4].SetPos(static_cast<short>(index > 0x7FFF ? 0x7FFF : index));
  CustomResStep();
  UpdateData(FALSE);
}

void CLayoutPage::BuildDepthList() {
  ILayoutServices& s = *m_pServices;
  const std::vector<WORD> types = s.NegotiatedPixelTypes();
  // Needs the namespace, because the member of the same name hides the function.
  const std::vector<std::string> rows = layout::BuildDepthList(s.BWDepth(), s.GrayDepth(), s.ColorDepth(), types);
  // The application's list leaves the selection to the data exchange.
  if (!types.empty())
    FillCombo(Item(IDC_LAYOUT_DEPTH), rows);
  else
    ShowDepthList(Item(IDC_LAYOUT_DEPTH), rows, m_bFirstDisplay != 0, &m_strDepth);
}

void CLayoutPage::OnDepthChange() {
  UpdateData(TRUE);
  NotifyParent(kDepth, 0, PointerParam(m_strDepth.c_str()));
  // The list depends on the depth. The previous halftone may be overwritten, since
  // OnHalftoneChange stored it when it was picked.
  BuildHalftoneList();
}

void CLayoutPage::BuildHalftoneList() {
  ShowHalftoneList(Item(IDC_LAYOUT_HALFTONE), *m_pServices, m_strDepth, IDS_KEY_COLOR256HT, IDS_KEY_BWHT,
                   &m_strHalftone);
}

void CLayoutPage::OnHalftoneChange() {
  UpdateData(TRUE);
  RememberHalftone(*m_pServices, m_strDepth, IDS_KEY_COLOR256HT, IDS_KEY_BWHT, m_strHalftone);
  // Only black and white reports its halftone, as a row number in which 0 is None.
  if (m_strDepth == kDepthBW) {
    HWND combo = Item(IDC_LAYOUT_HALFTONE);
    const LRESULT row = combo ? SendMessageA(combo, CB_GETCURSEL, 0, 0) : 0;
    NotifyParent(kBWHalftone, static_cast<WORD>(row == CB_ERR ? 0 : row), 0);
  }
}

void CLayoutPage::SelectRotationRow() {
  if (!m_bControls) return;
  const int row = RowOfTransform(m_nTransform);
  // A transform without a row of its own, such as 3, is shown as None and reset to match.
  if (row == 0) m_nTransform = 0;
  if (HWND combo = Item(IDC_LAYOUT_ROTATION)) SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(row), 0);
}

void CLayoutPage::OnRotationChange() {
  HWND combo = Item(IDC_LAYOUT_ROTATION);
  const LRESULT row = combo ? SendMessageA(combo, CB_GETCURSEL, 0, 0) : 0;
  const WORD transform = TransformOfRow(static_cast<int>(row));
  // Picking the same row again sends nothing. No selection counts as no rotation.
  if (transform == m_nTransform) return;
  m_nTransform = transform;
  NotifyParent(kRotation, transform, 0);
  // The page does not hear its own notification: show the turned frame as
  // it does for a rotation from elsewhere.
  if (transform != 0 || m_bPaperChosen) {
    BuildCropSizeList();
    ApplyCropSize();
  }
  ShowFrame(m_pServices->FinalFrame(true));
}

void CLayoutPage::OnMirrorChange() {
  UpdateData(TRUE);
  NotifyParent(kMirror, static_cast<WORD>(m_bMirror), 0);
}

// ---------------------------------------------------------------- notifications

void CLayoutPage::ProcessNotification(WORD code, WORD wParam, DWORD lParam) {
  // Takes over state set elsewhere. Frames and edges go to ShowFrame, not ApplyFrame, so they are
  // not sent back. Members change even when the page is inactive; controls change only if they
  // exist or the page is active.
  ILayoutServices& s = *m_pServices;
  const bool active = IsActive();
  switch (code) {
    case kLeftEdge:
    case kTopEdge:
    case kRightEdge:
    case kBottomEdge: {
      RECT f = m_frame;
      // The edge is a signed 16-bit value: without the cast, -1 would arrive as 65535.
      const LONG edge = static_cast<short>(LOWORD(lParam));
      if (code == kLeftEdge) f.left = edge;
      if (code == kTopEdge) f.top = edge;
      if (code == kRightEdge) f.right = edge;
      if (code == kBottomEdge) f.bottom = edge;
      ShowFrame(f);
      break;
    }
    case kResolution:
      m_nResRow = RowOfIndex(m_nStdCount, FirstNotBelow(m_pStdList, m_nStdCount, lParam));
      if (active && !m_bPaperChosen) UpdateData(FALSE);
      break;
    case kFrameEditing:
      // Either wParam 0 or lParam 1 turns editing on, and otherwise lParam 2 turns it off. While a
      // paper is chosen the controls stay as they are, since the paper fixes the frame.
      if (wParam == 0 || lParam == 1) {
        m_bFrameEditing = 1;
        if (active && !m_bPaperChosen) EnableFrameControls(true);
      } else if (lParam == 2) {
        if (active) EnableFrameControls(false);
        m_bFrameEditing = 0;
      }
      break;
    case kRotation:
      m_nTransform = wParam;
      // Runs after the member is set, because it selects the row from m_nTransform and may reset
      // it.
      if (m_bControls) SelectRotationRow();
      if (wParam != 0) {
        BuildCropSizeList();
        ApplyCropSize();
        ShowFrame(s.FinalFrame(true));
      }
      break;
    case kMirror:
      m_bMirror = wParam;
      if (m_bControls)
        if (HWND box = Item(IDC_LAYOUT_MIRROR)) SendMessageA(box, BM_SETCHECK, wParam, 0);
      break;
    case kFrame: {
      RECT r;
      // A rectangle that cannot be read leaves the frame unchanged.
      if (ReadNotifyRect(lParam, &r)) ShowFrame(r);
      break;
    }
    case kSheetFeeder:
      m_bFeederOff = wParam == 0 ? 1 : 0;
      if (m_bControls) {
        BuildDepthList();
        HWND crop = Item(IDC_LAYOUT_CROP_SIZE);
        // Row 0 is Custom whenever the list offers it. The combo is locked while the feeder is on,
        // matching BuildCropList, which then always settles on Custom.
        if (crop && wParam) SendMessageA(crop, CB_SETCURSEL, 0, 0);
        if (crop) ::EnableWindow(crop, m_bFeederOff ? TRUE : FALSE);
      }
      break;
    case kFeederPaperSize:
      if (m_bControls) {
        const RECT image = s.PreviewImageRect();
        SetFrameSpinRanges(image.right - image.left, image.bottom - image.top);
        BuildCropSizeList();
        ApplyCropSize();
        // Comes after ApplyCropSize so that the whole output bed replaces whatever frame that call
        // showed.
        s.SetFinalFrame(s.OutputBed(), true);
        ShowFrame(s.FinalFrame(true));
      }
      break;
    case kBeginScan:
      if (active) {
        EnableFrameControls(false);
        for (int id : {IDC_LAYOUT_RESOLUTION, IDC_LAYOUT_DEPTH, IDC_LAYOUT_MIRROR, IDC_LAYOUT_HALFTONE,
                       IDC_LAYOUT_CUSTOM_RES, IDC_LAYOUT_CUSTOM_RES_SPIN, IDC_LAYOUT_CROP_SIZE, IDC_LAYOUT_ROTATION})
          EnableItem(id, false);
      }
      break;
    case kEndScan:
      if (active) {
        EnableFrameControls(true);
        EnableItem(IDC_LAYOUT_RESOLUTION, true);
        // The custom fields come back only if the Custom row is selected, which is the row just
        // past the standard entries.
        const bool custom = m_nCustomCount && m_nResRow == static_cast<int>(m_nStdCount);
        EnableItem(IDC_LAYOUT_CUSTOM_RES, custom);
        EnableItem(IDC_LAYOUT_CUSTOM_RES_SPIN, custom);
        for (int id : {IDC_LAYOUT_DEPTH, IDC_LAYOUT_HALFTONE, IDC_LAYOUT_MIRROR, IDC_LAYOUT_CROP_SIZE,
                       IDC_LAYOUT_ROTATION})
          EnableItem(id, true);
      }
      break;
    default:
      break;
  }
}
