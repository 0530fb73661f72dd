// The data-source instance as the host of its capability object: its state,
// condition code and identities, the values and lists it keeps for the
// capabilities, its "FINAL" set, its device binding and its unit and
// page-size services.
#include <windows.h>

#include "afx/pointers.h"
#include "caps/capability_host.h"
#include "caps/scanner_negotiator.h"
#include "entry/instance.h"
#include "except/zexception.h"
#include "params/binding_device.h"
#include "params/geometry.h"
#include "params/scan_parameters.h"
#include "support/error_log.h"

namespace {

class CInstanceCapabilityHost : public ICapabilityHost {
 public:
  CInstanceCapabilityHost(CDataSourceInstance* instance, CErrorLog* log)
      : m_pInstance(instance), m_pLog(log), m_device(instance), m_geometry(instance) {}

  WORD GetState() override { return m_pInstance->GetState(); }
  void SetConditionCode(WORD code) override { m_pInstance->SetConditionCode(code); }
  const TW_IDENTITY* GetAppIdentity() override {
    const TW_IDENTITY* app = m_pInstance->GetAppIdentity();
    return afx::IsReadable(app) ? app : nullptr;
  }

  int16_t GetXferLimit() override { return m_pInstance->GetXferLimit(); }
  void SetXferLimit(int16_t limit) override { m_pInstance->SetXferLimit(limit); }
  WORD GetFeederOff() override { return m_pInstance->GetFeederOff(); }
  void SetFeederOff(WORD off) override { m_pInstance->SetFeederOff(off); }
  BOOL GetIndicators() override { return m_pInstance->GetIndicators(); }
  void SetIndicators(BOOL on) override { m_pInstance->SetIndicators(on); }
  WORD GetUnits() override { return m_pInstance->GetUnits(); }
  void SetUnits(WORD units) override { m_pInstance->SetUnits(units); }
  WORD GetXferMech() override { return m_pInstance->GetXferMech(); }
  void SetXferMech(WORD mechanism) override { m_pInstance->SetXferMech(mechanism); }
  WORD GetPageSizeCode() override { return m_pInstance->GetPageSizeCode(); }

  std::vector<WORD>& GetAccepted(AcceptedList which) override {
    static const CDataSourceInstance::ValueList lists[] = {
        CDataSourceInstance::kListOrientations, CDataSourceInstance::kListYResolutions,
        CDataSourceInstance::kListXResolutions, CDataSourceInstance::kListPixelTypes,
        CDataSourceInstance::kListPageSizes};
    return m_pInstance->GetValueList(lists[which]);
  }

  DWORD GetStdResList(const DWORD** list) override {
    *list = m_pInstance->GetStdResList();
    return *list ? m_pInstance->GetStdResCount() : 0;
  }
  DWORD GetCustomResList(const DWORD** list) override {
    *list = m_pInstance->GetCustomResList();
    return *list ? m_pInstance->GetCustomResCount() : 0;
  }

  CScanParameters* GetScanParameters() override {
    CScanParameters* parameters = m_pInstance->GetScanParameters();
    return afx::IsReadable(parameters) ? parameters : nullptr;
  }
  IScanDevice* GetDevice() override { return &m_device; }
  CGeometry* GetGeometry() override { return &m_geometry; }

  void LogStringId(UINT id) override {
    if (afx::IsReadable(m_pLog)) m_pLog->WriteStringId(id);
  }

 private:
  CDataSourceInstance* m_pInstance;
  CErrorLog* m_pLog;
  CInstanceScanDevice m_device;
  CInstanceGeometry m_geometry;
};

}  // namespace

CScannerCapabilityNegotiator::CScannerCapabilityNegotiator(CDataSourceInstance* instance, CErrorLog* log)
    : m_pInstance(instance) {
  m_pOwnHost = zb::NewOrThrow<CInstanceCapabilityHost>(instance, log);
  m_pHost = m_pOwnHost;
  try {
    ReadOfferedPixelTypes();
  } catch (...) {
    // The destructor does not run for an object that was never made.
    delete m_pOwnHost;
    m_pOwnHost = nullptr;
    throw;
  }
}
