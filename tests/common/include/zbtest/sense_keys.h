// The SCSI sense keys the tests expect, by name.
#pragma once

namespace zbtest {
namespace sense {

constexpr int kNoSense = 0x0;
constexpr int kNotReady = 0x2;
constexpr int kMediumError = 0x3;
constexpr int kHardwareError = 0x4;
constexpr int kIllegalRequest = 0x5;
constexpr int kUnitAttention = 0x6;
constexpr int kAbortedCommand = 0xB;

}  // namespace sense
}  // namespace zbtest
