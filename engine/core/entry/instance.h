// Everything the engine knows about one calling application task: its TWAIN
// state and condition code, the application's and the source's identities,
// the device-module path its stub registered, and the objects that do the
// work. Created by the application object on the task's first REGISTER,
// destroyed when the task closes the source, ends, or the library unloads.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "afx/object.h"
#include "support/profile.h"
#include "twain.h"
#include "twain_states.h"

class CControlTriplets;
class CImageTriplets;
class CScannerCapabilityNegotiator;
class CScanParameters;
class CImageInfo;
class ScannerDS;
class CImageStore;
class CMainUI;

class CDataSourceInstance : public CObject {
 public:
  // State 3, no objects, the initial values of every setting.
  CDataSourceInstance();
  // Saves and destroys what the instance owns (the main dialog first, before
  // the device binding its pages belong to).
  ~CDataSourceInstance() override;
  CDataSourceInstance(const CDataSourceInstance&) = delete;
  CDataSourceInstance& operator=(const CDataSourceInstance&) = delete;

  // ---- TWAIN state and condition code -----------------------------------------
  WORD GetState() const { return m_wState; }
  // Dumps "State change from %d to %d." and takes the new state.
  void SetState(WORD state);
  WORD GetConditionCode() const { return m_wConditionCode; }
  void SetConditionCode(WORD code) { m_wConditionCode = code; }

  // ---- identities ----------------------------------------------------------------
  // The source's own identity with the product name (null or empty: the
  // default name); the name is cut to 33 characters.
  void BuildSourceIdentity(const char* productName);
  pTW_IDENTITY GetSourceIdentity() const { return m_pOwnIdentity; }
  // Copies the application's identity (every field; an unreadable record
  // gives a zeroed copy) and sets the stack-switch permission from it.
  void SetAppIdentity(const TW_IDENTITY* identity);
  pTW_IDENTITY GetAppIdentity() const { return m_pAppIdentity; }
  // The yield flag from the application's product name and the profile,
  // handed to the device (MSG_OPENDS after a successful load).
  void ApplyAppQuirks();
  DWORD GetAppId() const { return m_dwAppId; }
  void SetAppId(DWORD id) { m_dwAppId = id; }

  // ---- device module ---------------------------------------------------------------
  void SetDriverPath(const std::string& path) { m_strDriverPath = path; }
  const std::string& GetDriverPath() const { return m_strDriverPath; }
  // Binds the registered device module: 1 loaded, 0 not (logged, nothing
  // kept, so the next MSG_OPENDS tries again).
  WORD LoadDriver();
  ScannerDS* GetDriver() const { return m_pDriver; }
  // The device's resolution lists as read at load.
  const DWORD* GetStdResList() const { return m_pStdRes; }
  DWORD GetStdResCount() const { return m_dwStdResCount; }
  const DWORD* GetCustomResList() const { return m_pCustomRes; }
  DWORD GetCustomResCount() const { return m_dwCustomResCount; }

  // ---- owned objects -----------------------------------------------------------------
  // Each replaces the object of its kind.
  void CreateControlTriplets();
  void CreateImageTriplets();
  void CreateCapabilities();
  void CreateImageInfo();
  void CreateUI();
  CControlTriplets* GetControlTriplets() const { return m_pControlTriplets; }
  CImageTriplets* GetImageTriplets() const { return m_pImageTriplets; }
  CScannerCapabilityNegotiator* GetCapabilities() const { return m_pNegotiator; }
  CScanParameters* GetScanParameters() const { return m_pScanParameters; }
  CImageInfo* GetImageInfo() const { return m_pImageInfo; }
  CImageStore* GetImageStore() const { return m_pImageStore; }
  void SetImageStore(CImageStore* store) { m_pImageStore = store; }
  CMainUI* GetMainUI() const { return m_pMainUI; }
  // Destroys the main dialog's window and object (MSG_DISABLEDS).
  void DestroyUI();
  // The job's progress dialog goes, and the job forgets it.
  void DropJobProgress();

  // ---- notifications to the application through the Source Manager ------------------
  // MSG_XFERREADY (while the notify flag is on); state 6 when accepted.
  void NotifyXferReady();
  // MSG_CLOSEDSREQ; the answer is ignored.
  void NotifyCloseDSRequest();
  void DisableNotify() { m_wNotify = 0; }
  void EnableNotify() { m_wNotify = 1; }
  WORD GetNotify() const { return m_wNotify; }

  // ---- values kept for the capabilities and transfers ----------------------------------
  int16_t GetXferLimit() const { return m_nXferLimit; }
  void SetXferLimit(int16_t limit) { m_nXferLimit = limit; }
  WORD GetFeederOff() const { return m_wFeederOff; }
  void SetFeederOff(WORD off) { m_wFeederOff = off; }
  BOOL GetIndicators() const { return m_bIndicators; }
  void SetIndicators(BOOL on) { m_bIndicators = on; }
  WORD GetUnits() const { return m_wUnits; }
  void SetUnits(WORD units) { m_wUnits = units; }
  WORD GetXferMech() const { return m_wXferMech; }
  void SetXferMech(WORD mech) { m_wXferMech = mech; }
  WORD GetPageSizeCode() const { return m_wPageSize; }
  void SetPageSizeCode(WORD code) { m_wPageSize = code; }
  WORD GetCancelled() const { return m_wCancelled; }
  void SetCancelled(WORD cancelled) { m_wCancelled = cancelled; }
  // DAT_SETUPFILEXFER's file name: upper case, full path. Until the
  // application names one, "TWAIN.TMP" in the current directory, so a file
  // transfer always has a file to write and the application can ask where.
  std::string GetFileName() const;
  void SetFileName(const std::string& name) { m_strFileName = name; }

  // The six value lists of the capability handlers: the first is used by
  // none; then the accepted orientations, Y resolutions, X resolutions,
  // pixel types and page sizes of the last MSG_SET.
  enum ValueList { kListUnused, kListOrientations, kListYResolutions, kListXResolutions,
                   kListPixelTypes, kListPageSizes, kValueLists };
  std::vector<WORD>& GetValueList(ValueList which) { return m_lists[which]; }

  // The instance's own profile keys ("Crop", "TempPath").
  CProfileKey& GetProfileKey() { return m_profileKey; }

 private:
  void NotifyApplication(WORD msg, bool changeState);

  CProfileKey m_profileKey;
  CControlTriplets* m_pControlTriplets = nullptr;
  CImageTriplets* m_pImageTriplets = nullptr;
  CScannerCapabilityNegotiator* m_pNegotiator = nullptr;
  CScanParameters* m_pScanParameters = nullptr;
  CImageInfo* m_pImageInfo = nullptr;
  ScannerDS* m_pDriver = nullptr;
  CImageStore* m_pImageStore = nullptr;
  CMainUI* m_pMainUI = nullptr;
  int16_t m_nXferLimit = -1;
  WORD m_wFeederOff = 0;
  BOOL m_bIndicators = TRUE;
  WORD m_wUnits = TWUN_INCHES;
  WORD m_wXferMech = TWSX_FILE;
  std::vector<WORD> m_lists[kValueLists];
  WORD m_wPageSize = 0;
  DWORD m_dwAppId = 0;
  WORD m_wConditionCode = TWCC_SUCCESS;
  std::string m_strFileName;
  std::string m_strDriverPath;
  std::string m_strScratch;
  pTW_IDENTITY m_pOwnIdentity = nullptr;
  pTW_IDENTITY m_pAppIdentity = nullptr;
  DWORD* m_pStdRes = nullptr;
  DWORD m_dwStdResCount = 0;
  DWORD* m_pCustomRes = nullptr;
  DWORD m_dwCustomResCount = 0;
  WORD m_wCancelled = 0;
  WORD m_wNotify = 1;
  WORD m_wState = 3;
};
