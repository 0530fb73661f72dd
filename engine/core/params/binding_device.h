// The device operations of a scan parameter set through the engine's device
// binding (ScannerDS): each call is the binding's method of the same name,
// and a refusal of the binding passes through as its exception.
#pragma once

#include "params/scan_device.h"

class CDataSourceInstance;
class ScannerDS;

class CBindingScanDevice : public IScanDevice {
 public:
  // The binding is not owned; without one the calls are refused as by a
  // binding that never loaded (its "not initialised" exception).
  explicit CBindingScanDevice(ScannerDS* binding = nullptr) : m_pBinding(binding) {}

  DWORD GetBedSize() override;
  DWORD GetStdRes(DWORD** list) override;
  DWORD GetCustRes(DWORD** list) override;
  WORD GetScannerType() override;
  DWORD GetBWDepth() override;
  DWORD GetGrayScaleDepth() override;
  DWORD GetColorDepth() override;
  WORD SetADFMode(WORD mode) override;
  WORD GetADFMode() override;
  WORD GetNumADFPageSizes() override;
  void SetADFPageSize(WORD index) override;

 protected:
  // The binding a call goes to.
  virtual ScannerDS* Binding() { return m_pBinding; }

 private:
  ScannerDS& Target();

  ScannerDS* m_pBinding;
};

// The device operations of a data-source instance, through whatever binding
// it holds at the moment of the call (defined with the instance's other
// services, instance_params.cpp).
class CInstanceScanDevice : public CBindingScanDevice {
 public:
  explicit CInstanceScanDevice(CDataSourceInstance* instance) : m_pInstance(instance) {}

 protected:
  ScannerDS* Binding() override;

 private:
  CDataSourceInstance* m_pInstance;
};
