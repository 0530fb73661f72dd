// The device object's own log lines and its full state dump.
#include "devframe/devicedriver.h"
#include "devframe/driverlog.h"

void CDeviceDriver::Log(const char* text) {
  if (m_pDriverLog) m_pDriverLog->WriteDriverLine(text);
}

void CDeviceDriver::DumpState(const char* text) {
  Log(text);
  CDriverLog* log = m_pDriverLog;
  if (!log) return;
  log->WriteLine("  *Scanner*");
  log->WriteField("scanner type: ", m_wScannerType);
  log->WriteField("ADF enabled: ", m_wADFMode);
  log->WriteField("ADF page size count: ", m_nPaperSizes);
  log->WriteField("ADF page size index: ", m_nPaperSize);
  log->WriteField("bed width: ", HIWORD(m_dwBedSize));
  log->WriteField("bed length: ", LOWORD(m_dwBedSize));
  log->WriteField("min width: ", HIWORD(m_dwMinSize));
  log->WriteField("min length: ", LOWORD(m_dwMinSize));
  log->WriteField("TWAIN condition code: ", m_wConditionCode);
  log->WriteLine("  *Catalog*");
  log->WriteField("catalog image count: ", m_wCatalogCount);
  DWORD selections = m_pSelections ? static_cast<DWORD>(m_pSelections->size()) : 0;
  log->WriteField("number of selections: ", selections);
  // Only a position inside the selections names one.
  if (selections && m_nNextIndex < selections) log->WriteField("next index: ", (*m_pSelections)[m_nNextIndex]);
  log->WriteLine("  *Color*");
  log->WriteField("red: ", m_nRed);
  log->WriteField("green: ", m_nGreen);
  log->WriteField("blue: ", m_nBlue);
  log->WriteField("brightness: ", m_nBrightness);
  log->WriteField("contrast: ", m_nContrast);
  log->WriteField("256 color halftone count: ", m_nColorHalftones);
  log->WriteField("256 color halftone index: ", m_nColorHalftone);
  log->WriteField("BW halftone count: ", m_nBWHalftones);
  log->WriteField("BW halftone index: ", m_nBWHalftone);
  log->WriteLine("  *Resolutions*");
  log->WriteField("custom res count: ", m_nCustomRes);
  log->WriteField("standard res count: ", m_nStdRes);
  log->WriteLine("  *Capabilities*");
  log->WriteField("BW depth: ", m_dwBWDepth);
  log->WriteField("gray-scale depth: ", m_dwGrayDepth);
  log->WriteField("color depth: ", m_dwColorDepth);
  log->WriteField("color interleave: ", m_dwInterleaveCaps);
  log->WriteField("transform caps: ", m_dwTransformCaps);
  log->WriteLine("  *Settings*");
  log->WriteField("window left: ", m_window.left);
  log->WriteField("window top: ", m_window.top);
  log->WriteField("window right: ", m_window.right);
  log->WriteField("window bottom: ", m_window.bottom);
  log->WriteField("current depth: ", m_dwColorBits);
  log->WriteField("current color mode: ", m_wColorMode);
  log->WriteField("current interleave: ", m_dwInterleave);
  log->WriteField("current X resolution: ", HIWORD(m_dwResolution));
  log->WriteField("current Y resolution: ", LOWORD(m_dwResolution));
  log->WriteField("current transform: ", m_dwTransform);
}
