// The device module's log writer: every line goes to the engine's log
// through the engine's LOGSTRING, with the log pointer the engine gave the
// device object. While that pointer or the bound LOGSTRING is missing, every
// operation writes nothing and answers 0.
#pragma once

#include <windows.h>

#include "except/log_sink.h"

class CDeviceDriver;

class CDriverLog : public ILogSink {
 public:
  explicit CDriverLog(CDeviceDriver* device);
  virtual ~CDriverLog();

  // The text, unchanged; answers what LOGSTRING answers.
  int WriteLine(const char* text) override;
  // The value as "%lu".
  int WriteNumber(DWORD value);
  // The text of a module string.
  int WriteStringId(UINT id);
  // Label and value as "%s%lu".
  int WriteLabelNumber(const char* label, DWORD value);
  // Six blanks, the label, the value.
  int WriteField(const char* label, DWORD value);
  // "<product>: <m_dwError>", then "<product>: <text>".
  int WriteDriverLine(const char* text);
  // WriteDriverLine(text), then the short settings dump.
  void DumpSettings(const char* text);

  CDeviceDriver* GetDevice() const { return m_pDevice; }

 private:
  bool CanWrite() const;

  CDeviceDriver* m_pDevice;
};
