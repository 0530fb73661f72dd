// The image store's line writer and the two exception classes of the store.
#pragma once

#include <cstdint>
#include <string>

#include "image_core.h"

// Writes the store's diagnostic lines through the engine's error log; a null
// log silences every writer. A line that cannot be built (memory) raises a
// CZImageLogException, already logged.
class ImageLog {
 public:
  explicit ImageLog(CErrorLog* log) : m_pLog(log) {}
  CErrorLog* GetLog() const { return m_pLog; }

  void Write(const char* text);
  void WriteNumber(uint32_t n);
  void WriteTextNumber(const char* text, uint32_t n);
  void WriteField(const char* text, uint32_t n);
  void WriteId(unsigned id);
  void WriteIdNumber(unsigned id, uint32_t n);
  void WriteFieldId(unsigned id, uint32_t n);

 private:
  void Line(const char* format, const char* text, uint32_t n);
  std::string Load(unsigned id);
  [[noreturn]] void Fail();
  CErrorLog* m_pLog;
};

class CImageStore;

class CZImageException : public CZException {
  DECLARE_DYNAMIC(CZImageException)
 public:
  enum : uint32_t {
    EX_MEMORY = 2,
    EX_FILE = 4,
    EX_FILE_READ_ONLY = 5,
    EX_FILE_NOT_FOUND = 6,
    EX_LOG = 7,
    EX_FILE_OPEN = 9,
    EX_OUT_OF_SEQ = 0x100,
    EX_FILE_SEEK = 0x200,
    EX_FILE_READ = 0x300,
    EX_FILE_WRITE = 0x400,
    EX_ILLEGAL_SIZE = 0x500,
    EX_BAD_DATA_TYPE = 0x600,
    EX_BAD_TRANSFORM = 0xC00,
  };
  CZImageException(CImageStore* owner, uint32_t code);
  ~CZImageException() override;
  const char* GetErrorName() const override;
  // The error log of the owner store's image log; none without an owner.
  ILogSink* GetLog() const override;
  // The owner store's image dump.
  void LogDetails() override;
  CImageStore* GetStore() const;
};

class CZImageLogException : public CZException {
  DECLARE_DYNAMIC(CZImageLogException)
 public:
  CZImageLogException(ImageLog* owner, uint32_t code);
  ~CZImageLogException() override;
  ILogSink* GetLog() const override;
  // "   ImageLog."
  void LogDetails() override;
};
