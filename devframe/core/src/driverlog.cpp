#include "devframe/driverlog.h"

#include <cstdio>
#include <string>

#include "afx/module.h"
#include "devframe/devicedriver.h"
#include "except/zexception.h"

namespace {

// The buffer the label-and-number lines are composed in.
constexpr size_t kLineBuffer = 260;

const char* ProductText(const CDeviceDriver* device) {
  return device->m_pszProductID ? device->m_pszProductID : "";
}

}  // namespace

CDriverLog::CDriverLog(CDeviceDriver* device) : m_pDevice(device) {}

CDriverLog::~CDriverLog() = default;

bool CDriverLog::CanWrite() const {
  return m_pDevice && m_pDevice->m_pLog && m_pDevice->m_pfnLogString;
}

int CDriverLog::WriteLine(const char* text) {
  if (!CanWrite() || !text) return 0;
  return m_pDevice->m_pfnLogString(m_pDevice->m_pLog, text);
}

int CDriverLog::WriteNumber(DWORD value) {
  if (!CanWrite()) return 0;
  char line[16];
  std::snprintf(line, sizeof line, "%lu", static_cast<unsigned long>(value));
  return WriteLine(line);
}

int CDriverLog::WriteStringId(UINT id) {
  if (!CanWrite()) return 0;
  std::string text = zb::GuardMemory([&] { return afx::LoadString(id); });
  return WriteLine(text.c_str());
}

int CDriverLog::WriteLabelNumber(const char* label, DWORD value) {
  if (!CanWrite()) return 0;
  char line[kLineBuffer];
  std::snprintf(line, sizeof line, "%s%lu", label ? label : "", static_cast<unsigned long>(value));
  return WriteLine(line);
}

int CDriverLog::WriteField(const char* label, DWORD value) {
  if (!CanWrite()) return 0;
  std::string text = zb::GuardMemory([&] { return std::string("      ") + (label ? label : ""); });
  return WriteLabelNumber(text.c_str(), value);
}

int CDriverLog::WriteDriverLine(const char* text) {
  if (!CanWrite()) return 0;
  std::string prefix = zb::GuardMemory([&] { return std::string(ProductText(m_pDevice)) + ": "; });
  WriteLabelNumber(prefix.c_str(), m_pDevice->m_dwError);
  std::string line = zb::GuardMemory([&] { return prefix + (text ? text : ""); });
  return WriteLine(line.c_str());
}

void CDriverLog::DumpSettings(const char* text) {
  if (!CanWrite()) return;
  WriteDriverLine(text);
  const CDeviceDriver& d = *m_pDevice;
  WriteField("custom res count: ", d.m_nCustomRes);
  WriteField("standard res count: ", d.m_nStdRes);
  WriteField("scanner type: ", d.m_wScannerType);
  WriteField("bed width: ", HIWORD(d.m_dwBedSize));
  WriteField("bed length: ", LOWORD(d.m_dwBedSize));
  WriteField("min width: ", HIWORD(d.m_dwMinSize));
  WriteField("mid length: ", LOWORD(d.m_dwMinSize));
  WriteField("BW depth: ", d.m_dwBWDepth);
  WriteField("gray-scale depth: ", d.m_dwGrayDepth);
  WriteField("color depth: ", d.m_dwColorDepth);
  WriteField("color interleave: ", d.m_dwInterleaveCaps);
  WriteField("transform caps: ", d.m_dwTransformCaps);
  WriteField("ADF enabled: ", d.m_wADFMode);
  WriteField("window left: ", d.m_window.left);
  WriteField("window top: ", d.m_window.top);
  WriteField("window right: ", d.m_window.right);
  WriteField("window bottom: ", d.m_window.bottom);
  WriteField("current depth: ", d.m_dwColorBits);
  WriteField("current color mode: ", d.m_wColorMode);
  WriteField("current interleave: ", d.m_dwInterleave);
  WriteField("current X resolution: ", HIWORD(d.m_dwResolution));
  WriteField("current Y resolution: ", LOWORD(d.m_dwResolution));
  WriteField("currrent transform: ", d.m_dwTransform);
  WriteField("TWAIN condition code: ", d.m_wConditionCode);
  WriteField("catalog image count: ", d.m_wCatalogCount);
}
