// The capability negotiator base: the id-to-handler table, the state checks,
// the MSG_SET container guards, the reply makers and what a call leaves
// behind when a handler fails or throws.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include "caps_common/capability_negotiator.h"
#include "caps_fixture.h"
#include "except/zexception.h"

using namespace capstest;

namespace {

#define ZB_ALL_HANDLERS(X)                                                                                \
  X(OnAuthor) X(OnAutoFeed) X(OnCaption) X(OnClearPage) X(OnExtendedCaps) X(OnFeederEnabled)             \
  X(OnFeederLoaded) X(OnFeedPage) X(OnIndicators) X(OnRewindPage) X(OnSupportedCaps) X(OnTimeDate)       \
  X(OnXferCount) X(OnAutoBright) X(OnBitDepth) X(OnBitDepthReduction) X(OnBitOrder) X(OnBitOrderCodes)   \
  X(OnBrightness) X(OnCcittKFactor) X(OnCompression) X(OnContrast) X(OnCustHalftone) X(OnExposureTime)   \
  X(OnFilter) X(OnFlashUsed) X(OnFrames) X(OnGamma) X(OnHalftones) X(OnHighlight) X(OnImageFileFormat)   \
  X(OnJpegPixelType) X(OnLampState) X(OnLightPath) X(OnLightSource) X(OnMaxFrames) X(OnOrientation)      \
  X(OnPhysicalHeight) X(OnPhysicalWidth) X(OnPixelFlavor) X(OnPixelFlavorCodes) X(OnPixelType)           \
  X(OnPlanarChunky) X(OnRotation) X(OnShadow) X(OnSupportedSizes) X(OnThreshold) X(OnTiles) X(OnTimeFill) \
  X(OnUnits) X(OnXferMech) X(OnXNativeResolution) X(OnXResolution) X(OnXScaling) X(OnYNativeResolution)  \
  X(OnYResolution) X(OnYScaling) X(OnUnknownCap)

// Every handler answers success and says who it is.
class CRecorder : public CCapabilityNegotiator {
 public:
  WORD GetState() override { return state; }
#define ZB_RECORD(name)                                   \
  WORD name(WORD, pTW_CAPABILITY) override {              \
    called = #name;                                       \
    return TWRC_SUCCESS;                                  \
  }
  ZB_ALL_HANDLERS(ZB_RECORD)
#undef ZB_RECORD

  WORD state = 4;
  std::string called;
};

// The handler of every id, as the table maps them.
std::map<WORD, std::string> ExpectedHandlers() {
  std::map<WORD, std::string> m = {
      {0x0001, "OnXferCount"},         {0x0100, "OnCompression"},      {0x0101, "OnPixelType"},
      {0x0102, "OnUnits"},             {0x0103, "OnXferMech"},         {0x1000, "OnAuthor"},
      {0x1001, "OnCaption"},           {0x1002, "OnFeederEnabled"},    {0x1003, "OnFeederLoaded"},
      {0x1004, "OnTimeDate"},          {0x1005, "OnSupportedCaps"},    {0x1006, "OnExtendedCaps"},
      {0x1007, "OnAutoFeed"},          {0x1008, "OnClearPage"},        {0x1009, "OnFeedPage"},
      {0x100A, "OnRewindPage"},        {0x100B, "OnIndicators"},       {0x1100, "OnAutoBright"},
      {0x1101, "OnBrightness"},        {0x1102, "OnUnknownCap"},       {0x1103, "OnContrast"},
      {0x1104, "OnCustHalftone"},      {0x1105, "OnExposureTime"},     {0x1106, "OnFilter"},
      {0x1107, "OnFlashUsed"},         {0x1108, "OnGamma"},            {0x1109, "OnHalftones"},
      {0x110A, "OnHighlight"},         {0x110B, "OnUnknownCap"},       {0x110C, "OnImageFileFormat"},
      {0x110D, "OnLampState"},         {0x110E, "OnLightSource"},      {0x110F, "OnUnknownCap"},
      {0x1110, "OnOrientation"},       {0x1111, "OnPhysicalWidth"},    {0x1112, "OnPhysicalHeight"},
      {0x1113, "OnShadow"},            {0x1114, "OnFrames"},           {0x1115, "OnUnknownCap"},
      {0x1116, "OnXNativeResolution"}, {0x1117, "OnYNativeResolution"}, {0x1118, "OnXResolution"},
      {0x1119, "OnYResolution"},       {0x111A, "OnMaxFrames"},        {0x111B, "OnTiles"},
      {0x111C, "OnBitOrder"},          {0x111D, "OnCcittKFactor"},     {0x111E, "OnLightPath"},
      {0x111F, "OnPixelFlavor"},       {0x1120, "OnPlanarChunky"},     {0x1121, "OnRotation"},
      {0x1122, "OnSupportedSizes"},    {0x1123, "OnThreshold"},        {0x1124, "OnXScaling"},
      {0x1125, "OnYScaling"},          {0x1126, "OnBitOrderCodes"},    {0x1127, "OnPixelFlavorCodes"},
      {0x1128, "OnJpegPixelType"},     {0x1129, "OnUnknownCap"},       {0x112A, "OnTimeFill"},
      {0x112B, "OnBitDepth"},          {0x112C, "OnBitDepthReduction"},
  };
  return m;
}

bool RepliesClear(const CCapabilityNegotiator& n) {
  return !n.GetOneValueReply() && !n.GetEnumerationReply() && !n.GetArrayReply() && !n.GetRangeReply();
}

TEST(HandlerTable, EveryIdReachesItsHandlerOrNone) {
  std::map<WORD, std::string> expected = ExpectedHandlers();
  EXPECT_EQ(62u, expected.size());  // 61 table entries and CAP_XFERCOUNT
  CRecorder n;
  int handled = 0;
  for (DWORD id = 0; id <= 0x1200; ++id) {
    TW_CAPABILITY cap{static_cast<WORD>(id), TWON_DONTCARE16, nullptr};
    n.called.clear();
    WORD rc = n.Negotiate(MSG_GET, &cap);
    auto it = expected.find(static_cast<WORD>(id));
    if (it == expected.end()) {
      ASSERT_EQ(TWRC_FAILURE, rc) << std::hex << id;
      ASSERT_EQ(TWCC_BADCAP, n.GetConditionCode()) << std::hex << id;
      ASSERT_EQ("", n.called) << std::hex << id;
    } else {
      ASSERT_EQ(TWRC_SUCCESS, rc) << std::hex << id;
      ASSERT_EQ(it->second, n.called) << std::hex << id;
      ++handled;
    }
    ASSERT_TRUE(RepliesClear(n));
  }
  EXPECT_EQ(62, handled);
}

TEST(HandlerTable, IndexRanges) {
  EXPECT_EQ(0, CCapabilityNegotiator::HandlerIndex(CAP_AUTHOR));
  EXPECT_EQ(11, CCapabilityNegotiator::HandlerIndex(CAP_INDICATORS));
  EXPECT_EQ(12, CCapabilityNegotiator::HandlerIndex(ICAP_AUTOBRIGHT));
  EXPECT_EQ(56, CCapabilityNegotiator::HandlerIndex(ICAP_BITDEPTHREDUCTION));
  EXPECT_EQ(57, CCapabilityNegotiator::HandlerIndex(ICAP_COMPRESSION));
  EXPECT_EQ(60, CCapabilityNegotiator::HandlerIndex(ICAP_XFERMECH));
  for (WORD id : {0x0000, 0x0001, 0x0002, 0x00FF, 0x0104, 0x0FFF, 0x100C, 0x10FF, 0x112D})
    EXPECT_EQ(-1, CCapabilityNegotiator::HandlerIndex(id)) << std::hex << id;
}

TEST(Dispatch, StateMatrix) {
  const WORD messages[] = {MSG_GET, MSG_GETCURRENT, MSG_GETDEFAULT, MSG_SET, MSG_RESET};
  for (WORD state = 3; state <= 7; ++state) {
    for (WORD msg : messages) {
      for (WORD id : {WORD(CAP_XFERCOUNT), WORD(ICAP_BRIGHTNESS)}) {
        CRecorder n;
        n.state = state;
        TW_CAPABILITY cap{id, TWON_ONEVALUE, nullptr};
        WORD rc = n.Negotiate(msg, &cap);
        bool refused = (msg == MSG_SET || msg == MSG_RESET) && state != 4;
        SCOPED_TRACE("state " + std::to_string(state) + " msg " + std::to_string(msg) + " id " +
                     std::to_string(id));
        EXPECT_EQ(refused ? TWRC_FAILURE : TWRC_SUCCESS, rc);
        if (refused) {
          EXPECT_EQ(TWCC_SEQERROR, n.GetConditionCode());
          EXPECT_EQ("", n.called);
        }
      }
    }
  }
}

TEST(Dispatch, TheBaseFailsEverythingAndRefusesSetInItsOwnState) {
  CCapabilityNegotiator base;
  EXPECT_EQ(3, base.GetState());
  TW_CAPABILITY cap{ICAP_BRIGHTNESS, TWON_ONEVALUE, nullptr};
  EXPECT_EQ(TWRC_FAILURE, base.Negotiate(MSG_SET, &cap));
  EXPECT_EQ(TWCC_SEQERROR, base.GetConditionCode());
  EXPECT_EQ(TWRC_FAILURE, base.Negotiate(MSG_RESET, &cap));
  EXPECT_EQ(TWCC_SEQERROR, base.GetConditionCode());
  for (WORD id : {0x0001, 0x0101, 0x1005, 0x1101, 0x1102, 0x112C}) {
    cap.Cap = id;
    EXPECT_EQ(TWRC_FAILURE, base.Negotiate(MSG_GET, &cap)) << id;
    EXPECT_EQ(TWCC_BADCAP, base.GetConditionCode()) << id;
  }
}

TEST(Dispatch, ADerivedClassAnswersExactlyWhatItOverrides) {
  struct COnlyBrightness : CCapabilityNegotiator {
    WORD GetState() override { return 4; }
    WORD OnBrightness(WORD, pTW_CAPABILITY) override {
      SetConditionCode(TWCC_SUCCESS);
      return TWRC_SUCCESS;
    }
  } n;
  for (DWORD id = 0; id <= 0x1130; ++id) {
    TW_CAPABILITY cap{static_cast<WORD>(id), TWON_ONEVALUE, nullptr};
    WORD rc = n.Negotiate(MSG_GET, &cap);
    if (id == ICAP_BRIGHTNESS) {
      EXPECT_EQ(TWRC_SUCCESS, rc);
      EXPECT_EQ(TWCC_SUCCESS, n.GetConditionCode());
    } else {
      ASSERT_EQ(TWRC_FAILURE, rc) << std::hex << id;
      ASSERT_EQ(TWCC_BADCAP, n.GetConditionCode()) << std::hex << id;
    }
  }
}

TEST(Dispatch, AnUnreadableRecordIsRefused) {
  CRecorder n;
  EXPECT_EQ(TWRC_FAILURE, n.Negotiate(MSG_GET, nullptr));
  EXPECT_EQ(TWCC_BADVALUE, n.GetConditionCode());
  EXPECT_EQ("", n.called);
}

// ---- guards ---------------------------------------------------------------------------------

class CGuards : public CCapabilityNegotiator {
 public:
  using CCapabilityNegotiator::CheckArray;
  using CCapabilityNegotiator::CheckArrayEnumOrOneValue;
  using CCapabilityNegotiator::CheckArrayOrOneValue;
  using CCapabilityNegotiator::CheckEnumOneValueOrRange;
  using CCapabilityNegotiator::CheckEnumOrOneValue;
  using CCapabilityNegotiator::CheckOneValue;
};

TEST(Guards, ContainerMatrix) {
  typedef WORD (CGuards::*Guard)(WORD, pTW_CAPABILITY);
  struct Row {
    const char* name;
    Guard guard;
    bool one, enumeration, array, range;
  } rows[] = {
      {"CheckOneValue", &CGuards::CheckOneValue, true, false, false, false},
      {"CheckEnumOrOneValue", &CGuards::CheckEnumOrOneValue, true, true, false, false},
      {"CheckEnumOneValueOrRange", &CGuards::CheckEnumOneValueOrRange, true, true, false, true},
      {"CheckArray", &CGuards::CheckArray, false, false, true, false},
      {"CheckArrayOrOneValue", &CGuards::CheckArrayOrOneValue, true, false, true, false},
      {"CheckArrayEnumOrOneValue", &CGuards::CheckArrayEnumOrOneValue, true, true, true, false},
  };
  AppCap one = OneValue(1, TWTY_UINT16, 1);
  AppCap enumeration = Enumeration(1, TWTY_UINT16, {1, 2});
  AppCap array = Array(1, TWTY_UINT16, {1});
  AppCap range = Range(1, Fix(0), Fix(1), Fix(1), Fix(0), Fix(0));
  for (const Row& row : rows) {
    struct {
      AppCapability* c;
      bool accepted;
    } kinds[] = {{one.get(), row.one}, {enumeration.get(), row.enumeration}, {array.get(), row.array},
                 {range.get(), row.range}};
    for (auto& k : kinds) {
      CGuards g;
      g.SetConditionCode(TWCC_SUCCESS);
      EXPECT_EQ(k.accepted ? 1 : 0, (g.*row.guard)(MSG_SET, &k.c->record)) << row.name << " " << k.c->record.ConType;
      EXPECT_EQ(k.accepted ? TWCC_SUCCESS : TWCC_BADVALUE, g.GetConditionCode()) << row.name;
      // Every other message passes whatever the container.
      for (WORD msg : {MSG_GET, MSG_GETCURRENT, MSG_GETDEFAULT, MSG_RESET, MSG_GETFIRST})
        EXPECT_EQ(1, (g.*row.guard)(msg, &k.c->record)) << row.name << " " << msg;
    }
  }
}

TEST(Guards, AMalformedContainerIsRefusedBeforeAnyItemIsRead) {
  CGuards g;
  // NumItems beyond the block.
  AppCap enumeration = Enumeration(ICAP_PIXELTYPE, TWTY_UINT16, {1, 2});
  DWORD tooMany = 0x40000000;
  std::memcpy(enumeration->block.Lock() + 2, &tooMany, 4);
  enumeration->block.Unlock();
  EXPECT_EQ(0, g.CheckEnumOrOneValue(MSG_SET, &enumeration->record));
  EXPECT_EQ(TWCC_BADVALUE, g.GetConditionCode());
  // An item type nobody knows.
  AppCap unknown = OneValue(CAP_XFERCOUNT, 0x99, 1);
  g.SetConditionCode(TWCC_SUCCESS);
  EXPECT_EQ(0, g.CheckOneValue(MSG_SET, &unknown->record));
  EXPECT_EQ(TWCC_BADVALUE, g.GetConditionCode());
  // No block at all, and a handle that is no block.
  TW_CAPABILITY none{CAP_XFERCOUNT, TWON_ONEVALUE, nullptr};
  EXPECT_EQ(0, g.CheckOneValue(MSG_SET, &none));
  TW_CAPABILITY bogus{CAP_XFERCOUNT, TWON_ONEVALUE, reinterpret_cast<HANDLE>(0x12340)};
  EXPECT_EQ(0, g.CheckOneValue(MSG_SET, &bogus));
}

// ---- replies and failures ------------------------------------------------------------------------

// A negotiator whose handlers are scripted by the test.
class CScripted : public CCapabilityNegotiator {
 public:
  WORD GetState() override { return 4; }
  WORD OnGamma(WORD msg, pTW_CAPABILITY cap) override { return gamma(this, msg, cap); }
  WORD OnXferCount(WORD msg, pTW_CAPABILITY cap) override { return gamma(this, msg, cap); }

  using CCapabilityNegotiator::BadValue;
  using CCapabilityNegotiator::m_pArray;
  using CCapabilityNegotiator::m_pOneValue;
  using CCapabilityNegotiator::ReplyArray;
  using CCapabilityNegotiator::ReplyEnumeration;
  using CCapabilityNegotiator::ReplyOneValue;
  using CCapabilityNegotiator::ReplyRange;

  std::function<WORD(CScripted*, WORD, pTW_CAPABILITY)> gamma;
};

bool IsFreed(HGLOBAL h) { return GlobalFlags(h) == GMEM_INVALID_HANDLE; }

TEST(Replies, MakersKeepOneWrapperOfEachKind) {
  CScripted n;
  n.gamma = [](CScripted* s, WORD, pTW_CAPABILITY cap) -> WORD {
    EXPECT_EQ(1, s->ReplyOneValue(cap, TWTY_UINT16));
    EXPECT_EQ(0, s->ReplyOneValue(cap, TWTY_UINT16));
    EXPECT_NE(nullptr, s->GetOneValueReply());
    s->m_pOneValue->SetValue(7);
    s->SetConditionCode(TWCC_SUCCESS);
    return TWRC_SUCCESS;
  };
  TW_CAPABILITY cap{ICAP_GAMMA, TWON_DONTCARE16, nullptr};
  EXPECT_EQ(TWRC_SUCCESS, n.Negotiate(MSG_GET, &cap));
  EXPECT_TRUE(RepliesClear(n));
  UINT locks = GlobalFlags(cap.hContainer) & GMEM_LOCKCOUNT;
  EXPECT_EQ(0u, locks);
  Reply r = TakeReply(&cap);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(TWON_ONEVALUE, r.conType);
  EXPECT_EQ(std::vector<DWORD>({7}), r.items);
}

TEST(Replies, OnlyTheBlockTheApplicationReceivesSurvivesTheCall) {
  CScripted n;
  HGLOBAL first = nullptr;
  n.gamma = [&](CScripted* s, WORD, pTW_CAPABILITY cap) -> WORD {
    s->ReplyOneValue(cap, TWTY_UINT16);
    first = cap->hContainer;
    s->ReplyArray(cap, TWTY_UINT16, 1);  // replaces the record's container
    s->m_pArray->AppendItem(3);
    s->SetConditionCode(TWCC_SUCCESS);
    return TWRC_SUCCESS;
  };
  TW_CAPABILITY cap{ICAP_GAMMA, TWON_DONTCARE16, nullptr};
  EXPECT_EQ(TWRC_SUCCESS, n.Negotiate(MSG_GET, &cap));
  EXPECT_TRUE(IsFreed(first));
  Reply r = TakeReply(&cap);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(TWON_ARRAY, r.conType);
}

struct FailureCase {
  const char* what;
  WORD cap;
  WORD msg;
  // What the handler does after it made its reply.
  std::function<WORD(CScripted*, pTW_CAPABILITY)> end;
  WORD code;
};

class FailingHandler : public ::testing::TestWithParam<FailureCase> {};

TEST_P(FailingHandler, LeavesNoLockedBlockAndNoReply) {
  const FailureCase& c = GetParam();
  CScripted n;
  AppCap app = OneValue(c.cap, TWTY_INT16, 5);
  HGLOBAL made = nullptr;
  n.gamma = [&](CScripted* s, WORD msg, pTW_CAPABILITY cap) -> WORD {
    s->SetConditionCode(TWCC_SUCCESS);
    if (msg == MSG_SET) {
      s->ReplyOneValue(cap, kTwAttach);
    } else {
      s->ReplyEnumeration(cap, TWTY_UINT16, 2);
      made = cap->hContainer;
    }
    return c.end(s, cap);
  };
  // For a read message the record comes with whatever the application left
  // in it.
  if (c.msg != MSG_SET) app->record.ConType = TWON_DONTCARE16;
  const WORD originalType = app->record.ConType;
  EXPECT_EQ(TWRC_FAILURE, n.Negotiate(c.msg, &app->record));
  EXPECT_EQ(c.code, n.GetConditionCode());
  EXPECT_TRUE(RepliesClear(n));
  // The record holds what the application put there, unlocked and alive.
  EXPECT_EQ(app->block.handle(), app->record.hContainer);
  EXPECT_EQ(originalType, app->record.ConType);
  EXPECT_EQ(0u, app->block.LockCount());
  EXPECT_NE(0u, GlobalSize(app->block.handle()));
  if (made) { EXPECT_TRUE(IsFreed(made)); }
}

WORD ThrowFamily(CScripted*, pTW_CAPABILITY) { throw new CZException(nullptr, 10); }
WORD ThrowOther(CScripted*, pTW_CAPABILITY) { throw std::runtime_error("not of the family"); }
WORD ThrowMemory(CScripted* s, pTW_CAPABILITY cap) {
  // An array no block can hold: the memory exception.
  s->ReplyArray(cap, TWTY_UINT32, 0x7FFFFFFF);
  return TWRC_SUCCESS;
}
WORD Refuse(CScripted* s, pTW_CAPABILITY) { return s->BadValue(); }

INSTANTIATE_TEST_SUITE_P(
    Cases, FailingHandler,
    ::testing::Values(FailureCase{"exception of the family", ICAP_GAMMA, MSG_GET, ThrowFamily, TWCC_LOWMEMORY},
                      FailureCase{"other exception", ICAP_GAMMA, MSG_GET, ThrowOther, TWCC_LOWMEMORY},
                      FailureCase{"exception on MSG_SET", ICAP_GAMMA, MSG_SET, ThrowFamily, TWCC_LOWMEMORY},
                      FailureCase{"transfer count throws", CAP_XFERCOUNT, MSG_GET, ThrowFamily, TWCC_LOWMEMORY},
                      FailureCase{"transfer count throws on MSG_SET", CAP_XFERCOUNT, MSG_SET, ThrowOther,
                                  TWCC_LOWMEMORY},
                      FailureCase{"out of memory", ICAP_GAMMA, MSG_GET, ThrowMemory, TWCC_LOWMEMORY},
                      FailureCase{"refused value", ICAP_GAMMA, MSG_GET, Refuse, TWCC_BADVALUE},
                      FailureCase{"transfer count refuses", CAP_XFERCOUNT, MSG_GET, Refuse, TWCC_BADVALUE}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return "Case" + std::to_string(info.index); });

}  // namespace
