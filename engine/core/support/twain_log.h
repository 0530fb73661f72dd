// Readable dumps of the TWAIN traffic in the error log: triplets, return and
// condition codes, identities and state changes. Each dump is built whole
// and written with one CErrorLog::WriteLine; only the triplet dump begins
// with a line break, none ends with one.
#pragma once

#include <windows.h>

#include <string>

#include "twain.h"

class CErrorLog;

class CTwainLogFormatter {
 public:
  CTwainLogFormatter();
  ~CTwainLogFormatter();

  // Takes the log (not owned); a null log answers 0 and changes nothing.
  int SetLog(CErrorLog* log);

  // "State change from <old> to <new>."; needs only a log (a disabled log
  // drops the text itself).
  int LogStateChange(short oldState, short newState);
  // The dumps below write nothing and answer 0 without a log or while the
  // log is disabled.
  int LogReturnCode(TW_UINT16 rc);
  int LogConditionCode(TW_UINT16 cc);
  int LogTriplet(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg);
  // An identity is dumped once: a record whose Id equals the last one dumped
  // (shared by all formatters, starting at 1000) writes nothing. The last Id
  // is taken even while the log is disabled. An unreadable record is ignored.
  int LogIdentity(const TW_IDENTITY* identity);

  // The Id of the last identity dumped (library-wide).
  static TW_UINT32 GetLastIdentity();
  // Tests only: puts the library-wide value back to its start, 1000.
  static void ResetLastIdentityForTest();

 private:
  bool CanDump() const;
  int Write();
  void AppendNumber(const char* format, long value);
  void AppendUnsigned(unsigned long value);

  CErrorLog* m_pLog;
  std::string m_strText;
  char m_szNumber[256];
};
