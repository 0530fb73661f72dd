// CNikonScanner: the device object of devorla, driving a Nikon CoolScan film
// scanner with its text commands (nikoncmds.h).
//
// The film settings live in the module profile's section "Adjust" and reach
// the scanner anew with every scan's set-up; the tab pages write into the
// fields, the profile is written when the object goes.
//
// The image arrives as answer blocks: gray one byte a pixel, colour pixel-
// interleaved R, G, B (interleave 8). A block longer than the room the
// engine's buffer has left is kept and delivered first by the next Read, so
// nothing is written past the buffer and no data is lost.
//
// Waits are busy waits on the tick-count seam; the ready waits are bounded
// (kNikonReadyTries x 150 ms).
#pragma once

#include <windows.h>

#include <vector>

#include "devframe/scsiscanner.h"

class CNikonFilmGroup;
class CNikonExposureGroup;
class CNikonToneGroup;
class CNikonAreaGroup;
class CNikonUnitGroup;

// TEST UNIT READY tries of a ready wait (x 150 ms = 60 s).
constexpr int kNikonReadyTries = 400;
constexpr DWORD kNikonReadyPollMs = 150;
// Answers StopScan reads and discards at most.
constexpr int kNikonDrainReads = 65535;

class CNikonScanner : public CScsiScanner {
 public:
  explicit CNikonScanner(const char* engineName);
  ~CNikonScanner() override;

  DWORD GetColorInterleave() override;
  WORD StartScan() override;
  DWORD Read(void* buffer, DWORD count) override;
  WORD StopScan() override;
  WORD SetADFPageSize(WORD index) override;
  WORD CreatePages(CTabPageDialog* host) override;
  WORD StartNextPass(WORD) override { return StartPass(); }
  void InitCapabilities() override;
  UINT SenseTextId(CScsiInterface* library) override;

  virtual WORD SendFilmMode();
  virtual WORD SendColorBalance();
  virtual WORD MeasureFilm();
  virtual WORD SetUpScan();
  virtual WORD CheckReady();
  virtual WORD StartPass();
  virtual WORD AbortScan();
  virtual WORD EjectFilm();
  virtual WORD SendAveraging();
  virtual void LoadPaperSizeNames();

  WORD SendExposure();
  WORD SendGainOn();
  WORD SendBrightness();
  WORD SendContrast();
  WORD SendShift();
  void ResetScanner();
  // TEST UNIT READY until it succeeds, 150 ms between tries, at most
  // kNikonReadyTries tries: 1 ready, 0 never.
  WORD WaitReady();
  // The sense text id for a sense key and additional sense code.
  static UINT SenseTextFromCodes(WORD key, WORD asc);

  CNikonFilmGroup* m_pFilmGroup;
  CNikonExposureGroup* m_pExposureGroup;
  CNikonToneGroup* m_pToneGroup;
  CNikonAreaGroup* m_pAreaGroup;
  CNikonUnitGroup* m_pUnitGroup;
  WORD m_wMaxWidth;
  WORD m_wMaxLength;
  WORD m_wBaseResolution;
  WORD m_wBalance[4];
  WORD m_wShift[4];
  WORD m_wGrayBright;
  WORD m_wContrast[3];
  WORD m_wGrayContrast;
  WORD m_wFilmTypeIndex;
  WORD m_wGammaTypeIndex;
  WORD m_wAverageOn;
  WORD m_wExposureTime;

 private:
  void Construct();
  void ReadProfile();
  void WriteProfile();
  // Image bytes a block brought beyond the room of the Read that fetched it.
  std::vector<BYTE> m_carry;
};
