// The scan parameters and the geometry services of a data-source instance:
// the device operations come from the instance's binding, the units, page
// code and resolution lists from the instance, the page host from its main
// dialog.
#include <windows.h>

#include "afx/pointers.h"
#include "entry/instance.h"
#include "except/zexception.h"
#include "params/binding_device.h"
#include "params/geometry.h"
#include "params/scan_parameters.h"

ScannerDS* CInstanceScanDevice::Binding() { return m_pInstance->GetDriver(); }

CScanParameters::CScanParameters(CDataSourceInstance* instance) {
  if (!afx::IsReadable(instance)) return;
  m_pInstance = instance;
  m_pOwnDevice = zb::NewOrThrow<CInstanceScanDevice>(instance);
  m_pDevice = m_pOwnDevice;
}

CInstanceGeometry::CInstanceGeometry(CDataSourceInstance* instance)
    : CGeometry(this), m_pInstance(afx::IsReadable(instance) ? instance : nullptr) {}

WORD CInstanceGeometry::GetUnits() { return m_pInstance ? m_pInstance->GetUnits() : WORD(TWUN_INCHES); }

CScanParameters* CInstanceGeometry::GetScanParameters() {
  if (!m_pInstance) return nullptr;
  CScanParameters* parameters = m_pInstance->GetScanParameters();
  return afx::IsReadable(parameters) ? parameters : nullptr;
}

WORD CInstanceGeometry::GetPageSizeCode() { return m_pInstance ? m_pInstance->GetPageSizeCode() : 0; }

void CInstanceGeometry::SetPageSizeCode(WORD code) {
  if (m_pInstance) m_pInstance->SetPageSizeCode(code);
}

DWORD CInstanceGeometry::GetStdResList(const DWORD** list) {
  *list = m_pInstance ? m_pInstance->GetStdResList() : nullptr;
  return *list ? m_pInstance->GetStdResCount() : 0;
}

DWORD CInstanceGeometry::GetCustomResList(const DWORD** list) {
  *list = m_pInstance ? m_pInstance->GetCustomResList() : nullptr;
  return *list ? m_pInstance->GetCustomResCount() : 0;
}

IPageHost* CInstanceGeometry::GetPageHost() {
  if (!m_pInstance) return nullptr;
  CMainUI* dialog = m_pInstance->GetMainUI();
  PageHostLookup lookup = GetPageHostLookup();
  return dialog && lookup ? lookup(dialog) : nullptr;
}
