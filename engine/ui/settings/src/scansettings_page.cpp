#include "engine/scansettings_page.h"

#include "afx/ddx.h"
#include "engine/layout_math.h"
#include "engine/layout_res.h"
#include "engine/settings_res.h"
#include "pages/notify_codes.h"

using namespace layout;
// The notifications the page sends and answers.
using namespace pagenotify;

BEGIN_MESSAGE_MAP(CScanSettingsPage, CBasePage)
  ON_BN_CLICKED(IDC_SCAN_MATCH_OUTPUT, CScanSettingsPage::OnMatchOutput)
  ON_CBN_SELCHANGE(IDC_SCAN_PREVIEW_DEPTH, CScanSettingsPage::OnDepthChange)
  ON_CBN_SELCHANGE(IDC_SCAN_PREVIEW_HALFTONE, CScanSettingsPage::OnHalftoneChange)
  ON_BN_CLICKED(IDC_SCAN_FEEDER, CScanSettingsPage::OnFeederChange)
  ON_BN_CLICKED(IDC_SCAN_BATCH, CScanSettingsPage::OnBatchChange)
  ON_CBN_SELCHANGE(IDC_SCAN_PAGE_SIZE, CScanSettingsPage::OnPageSizeChange)
END_MESSAGE_MAP()

CScanSettingsPage::CScanSettingsPage(CTabPageDialog* host, IScanSettingsServices* services)
    : CBasePage(IDD_SCAN_SETTINGS, host), m_pServices(services) {
  IScanSettingsServices& s = *m_pServices;
  m_strDepth = DepthNameOfPixelType(s.PresPixelType());
  m_bFeeder = s.FinalSheetFeeder() ? 1 : 0;
  m_bBatch = s.FinalBatch() ? 1 : 0;
  if (m_strDepth.empty()) m_strDepth = kDepth256Grays;
  NotifyParent(kPrescanDepth, 0, PointerParam(m_strDepth.c_str()));
  NotifyParent(kSheetFeeder, static_cast<WORD>(m_bFeeder), 0);
  NotifyParent(kFeederPaperSize, s.FinalFeederPageSize(), 0);
  m_bMatch = s.ReadProfileLong(IDS_KEY_NORMALIZESETTINGS, 1) != 0 ? 1 : 0;
}

CScanSettingsPage::~CScanSettingsPage() {
  IScanSettingsServices& s = *m_pServices;
  RememberHalftone(s, m_strDepth, IDS_KEY_COLOR256PREVHT, IDS_KEY_BWPREVHT, m_strHalftone);
  s.WriteProfile(IDS_KEY_NORMALIZESETTINGS, m_bMatch ? "1" : "0");
}

HWND CScanSettingsPage::Item(int id) const {
  HWND host = m_pHost ? m_pHost->m_hWnd : nullptr;
  return host && (m_bControls || HasControls()) ? ::GetDlgItem(host, id) : nullptr;
}

void CScanSettingsPage::EnableItem(int id, bool enable) {
  if (HWND h = Item(id)) ::EnableWindow(h, enable ? TRUE : FALSE);
}

bool CScanSettingsPage::IsActive() const { return m_bControls && m_pHost && m_pHost->GetCurrentPage() == this; }

bool CScanSettingsPage::FeederPossible() const { return (m_pServices->ScannerType() & 6) != 0; }

bool CScanSettingsPage::DisplayShows16M() const {
  if (!(m_pServices->ColorDepth() & (1u << 24))) return true;
  HWND host = m_pHost ? m_pHost->m_hWnd : nullptr;
  HDC dc = ::GetDC(host);
  const bool palette = dc && (GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE);
  if (dc) ::ReleaseDC(host, dc);
  return !palette;
}

void CScanSettingsPage::OnInitPage() {
  CBasePage::OnInitPage();
  IScanSettingsServices& s = *m_pServices;
  m_bControls = 1;
  BuildDepthList();
  BuildHalftoneList();
  const WORD type = s.ScannerType();
  if (type & 6) {
    EnableItem(IDC_SCAN_FEEDER, true);
    if (type == 4) {
      m_bFeeder = 1;  // a feeder is all it has
      EnableItem(IDC_SCAN_FEEDER, false);
    }
    if (m_bFeeder) {
      m_bBatch = 0;
      s.SetBatch(0);
    }
    EnableItem(IDC_SCAN_BATCH, !m_bFeeder);
  } else {
    m_bFeeder = 0;
    EnableItem(IDC_SCAN_FEEDER, false);
    EnableItem(IDC_SCAN_BATCH, true);
  }
  BuildPageSizeList();
  UpdateData(FALSE);
  m_bFirstDisplay = 0;
}

void CScanSettingsPage::OnDestroyPage() {
  CBasePage::OnDestroyPage();
  m_bControls = 0;
}

void CScanSettingsPage::DoDataExchange(CDataExchange* pDX) {
  CBasePage::DoDataExchange(pDX);
  DDX_CBString(pDX, IDC_SCAN_PREVIEW_DEPTH, m_strDepth);
  DDX_CBString(pDX, IDC_SCAN_PREVIEW_HALFTONE, m_strHalftone);
  DDX_Check(pDX, IDC_SCAN_FEEDER, m_bFeeder);
  DDX_Check(pDX, IDC_SCAN_BATCH, m_bBatch);
  DDX_CBString(pDX, IDC_SCAN_PAGE_SIZE, m_strPageSize);
  DDX_Check(pDX, IDC_SCAN_MATCH_OUTPUT, m_bMatch);
}

void CScanSettingsPage::BuildDepthList() {
  IScanSettingsServices& s = *m_pServices;
  const std::vector<std::string> rows =
      BuildPrescanDepthList(s.BWDepth(), s.GrayDepth(), s.ColorDepth(), DisplayShows16M());
  ShowDepthList(Item(IDC_SCAN_PREVIEW_DEPTH), rows, m_bFirstDisplay != 0, &m_strDepth);
}

void CScanSettingsPage::BuildHalftoneList() {
  ShowHalftoneList(Item(IDC_SCAN_PREVIEW_HALFTONE), *m_pServices, m_strDepth, IDS_KEY_COLOR256PREVHT, IDS_KEY_BWPREVHT,
                   &m_strHalftone);
}

void CScanSettingsPage::BuildPageSizeList() {
  IScanSettingsServices& s = *m_pServices;
  HWND combo = Item(IDC_SCAN_PAGE_SIZE);
  std::vector<std::string> rows = s.FeederPageSizes();
  const bool none = rows.empty();
  if (none) rows.push_back(kNone);
  FillCombo(combo, rows);
  EnableItem(IDC_SCAN_PAGE_SIZE, m_bFeeder && !none);
  const WORD index = s.FinalFeederPageSize();
  m_strPageSize = !none && index < rows.size() ? rows[index] : "";
  const int row = FindComboRow(combo, m_strPageSize);
  if (!m_strPageSize.empty() && row >= 0 && m_bFeeder) {
    SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(row), 0);
  } else {
    if (combo && SendMessageA(combo, CB_GETCURSEL, 0, 0) != 0) SendMessageA(combo, CB_SETCURSEL, 0, 0);
    m_strPageSize = rows.front();
  }
  UpdateData(FALSE);
  OnPageSizeChange();
}

void CScanSettingsPage::OnMatchOutput() { UpdateData(TRUE); }

void CScanSettingsPage::OnDepthChange() {
  UpdateData(TRUE);
  NotifyParent(kPrescanDepth, 0, PointerParam(m_strDepth.c_str()));
  BuildHalftoneList();
}

void CScanSettingsPage::OnHalftoneChange() {
  UpdateData(TRUE);
  RememberHalftone(*m_pServices, m_strDepth, IDS_KEY_COLOR256PREVHT, IDS_KEY_BWPREVHT, m_strHalftone);
}

void CScanSettingsPage::OnPageSizeChange() {
  IScanSettingsServices& s = *m_pServices;
  UpdateData(TRUE);
  HWND combo = Item(IDC_SCAN_PAGE_SIZE);
  const LRESULT sel = combo ? SendMessageA(combo, CB_GETCURSEL, 0, 0) : CB_ERR;
  const int row = sel == CB_ERR ? -1 : static_cast<int>(sel);
  if (row == m_nLastPageSize || !m_bFeeder || row < 0 || s.FeederPageSizes().empty()) return;
  const WORD old = s.FinalFeederPageSize();
  if (s.ApplicationSizesNegotiated() && !m_bLayoutPaperChosen) {
    // Would the application's page size still fit the feeder's bed?
    s.SetFeederPageSize(static_cast<WORD>(row));
    const bool allowed = s.InstancePaperAllowed();
    s.SetFeederPageSize(old);
    if (!allowed) {
      if (m_nLastPageSize >= 0 && m_nLastPageSize != row)
        SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(m_nLastPageSize), 0);
      return;
    }
  }
  m_nLastPageSize = row;
  if (s.FinalFeederPageSize() != row) {
    NotifyParent(kFeederPaperSize, static_cast<WORD>(row), 0);
    const RECT bed = s.OutputBed();
    const pagenotify::Rect r = ToNotifyRect(bed);
    NotifyParent(kFrame, 0, PointerParam(&r));
    NotifyParent(kPreviewFrame, 0, 0);
  }
  const WORD now = s.FinalFeederPageSize();
  if (combo && now != row) SendMessageA(combo, CB_SETCURSEL, now, 0);
}

void CScanSettingsPage::OnFeederChange() {
  UpdateData(TRUE);
  HWND sizes = Item(IDC_SCAN_PAGE_SIZE);
  EnableItem(IDC_SCAN_PAGE_SIZE, m_bFeeder != 0);
  NotifyParent(kSheetFeeder, static_cast<WORD>(m_bFeeder), 0);
  m_bFeeder = m_pServices->FinalSheetFeeder() ? 1 : 0;
  if (m_bFeeder) {
    m_bBatch = 0;
    EnableItem(IDC_SCAN_BATCH, false);
    if (m_strPageSize == kNone) EnableItem(IDC_SCAN_PAGE_SIZE, false);
  } else {
    EnableItem(IDC_SCAN_BATCH, true);
    if (sizes) {
      SendMessageA(sizes, CB_SETCURSEL, 0, 0);
      char text[128] = "";
      SendMessageA(sizes, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(text));
      m_strPageSize = text;
    }
  }
  UpdateData(FALSE);
}

void CScanSettingsPage::OnBatchChange() {
  UpdateData(TRUE);
  m_pServices->SetBatch(static_cast<WORD>(m_bBatch));
}

void CScanSettingsPage::ProcessNotification(WORD code, WORD wParam, DWORD lParam) {
  CBasePage::ProcessNotification(code, wParam, lParam);
  const bool active = IsActive();
  const char* text = code == kDepth || code == kPrescanDepth ? ReadNotifyText(lParam) : nullptr;
  switch (code) {
    case kPaperChosen:
      m_bLayoutPaperChosen = wParam;
      break;
    case kDepth:
      if (!m_bMatch || !text) break;
      if (!DisplayShows16M() && m_pServices->FinalBitsPerPixel() == 24) break;
      m_strDepth = text;
      NotifyParent(kPrescanDepth, 0, lParam);
      if (active) {
        UpdateData(FALSE);
        OnDepthChange();
      }
      break;
    case kPrescanDepth:
      if (active && text) {
        m_strDepth = text;
        UpdateData(FALSE);
        OnDepthChange();
      }
      break;
    case kBeginScan:
      if (active)
        for (int id : {IDC_SCAN_PREVIEW_DEPTH, IDC_SCAN_FEEDER, IDC_SCAN_PAGE_SIZE}) EnableItem(id, false);
      break;
    case kEndScan:
      if (active) {
        const WORD type = m_pServices->ScannerType();
        EnableItem(IDC_SCAN_PREVIEW_DEPTH, true);
        EnableItem(IDC_SCAN_FEEDER, (type & 6) && type != 4);
        EnableItem(IDC_SCAN_PAGE_SIZE, true);
      }
      break;
    default:
      break;
  }
}
