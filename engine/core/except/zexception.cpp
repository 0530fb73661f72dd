#include "except/zexception.h"

#include <cstdio>
#include <cstring>

#include "afx/module.h"

namespace {

zb::ExceptionCompilation s_compilation = zb::ExceptionCompilation::Engine;

// Culprits read from the string table are cut at this length.
const std::size_t kMaxCulpritId = 255;

// Room the shared memory exception keeps for its culprit, so that setting it
// while memory is short never allocates.
const std::size_t kMemoryCulpritRoom = 127;

// The culprit of the memory exception when logging itself ran short.
const char kLogCulprit[] = "CZException::Log";

// Reads a culprit text; an id without text answers false.
bool CulpritText(UINT id, std::string* text) {
  std::string s = afx::LoadString(id);
  if (s.empty()) return false;
  if (s.size() > kMaxCulpritId) s.resize(kMaxCulpritId);
  *text = std::move(s);
  return true;
}

}  // namespace

IMPLEMENT_DYNAMIC(CZException, CException)
IMPLEMENT_DYNAMIC(CZMemoryException, CZException)

// ---------------------------------------------------------------------------
// CZException

CZException::CZException(void* owner, DWORD code, const char* culprit)
    : m_pOwner(owner), m_dwCode(code), m_pfnOwnerLog(nullptr) {
  if (culprit) zb::GuardMemory([&] { m_strCulprit = culprit; });
}

CZException::CZException(void* owner, DWORD code, CulpritId culprit)
    : m_pOwner(owner), m_dwCode(code), m_pfnOwnerLog(nullptr) {
  zb::GuardMemory([&] { CulpritText(culprit.id, &m_strCulprit); });
}

CZException::~CZException() = default;

void* CZException::operator new(std::size_t size) { return AllocateOrThrow(size); }

void CZException::operator delete(void* block) noexcept { FreeAllocated(block); }

void CZException::SetCode(DWORD code) { m_dwCode = code; }

void CZException::SetOwner(void* owner) {
  m_pOwner = owner;
  if (!owner) m_pfnOwnerLog = nullptr;
}

void CZException::SetCulpritId(UINT id) {
  zb::GuardMemory([&] { CulpritText(id, &m_strCulprit); });
}

void CZException::SetCulprit(const char* text) {
  zb::GuardMemory([&] { m_strCulprit = text ? text : ""; });
}

void* CZException::GetOwner() const { return m_pOwner; }

const char* CZException::GetCulprit() const { return m_strCulprit.c_str(); }

const char* CZException::GetErrorName() const { return zb::CommonErrorName(m_dwCode); }

void CZException::Log() {
  if (!GetLog()) return;
  try {
    std::string first = "** exception ";
    first += GetErrorName();
    first += " in ";
    first += GetCulprit();
    first += "!";
    WriteLogLine(first.c_str());
    WriteLogLine("** Culprit:");
    LogDetails();
    WriteLogLine(" ");
  } catch (const std::bad_alloc&) {
    // Logging ran short: the memory exception is logged on this exception's
    // behalf and thrown instead. It lets go of this exception before the
    // throw: the raiser releases it, and a later throw must not meet it.
    CZMemoryException* memory = zb::GetMemoryException();
    memory->SetCode(2);
    memory->BindOwner(static_cast<CZException*>(this));
    memory->SetCulprit(kLogCulprit);
    try {
      memory->Log();
    } catch (...) {
    }
    memory->SetOwner(nullptr);
    throw memory;
  }
}

void CZException::LogDetails() {}

void CZException::WriteLogLine(const char* text) {
  if (zb::GetExceptionCompilation() != zb::ExceptionCompilation::Engine) return;
  if (ILogSink* log = GetLog()) log->WriteLine(text);
}

ILogSink* CZException::GetLog() const { return nullptr; }

// ---------------------------------------------------------------------------
// CZMemoryException

CZMemoryException::CZMemoryException() : CZException(nullptr, 0) {
  m_bAutoDelete = false;
  m_strCulprit.reserve(kMemoryCulpritRoom);
}

CZMemoryException::~CZMemoryException() = default;

void CZMemoryException::SetCulprit(const char* text) {
  std::size_t n = text ? std::strlen(text) : 0;
  if (n > m_strCulprit.capacity()) n = m_strCulprit.capacity();
  m_strCulprit.assign(text ? text : "", n);
}

void CZMemoryException::SetCulpritId(UINT id) {
  char text[kMemoryCulpritRoom + 1];
  int n = LoadStringA(afx::ThisModule(), id, text, sizeof text);
  if (n > 0) SetCulprit(text);
}

ILogSink* CZMemoryException::GetLog() const { return OwnerLog(); }

void CZMemoryException::Log() {
  if (!GetLog()) return;
  char first[150];
  std::snprintf(first, sizeof first, "** exception EX_MEMORY in %s!", GetCulprit());
  WriteLogLine(first);
  WriteLogLine("** Culprit:");
  WriteLogLine("   CZException.");
  WriteLogLine(" ");
}

// ---------------------------------------------------------------------------
// Allocation

void* AllocateOrThrow(std::size_t size) {
  void* block = ::operator new(size ? size : 1, std::nothrow);
  if (!block) zb::ThrowMemoryException();
  return block;
}

void FreeAllocated(void* block) noexcept { ::operator delete(block); }

namespace zb {

void SetExceptionCompilation(ExceptionCompilation kind) { s_compilation = kind; }

ExceptionCompilation GetExceptionCompilation() { return s_compilation; }

const char* CommonErrorName(DWORD code) {
  switch (code) {
    case 0: return "EX_NONE";
    case 1: return "EX_RES_NOT_ALLOC";
    case 2: return "EX_MEMORY";
    case 3: return "EX_NOT_SUPPORTED";
    case 4: return "EX_FILE";
    case 5: return "EX_FILE_READ_ONLY";
    case 6: return "EX_FILE_NOT_FOUND";
    case 7: return "EX_LOG";
    case 9: return "EX_FILE_OPEN";
    case 10: return "EX_ERROR";
    case 11: return "EX_USER_CANCEL";
    default: return "_UNKNOWN_";
  }
}

const char* DeviceErrorName(DWORD code, const char* entryPointName) {
  switch (code) {
    case 0x100: return entryPointName;
    case 0x200: return "EX_NOT_INITIALIZED";
    case 0x300: return "EX_INVALID_PARAMS";
    case 0x400: return "EX_UNUSABLE";
    case 0x500: return "EX_CALLER_NOT_FOUND";
    case 0x600: return "EX_SCAN_FAILED";
    case 0x700: return "EX_PAGE_FAILED";
    default: return CommonErrorName(code);
  }
}

CZMemoryException* GetMemoryException() {
  // Destroyed when the library is unloaded.
  static CZMemoryException s_memory;
  return &s_memory;
}

// Created when the library is loaded, not at the first shortage.
[[maybe_unused]] static CZMemoryException* const s_memoryAtLoad = GetMemoryException();

void ThrowMemoryException() {
  CZMemoryException* memory = GetMemoryException();
  memory->SetCode(2);
  memory->SetOwner(nullptr);
  memory->SetCulprit(nullptr);
  memory->Log();
  throw memory;
}

bool IsMemoryException(const CException* e) {
  return e && e->IsKindOf(RUNTIME_CLASS(CZMemoryException));
}

}  // namespace zb
