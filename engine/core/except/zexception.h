// The program's own exception family: CZException and the one shared memory
// exception of each library, with the allocation routine and the helpers
// that turn an out-of-memory condition into that shared object.
//
// This library is built into the engine and into every device module; each
// gets its own copy of the library-wide state (the memory exception, the
// compilation switch below).
//
// Raising an exception: allocate and construct it with `new` (the family's
// operator new goes through AllocateOrThrow), call its Log(), throw the
// pointer. zb::Raise(e) does the last two and releases `e` should logging run
// out of memory. The catch frame that finally handles an exception calls
// Delete() on it; the shared memory exception survives Delete().
//
// Out of memory in our own code: wrap an allocation that may throw
// std::bad_alloc (strings, containers, plain `new`) in zb::GuardMemory, or
// create objects with zb::NewOrThrow<T>(...); both turn std::bad_alloc into a
// throw of this library's CZMemoryException. Raw blocks come from
// AllocateOrThrow and go back through FreeAllocated.
#pragma once

#include <windows.h>

#include <cstddef>
#include <new>
#include <string>
#include <utility>

#include "afx/exception.h"
#include "except/log_sink.h"

// A culprit given as a string-table id of the library the code is built into.
struct CulpritId {
  UINT id;
};

class CZException : public CException {
  DECLARE_DYNAMIC(CZException)

 public:
  // Owner: the object on whose behalf the exception is raised (may be null);
  // culprit: a text copied into the exception (null: none).
  CZException(void* owner, DWORD code, const char* culprit = nullptr);
  CZException(void* owner, DWORD code, CulpritId culprit);
  ~CZException() override;

  virtual void SetCode(DWORD code);
  // Sets the owner. An exception whose log is its owner's keeps the owner's
  // class it was bound with (BindOwner); null unbinds it.
  virtual void SetOwner(void* owner);
  // The culprit becomes the text of the id (at most 255 characters); an id
  // without text leaves it as it was.
  virtual void SetCulpritId(UINT id);
  virtual void SetCulprit(const char* text);
  virtual void* GetOwner() const;
  virtual const char* GetCulprit() const;
  virtual const char* GetErrorName() const;
  // Writes "** exception <name> in <culprit>!", "** Culprit:", the details of
  // LogDetails and " " through WriteLogLine, when GetLog answers a log.
  virtual void Log();
  virtual void LogDetails();
  virtual void WriteLogLine(const char* text);
  // The log this exception writes to; a plain CZException has none.
  virtual ILogSink* GetLog() const;

  DWORD GetCode() const { return m_dwCode; }

  // Makes every CZException usable as an owner (the memory exception's owner
  // is the exception whose logging ran out of memory).
  ILogSink* GetExceptionLog() const { return GetLog(); }

  // Binds an owner whose class offers `ILogSink* GetExceptionLog() const`
  // (an object of the family, the engine's device binding, a device object):
  // subclasses whose log is their owner's answer it through OwnerLog().
  template <class Owner>
  void BindOwner(Owner* owner) {
    m_pOwner = const_cast<void*>(static_cast<const void*>(owner));
    m_pfnOwnerLog = owner ? &LogOfOwner<Owner> : nullptr;
  }

  // Every object of the family is allocated with AllocateOrThrow.
  static void* operator new(std::size_t size);
  static void operator delete(void* block) noexcept;

 protected:
  ILogSink* OwnerLog() const { return m_pOwner && m_pfnOwnerLog ? m_pfnOwnerLog(m_pOwner) : nullptr; }

  void* m_pOwner;
  std::string m_strCulprit;
  DWORD m_dwCode;

 private:
  template <class Owner>
  static ILogSink* LogOfOwner(void* owner) {
    return static_cast<const Owner*>(owner)->GetExceptionLog();
  }
  ILogSink* (*m_pfnOwnerLog)(void* owner);
};

// The one exception object of a library that is not created per throw: every
// out-of-memory condition throws it, no catch frame deletes it (auto-delete
// off), and each throw sets its state afresh, so it never carries the owner
// of an earlier failure into a later one.
class CZMemoryException : public CZException {
  DECLARE_DYNAMIC(CZMemoryException)

 public:
  CZMemoryException();
  ~CZMemoryException() override;

  // "** exception EX_MEMORY in <culprit>!", "** Culprit:", "   CZException."
  // and " " to its owner's log; composes in a fixed buffer, allocates nothing.
  void Log() override;
  // The owner exception's log; none without an owner.
  ILogSink* GetLog() const override;
  // Kept within the capacity reserved at construction: no allocation.
  void SetCulprit(const char* text) override;
  void SetCulpritId(UINT id) override;
};

// Allocates `size` bytes from the library's heap; out of memory throws the
// shared memory exception.
void* AllocateOrThrow(std::size_t size);
void FreeAllocated(void* block) noexcept;

namespace zb {

// Which compilation of the family this library is. In the engine the base
// WriteLogLine writes to GetLog(); in a device module it writes nothing, so
// that only the device's own exception class writes log lines there. A device
// module sets DeviceModule once when it is loaded; the default is Engine.
enum class ExceptionCompilation { Engine, DeviceModule };
void SetExceptionCompilation(ExceptionCompilation kind);
ExceptionCompilation GetExceptionCompilation();

// The names of the codes common to every class: 0 "EX_NONE" .. 11
// "EX_USER_CANCEL", "_UNKNOWN_" for any other code.
const char* CommonErrorName(DWORD code);

// The codes of a device failure, which the engine's binding and the device
// modules share: 0x100 `entryPointName` (the two libraries name it
// differently), 0x200 "EX_NOT_INITIALIZED", 0x300 "EX_INVALID_PARAMS", 0x400
// "EX_UNUSABLE", 0x500 "EX_CALLER_NOT_FOUND", 0x600 "EX_SCAN_FAILED", 0x700
// "EX_PAGE_FAILED"; the common names for any other code.
const char* DeviceErrorName(DWORD code, const char* entryPointName);

// This library's shared memory exception.
CZMemoryException* GetMemoryException();

// Throws the shared memory exception for a failed allocation: code 2, no
// owner, no culprit (so it writes no log lines), then Log() and throw.
[[noreturn]] void ThrowMemoryException();

// Logs `e` and throws it as its own class. Should logging run out of memory,
// `e` is released and the shared memory exception is thrown instead.
template <class E>
[[noreturn]] void Raise(E* e) {
  try {
    e->Log();
  } catch (...) {
    if (static_cast<CException*>(e) != GetMemoryException()) e->Delete();
    throw;
  }
  throw e;
}

// True for a memory exception of the family.
bool IsMemoryException(const CException* e);

// Runs f(); std::bad_alloc becomes a throw of the shared memory exception.
template <class F>
decltype(auto) GuardMemory(F&& f) {
  try {
    return std::forward<F>(f)();
  } catch (const std::bad_alloc&) {
    ThrowMemoryException();
  }
}

// `new T(args...)` with std::bad_alloc turned into the memory exception.
template <class T, class... Args>
T* NewOrThrow(Args&&... args) {
  return GuardMemory([&] { return new T(std::forward<Args>(args)...); });
}

}  // namespace zb
