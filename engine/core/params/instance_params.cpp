// The scan parameters and the geometry services of a data-source instance:
// the device operations come from the instance's binding, the units, page
// code and resolution lists from the instance, the page host from its main
// dialog.
#include <windows.h>

#include "binding/scannerds.h"
#include "entry/instance.h"
#include "except/zexception.h"
#include "params/geometry.h"
#include "params/scan_device.h"
#include "params/scan_parameters.h"

namespace {

// The device operations of an instance, through whatever binding it holds
// at the moment of the call. Without one they refuse as a binding that never
// loaded does (its "not initialised" exception, with the method's culprit).
class CInstanceDevice : public IScanDevice {
 public:
  explicit CInstanceDevice(CDataSourceInstance* instance) : m_pInstance(instance) {}

  DWORD GetBedSize() override { return Binding().GetBedSize(); }
  DWORD GetStdRes(DWORD** list) override { return Binding().GetStdRes(list); }
  DWORD GetCustRes(DWORD** list) override { return Binding().GetCustRes(list); }
  WORD GetScannerType() override { return Binding().GetScannerType(); }
  DWORD GetBWDepth() override { return Binding().GetBWDepth(); }
  DWORD GetGrayScaleDepth() override { return Binding().GetGrayScaleDepth(); }
  DWORD GetColorDepth() override { return Binding().GetColorDepth(); }
  WORD SetADFMode(WORD mode) override { return Binding().SetADFMode(mode); }
  WORD GetADFMode() override { return Binding().GetADFMode(); }
  WORD GetNumADFPageSizes() override { return Binding().GetNumADFPageSizes(); }
  void SetADFPageSize(WORD index) override { Binding().SetADFPageSize(index); }

 private:
  ScannerDS& Binding() {
    ScannerDS* binding = m_pInstance->GetDriver();
    if (binding) return *binding;
    static ScannerDS unbound;
    return unbound;
  }

  CDataSourceInstance* m_pInstance;
};

bool Readable(CDataSourceInstance* instance) {
  return instance && !IsBadReadPtr(instance, sizeof *instance);
}

}  // namespace

CScanParameters::CScanParameters(CDataSourceInstance* instance) {
  if (!Readable(instance)) return;
  m_pInstance = instance;
  m_pOwnDevice = zb::NewOrThrow<CInstanceDevice>(instance);
  m_pDevice = m_pOwnDevice;
}

CInstanceGeometry::CInstanceGeometry(CDataSourceInstance* instance)
    : CGeometry(this), m_pInstance(Readable(instance) ? instance : nullptr) {}

WORD CInstanceGeometry::GetUnits() { return m_pInstance ? m_pInstance->GetUnits() : WORD(TWUN_INCHES); }

CScanParameters* CInstanceGeometry::GetScanParameters() {
  if (!m_pInstance) return nullptr;
  CScanParameters* parameters = m_pInstance->GetScanParameters();
  return parameters && !IsBadReadPtr(parameters, sizeof *parameters) ? parameters : nullptr;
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
