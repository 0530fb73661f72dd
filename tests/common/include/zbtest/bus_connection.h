// One connection of a test to ZQJASP16.DLL's simulated bus, as the tests of
// the simulated scanners and of the library drive it: the library loaded
// once a program, the bus reset and a connection opened before each test,
// the connection closed and the bus reset after it; one command run through
// the library's steps as a caller runs them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "zbtest/zqjasp_library.h"

namespace zbtest {

// The outcome of one command: whether it succeeded, the status record, and
// the raw sense bytes the record pointed at (copied before the connection
// was released).
struct BusCommand {
  bool ok = false;
  ScsiStatus status{};
  std::vector<uint8_t> sense;
};

class BusConnectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(L().module || L().Load()) << "ZQJASP16.DLL or one of its exports is missing";
    ASSERT_EQ(1, L().SimReset());
    m_conn = L().Open();
    ASSERT_NE(0u, m_conn);
  }
  void TearDown() override {
    if (m_conn) L().Close(m_conn);
    L().SimReset();
  }
  static ZqLibrary& L() { return TheZqLibrary(); }

  // A target of `family` at that address, selected on the connection.
  void AddSelected(uint16_t host, uint16_t target, const char* family, const std::string& settings) {
    ASSERT_EQ(1, L().SimAddTarget(host, target, 0, family, settings.c_str())) << L().LastError();
    ScsiAddress a{host, target, 0};
    ASSERT_EQ(1, L().Select(&a, m_conn));
  }
  // The CDB, the data buffer, execution in the library's transfer `mode`,
  // the status and sense, the connection released.
  BusCommand Execute(const std::vector<uint8_t>& cdb, void* buffer, uint32_t length, uint16_t mode) {
    BusCommand r;
    EXPECT_EQ(1, L().SetCdb(cdb.data(), uint32_t(cdb.size()), m_conn));
    L().SetBuffer(buffer, length, m_conn);
    r.ok = L().Execute(mode, m_conn) != 0;
    EXPECT_EQ(1, L().GetStatus(&r.status, m_conn));
    uint32_t n = 0;
    EXPECT_EQ(1, L().SimQueryConnection(m_conn, "senselength", &n)) << L().LastError();
    if (r.status.lpSenseData) r.sense.assign(r.status.lpSenseData, r.status.lpSenseData + n);
    L().Release(m_conn);
    return r;
  }

  uint32_t m_conn = 0;
};

}  // namespace zbtest
