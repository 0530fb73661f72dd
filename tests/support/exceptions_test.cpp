#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "afx/catchall.h"
#include "except/driver_exception.h"
#include "except/zexception.h"
#include "support/error_log.h"
#include "support/profile.h"
#include "support/scanner_ds_exception.h"
#include "support/string_ids.h"
#include "support/temp_files.h"
#include "support_test.h"

using supporttest::LineSink;
using supporttest::ReadBytes;
using supporttest::ScratchDir;

namespace {

typedef std::vector<std::string> Lines;

// Stand-ins for the owners: the engine's device binding and a device object.
struct FakeBinding {
  ILogSink* log = nullptr;
  ILogSink* GetExceptionLog() const { return log; }
};

struct FakeDevice {
  ILogSink* log = nullptr;
  ILogSink* GetExceptionLog() const { return log; }
  void DumpState(const char* text) {
    log->WriteLine((std::string("state: ") + text).c_str());
    log->WriteLine("      scanner type: 1");
  }
};

// Counts the objects of a class of the family that are destroyed.
int s_destroyed = 0;
class CCountedException : public CZScannerDSException {
 public:
  CCountedException(FakeBinding* owner, DWORD code, const char* culprit) : CZScannerDSException(owner, code, culprit) {}
  ~CCountedException() override { ++s_destroyed; }
};

// The device compilation for one test, then back to the engine's.
struct DeviceCompilation {
  DeviceCompilation() { zb::SetExceptionCompilation(zb::ExceptionCompilation::DeviceModule); }
  ~DeviceCompilation() { zb::SetExceptionCompilation(zb::ExceptionCompilation::Engine); }
};

template <class F>
CException* Caught(F&& f) {
  try {
    f();
  } catch (CException* e) {
    return e;
  }
  return nullptr;
}

const std::size_t kHuge = (std::size_t)INT_MAX;  // more than a 32-bit process can have

TEST(ExceptionNames, EveryClassNamesItsCodes) {
  FakeBinding binding;
  FakeDevice device;
  CZException plain(nullptr, 0);
  CZScannerDSException engine(&binding, 0, "x");
  CZDriverException driver(&device, 0, "", "x");
  CZMemoryException* memory = zb::GetMemoryException();
  struct Case {
    DWORD code;
    const char* plain;
    const char* engine;
    const char* driver;
  } cases[] = {
      {0, "EX_NONE", "EX_NONE", "EX_NONE"},
      {1, "EX_RES_NOT_ALLOC", "EX_RES_NOT_ALLOC", "EX_RES_NOT_ALLOC"},
      {2, "EX_MEMORY", "EX_MEMORY", "EX_MEMORY"},
      {3, "EX_NOT_SUPPORTED", "EX_NOT_SUPPORTED", "EX_NOT_SUPPORTED"},
      {4, "EX_FILE", "EX_FILE", "EX_FILE"},
      {5, "EX_FILE_READ_ONLY", "EX_FILE_READ_ONLY", "EX_FILE_READ_ONLY"},
      {6, "EX_FILE_NOT_FOUND", "EX_FILE_NOT_FOUND", "EX_FILE_NOT_FOUND"},
      {7, "EX_LOG", "EX_LOG", "EX_LOG"},
      {8, "_UNKNOWN_", "_UNKNOWN_", "_UNKNOWN_"},
      {9, "EX_FILE_OPEN", "EX_FILE_OPEN", "EX_FILE_OPEN"},
      {10, "EX_ERROR", "EX_ERROR", "EX_ERROR"},
      {11, "EX_USER_CANCEL", "EX_USER_CANCEL", "EX_USER_CANCEL"},
      {12, "_UNKNOWN_", "_UNKNOWN_", "_UNKNOWN_"},
      {0x100, "_UNKNOWN_", "EX_ENTRY_POINT", "EX_NO_ENTRY_POINT"},
      {0x200, "_UNKNOWN_", "EX_NOT_INITIALIZED", "EX_NOT_INITIALIZED"},
      {0x300, "_UNKNOWN_", "EX_INVALID_PARAMS", "EX_INVALID_PARAMS"},
      {0x400, "_UNKNOWN_", "EX_UNUSABLE", "EX_UNUSABLE"},
      {0x500, "_UNKNOWN_", "EX_CALLER_NOT_FOUND", "EX_CALLER_NOT_FOUND"},
      {0x600, "_UNKNOWN_", "EX_SCAN_FAILED", "EX_SCAN_FAILED"},
      {0x700, "_UNKNOWN_", "EX_PAGE_FAILED", "EX_PAGE_FAILED"},
      {0x800, "_UNKNOWN_", "_UNKNOWN_", "_UNKNOWN_"},
      {0x101, "_UNKNOWN_", "_UNKNOWN_", "_UNKNOWN_"},
      {0x10000, "_UNKNOWN_", "_UNKNOWN_", "_UNKNOWN_"},
      {0x10002, "_UNKNOWN_", "_UNKNOWN_", "_UNKNOWN_"},
  };
  DWORD memoryCode = memory->GetCode();
  for (const Case& c : cases) {
    plain.SetCode(c.code);
    engine.SetCode(c.code);
    driver.SetCode(c.code);
    memory->SetCode(c.code);
    EXPECT_STREQ(c.plain, plain.GetErrorName()) << c.code;
    EXPECT_STREQ(c.engine, engine.GetErrorName()) << c.code;
    EXPECT_STREQ(c.driver, driver.GetErrorName()) << c.code;
    EXPECT_STREQ(c.plain, memory->GetErrorName()) << c.code;
  }
  memory->SetCode(memoryCode);
}

TEST(ExceptionClasses, RunTimeClassRecords) {
  FakeBinding binding;
  FakeDevice device;
  CZException plain(nullptr, 0);
  CZScannerDSException engine(&binding, 0, "x");
  CZDriverException driver(&device, 0, "", "x");
  CZPathHelpException path(256);
  struct Case {
    const CZException* e;
    const char* name;
    const CRuntimeClass* base;
  } cases[] = {
      {&plain, "CZException", RUNTIME_CLASS(CException)},
      {zb::GetMemoryException(), "CZMemoryException", RUNTIME_CLASS(CZException)},
      {&engine, "CZScannerDSException", RUNTIME_CLASS(CZException)},
      {&driver, "CZDriverException", RUNTIME_CLASS(CZException)},
      {&path, "CZPathHelpException", RUNTIME_CLASS(CZException)},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(c.name, c.e->GetRuntimeClass()->m_lpszClassName);
    EXPECT_EQ(c.base, c.e->GetRuntimeClass()->m_pBaseClass) << c.name;
    EXPECT_TRUE(c.e->IsKindOf(RUNTIME_CLASS(CZException))) << c.name;
  }
  EXPECT_FALSE(engine.IsKindOf(RUNTIME_CLASS(CZMemoryException)));
  EXPECT_TRUE(zb::IsMemoryException(zb::GetMemoryException()));
  EXPECT_FALSE(zb::IsMemoryException(&engine));
  EXPECT_FALSE(zb::IsMemoryException(nullptr));
}

TEST(ExceptionLog, LinesOfEachClass) {
  LineSink sink;
  FakeBinding binding;
  binding.log = &sink;
  FakeDevice device;
  device.log = &sink;
  struct Case {
    const char* what;
    std::function<CZException*()> make;
    Lines lines;
  } cases[] = {
      {"binding exception",
       [&] { return new CZScannerDSException(&binding, 0x300, "ScannerDS::SetRes"); },
       {"** exception EX_INVALID_PARAMS in ScannerDS::SetRes!", "** Culprit:", " "}},
      {"device error code passed to the binding",
       [&] { return new CZScannerDSException(&binding, 0x100, "ScannerDS::InitLibrary"); },
       {"** exception EX_ENTRY_POINT in ScannerDS::InitLibrary!", "** Culprit:", " "}},
      {"culprit id with text",
       [&] { return new CZScannerDSException(&binding, 10, CulpritId{IDS_KEY_CROP}); },
       {"** exception EX_ERROR in Crop!", "** Culprit:", " "}},
      {"culprit id without text",
       [&] { return new CZScannerDSException(&binding, 10, CulpritId{1}); },
       {"** exception EX_ERROR in !", "** Culprit:", " "}},
      {"no culprit", [&] { return new CZScannerDSException(&binding, 8, nullptr); },
       {"** exception _UNKNOWN_ in !", "** Culprit:", " "}},
      {"device exception with its state dump",
       [&] { return new CZDriverException(&device, 0x600, "reading", "CScsiScanner::Read"); },
       {"** exception EX_SCAN_FAILED in CScsiScanner::Read!", "** Culprit:", "state: reading",
        "      scanner type: 1", " "}},
      {"binding exception without owner", [&] { return new CZScannerDSException(nullptr, 0x300, "x"); }, {}},
      {"device exception without owner", [&] { return new CZDriverException(nullptr, 0x300, "d", "x"); }, {}},
      {"plain exception never logs", [&] { return new CZException(&binding, 10, "x"); }, {}},
      {"path exception never logs", [&] { return new CZPathHelpException(256); }, {}},
  };
  for (const Case& c : cases) {
    sink.lines.clear();
    CZException* e = c.make();
    e->Log();
    EXPECT_EQ(c.lines, sink.lines) << c.what;
    e->Delete();
  }
}

TEST(ExceptionLog, LinesInTheErrorLogFollowEachOther) {
  ScratchDir dir;
  supporttest::FileLog log(dir.File("dscore.log"));
  FakeBinding binding;
  binding.log = &log;
  CException* e = Caught([&] { zb::Raise(new CZScannerDSException(&binding, 0x200, "ScannerDS::GetWindow")); });
  ASSERT_NE(nullptr, e);
  EXPECT_TRUE(e->IsKindOf(RUNTIME_CLASS(CZScannerDSException)));
  e->Delete();
  EXPECT_EQ("** exception EX_NOT_INITIALIZED in ScannerDS::GetWindow!** Culprit: ", ReadBytes(dir.File("dscore.log")));
}

TEST(ExceptionLog, OwnerAndCulpritCanChange) {
  LineSink sink;
  FakeBinding binding;
  binding.log = &sink;
  CZScannerDSException* e = new CZScannerDSException(nullptr, 0x400, "first");
  e->Log();
  EXPECT_TRUE(sink.lines.empty());
  e->BindOwner(&binding);
  EXPECT_EQ(&binding, e->GetOwner());
  e->SetCulprit("ScannerDS::StartScan");
  e->Log();
  e->SetCulpritId(1);  // no text: unchanged
  EXPECT_STREQ("ScannerDS::StartScan", e->GetCulprit());
  e->SetCulpritId(IDS_KEY_TEMPPATH);
  EXPECT_STREQ("TempPath", e->GetCulprit());
  e->SetOwner(nullptr);
  e->Log();
  EXPECT_EQ((Lines{"** exception EX_UNUSABLE in ScannerDS::StartScan!", "** Culprit:", " "}), sink.lines);
  e->Delete();
}

TEST(ExceptionLog, ThrownAsTheirOwnClass) {
  FakeBinding binding;
  try {
    zb::Raise(new CZScannerDSException(&binding, 0x300, "x"));
  } catch (CZScannerDSException* e) {
    EXPECT_EQ(0x300u, e->GetCode());
    e->Delete();
    return;
  } catch (...) {
  }
  ADD_FAILURE() << "not caught as CZScannerDSException";
}

TEST(ExceptionLog, DeviceCompilationLogsOnlyTheDeviceClass) {
  DeviceCompilation device;
  LineSink sink;
  FakeBinding binding;
  binding.log = &sink;
  FakeDevice dev;
  dev.log = &sink;
  CZScannerDSException* plain = new CZScannerDSException(&binding, 0x300, "x");
  plain->Log();
  plain->Delete();
  EXPECT_TRUE(sink.lines.empty());
  CZDriverException* driver = new CZDriverException(&dev, 0x300, "d", "CDeviceDriver::SetRes");
  driver->Log();
  driver->Delete();
  EXPECT_EQ((Lines{"** exception EX_INVALID_PARAMS in CDeviceDriver::SetRes!", "** Culprit:", "state: d",
                   "      scanner type: 1", " "}),
            sink.lines);
  // A memory shortage while a device exception logs throws the memory
  // exception without lines of its own.
  sink.lines.clear();
  sink.failAt = 1;
  CException* e = Caught([&] { zb::Raise(new CZDriverException(&dev, 10, "d", "c")); });
  EXPECT_EQ(zb::GetMemoryException(), e);
  EXPECT_EQ((Lines{"** exception EX_ERROR in c!"}), sink.lines);
}

TEST(MemoryException, OneSharedObjectForEveryAllocationFailure) {
  CException* first = Caught([] { AllocateOrThrow(kHuge); });
  ASSERT_NE(nullptr, first);
  EXPECT_EQ(zb::GetMemoryException(), first);
  EXPECT_FALSE(first->IsAutoDelete());
  first->Delete();  // a catch frame's Delete leaves it alone
  CZMemoryException* memory = zb::GetMemoryException();
  EXPECT_EQ(2u, memory->GetCode());
  EXPECT_EQ(nullptr, memory->GetOwner());
  EXPECT_EQ(nullptr, memory->GetLog());
  CException* second = Caught([] { AllocateOrThrow(kHuge); });
  EXPECT_EQ(first, second);
  EXPECT_EQ(2u, memory->GetCode());
  // The frames at the library boundary stop it without deleting it.
  EXPECT_EQ(-1, afx::CatchAll(-1, []() -> int {
              AllocateOrThrow(kHuge);
              return 0;
            }));
  EXPECT_STREQ("CZMemoryException", memory->GetRuntimeClass()->m_lpszClassName);
  void* block = AllocateOrThrow(0);
  EXPECT_NE(nullptr, block);
  FreeAllocated(block);
}

TEST(MemoryException, BadAllocOfOurOwnAllocationsBecomesIt) {
  struct Thrower {
    Thrower() { throw std::bad_alloc(); }
  };
  struct Case {
    const char* what;
    std::function<void()> run;
  } cases[] = {
      {"GuardMemory", [] { zb::GuardMemory([] { throw std::bad_alloc(); }); }},
      {"a buffer too large", [] { zb::GuardMemory([] { std::vector<char> v; v.reserve(kHuge); }); }},
      {"NewOrThrow", [] { delete zb::NewOrThrow<Thrower>(); }},
      {"ThrowMemoryException", [] { zb::ThrowMemoryException(); }},
  };
  for (const Case& c : cases) EXPECT_EQ(zb::GetMemoryException(), Caught(c.run)) << c.what;
  EXPECT_EQ(5, zb::GuardMemory([] { return 5; }));
  int* n = zb::NewOrThrow<int>(7);
  EXPECT_EQ(7, *n);
  delete n;
}

TEST(MemoryException, LoggingRunsShortWithoutLeavingAStaleOwner) {
  LineSink sink;
  FakeBinding binding;
  binding.log = &sink;
  s_destroyed = 0;
  sink.failAt = 0;  // the first line of the exception cannot be written
  CException* e = Caught([&] { zb::Raise(new CCountedException(&binding, 0x600, "ScannerDS::Read")); });
  CZMemoryException* memory = zb::GetMemoryException();
  EXPECT_EQ(memory, e);
  EXPECT_EQ(2u, memory->GetCode());
  EXPECT_STREQ("CZException::Log", memory->GetCulprit());
  // Logged on the failing exception's behalf, to its log.
  EXPECT_EQ((Lines{"** exception EX_MEMORY in CZException::Log!", "** Culprit:", "   CZException.", " "}), sink.lines);
  // The exception that was being raised is released, not thrown, and the
  // memory exception holds no pointer to it.
  EXPECT_EQ(1, s_destroyed);
  EXPECT_EQ(nullptr, memory->GetOwner());
  EXPECT_EQ(nullptr, memory->GetLog());
  // A later allocation failure writes nothing and meets no stale owner.
  sink.lines.clear();
  EXPECT_EQ(memory, Caught([] { AllocateOrThrow(kHuge); }));
  EXPECT_TRUE(sink.lines.empty());
  EXPECT_STREQ("", memory->GetCulprit());
}

TEST(MemoryException, OwnerlessExceptionWritesNothingWhenMemoryIsShort) {
  LineSink sink;
  sink.failAt = 0;  // would run short at its first line
  FakeBinding binding;
  binding.log = &sink;
  CZScannerDSException e(nullptr, 0x300, "x");
  EXPECT_NO_THROW(e.Log());
  e.SetOwner(&binding);  // an owner of unknown class: still no log
  EXPECT_NO_THROW(e.Log());
  EXPECT_TRUE(sink.lines.empty());
  EXPECT_EQ(0, sink.failAt);  // never asked to write
}

TEST(MemoryException, LongCulpritStaysInItsBuffer) {
  LineSink sink;
  FakeBinding binding;
  binding.log = &sink;
  CZScannerDSException owner(&binding, 1, "x");
  CZMemoryException* memory = zb::GetMemoryException();
  memory->BindOwner(static_cast<CZException*>(&owner));
  std::string culprit(400, 'c');
  memory->SetCulprit(culprit.c_str());
  memory->Log();
  memory->SetOwner(nullptr);
  ASSERT_EQ(4u, sink.lines.size());
  EXPECT_EQ(0u, sink.lines[0].find("** exception EX_MEMORY in ccc"));
  EXPECT_LT(sink.lines[0].size(), 150u);
  memory->SetCulprit(nullptr);
}

}  // namespace
