// Every family's scanners by the native, memory and file transfers at two
// resolutions: every delivered pixel against the chart.
#include <gtest/gtest.h>

#include <string>

#include "chain.h"
#include "twain.h"

namespace fujitsu {
namespace {

struct ScanCase {
  const char* name;
  const Family* family;
  const char* model;
  const char* pixel;
  int type;
  unsigned low, high;  // the two resolutions
};

const ScanCase kScans[] = {
    {"M3096GXi_bw", &kM309x, "M3096GXi", "bw", TWPT_BW, 200, 300},
    {"M3096GXi_grey", &kM309x, "M3096GXi", "gray", TWPT_GRAY, 200, 300},
    {"M3093GX_grey", &kM309x, "M3093GX", "gray", TWPT_GRAY, 200, 300},
    {"M3097G_bw", &kM309x, "M3097G", "bw", TWPT_BW, 200, 300},
    {"SP10C_three_pass_colour", &kScanPartner, "10C", "rgb", TWPT_RGB, 100, 150},
    {"SP10C_grey", &kScanPartner, "10C", "gray", TWPT_GRAY, 100, 150},
    {"SP10_bw", &kScanPartner, "10", "bw", TWPT_BW, 100, 150},
};

class Transfers : public ::testing::TestWithParam<ScanCase> {};

TEST_P(Transfers, EveryTransferAtTwoResolutionsDeliversTheBedsPixels) {
  const ScanCase& c = GetParam();
  ExpectEveryTransfer(*c.family, c.model, c.pixel, c.type, {c.low, c.high});
}

INSTANTIATE_TEST_SUITE_P(Fujitsu, Transfers, ::testing::ValuesIn(kScans),
                         [](const ::testing::TestParamInfo<ScanCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace fujitsu
