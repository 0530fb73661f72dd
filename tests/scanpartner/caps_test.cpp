// The capabilities devpaxi answers itself, as an application negotiates
// them: DAT_CAPABILITY through our Source Manager, the stub and the engine
// (which hands the device every capability first) to a ScanPartner 10 on
// the bus of this program.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "module_session.h"
#include "sim.h"
#include "twain.h"

namespace {

// Frac counts 1/65536, so 0x8000 is one half.
TW_FIX32 Fix(int whole, TW_UINT16 frac = 0) {
  TW_FIX32 f;
  f.Whole = static_cast<TW_INT16>(whole);
  f.Frac = frac;
  return f;
}
// A container holds a FIX32 as the 32 bits of a TW_UINT32. Whole comes first in the structure and
// so lands in the low half: 300 gives 0x0000012C and 10.5 gives 0x8000000A.
TW_UINT32 FixBits(const TW_FIX32& f) {
  TW_UINT32 v;
  std::memcpy(&v, &f, 4);
  return v;
}

// A capability with a one-value or a range the application made.
struct Cap {
  TW_CAPABILITY cap = {};
  // Enough for a get: there is no container yet, and its type is left for the source to fill in.
  explicit Cap(TW_UINT16 id) {
    cap.Cap = id;
    cap.ConType = TWON_DONTCARE16;
  }
  // Frees the container whichever side allocated it: One and Range do so for a set, the source for
  // a get, and TWAIN leaves that one to the application.
  ~Cap() {
    if (cap.hContainer) GlobalFree(cap.hContainer);
  }
  // GHND memory is movable, so it has to be locked to get a pointer. Call One or Range once for a
  // Cap, as the handle in cap is overwritten.
  Cap& One(TW_UINT16 type, TW_UINT32 value) {
    cap.ConType = TWON_ONEVALUE;
    cap.hContainer = GlobalAlloc(GHND, sizeof(TW_ONEVALUE));
    auto* one = static_cast<pTW_ONEVALUE>(GlobalLock(cap.hContainer));
    one->ItemType = type;
    one->Item = value;
    GlobalUnlock(cap.hContainer);
    return *this;
  }
  Cap& Range(int low, int high, int step, int def, int current) {
    cap.ConType = TWON_RANGE;
    cap.hContainer = GlobalAlloc(GHND, sizeof(TW_RANGE));
    auto* r = static_cast<pTW_RANGE>(GlobalLock(cap.hContainer));
    r->ItemType = TWTY_FIX32;
    r->MinValue = FixBits(Fix(low));
    r->MaxValue = FixBits(Fix(high));
    r->StepSize = FixBits(Fix(step));
    r->DefaultValue = FixBits(Fix(def));
    r->CurrentValue = FixBits(Fix(current));
    GlobalUnlock(cap.hContainer);
    return *this;
  }
  // The reply: a one-value's item (FIX32 as its whole part), a range's
  // five values, an array's items.
  std::vector<long> Values() {
    std::vector<long> out;
    if (!cap.hContainer) return out;
    BYTE* p = static_cast<BYTE*>(GlobalLock(cap.hContainer));
    // Turns the raw 32 bits into a number. Of the 16-bit types just the low half counts, and a
    // FIX32 loses its fraction, so 3.5 would read as 3.
    auto item = [&](TW_UINT16 type, TW_UINT32 raw) -> long {
      if (type == TWTY_FIX32) {
        TW_FIX32 f;
        std::memcpy(&f, &raw, 4);
        return f.Whole;
      }
      return long(raw & (type == TWTY_UINT16 || type == TWTY_BOOL ? 0xFFFF : 0xFFFFFFFF));
    };
    if (cap.ConType == TWON_ONEVALUE) {
      auto* one = reinterpret_cast<pTW_ONEVALUE>(p);
      out.push_back(item(one->ItemType, one->Item));
    } else if (cap.ConType == TWON_RANGE) {
      auto* r = reinterpret_cast<pTW_RANGE>(p);
      for (TW_UINT32 v : {r->MinValue, r->MaxValue, r->StepSize, r->DefaultValue, r->CurrentValue})
        out.push_back(item(r->ItemType, v));
    } else if (cap.ConType == TWON_ARRAY) {
      auto* a = reinterpret_cast<pTW_ARRAY>(p);
      // ItemList is an array of bytes, so each item is copied out of it. The step of 2 fits 16-bit
      // items, such as the list of capabilities.
      for (TW_UINT32 i = 0; i < a->NumItems; ++i) {
        TW_UINT16 v;
        std::memcpy(&v, &a->ItemList[2 * i], 2);
        out.push_back(v);
      }
    }
    GlobalUnlock(cap.hContainer);
    return out;
  }
};

class ScanPartnerCaps : public acqtest::ModuleSession {
 protected:
  ScanPartnerCaps() : ModuleSession("devpaxi.dll") {
    // The bus is emptied first, then gets one ScanPartner 10 with a single sheet. The check is an
    // EXPECT because ASSERT returns from its function, which does not compile in a constructor.
    fwscsi::TheSim().SimReset();
    EXPECT_EQ(1, fwscsi::TheSim().SimAddTarget(0, 2, 0, "ScanPartner", "Model=10;Sheets=1"));
  }
  // The return code and the condition code of one negotiation.
  std::pair<TW_UINT16, TW_UINT16> Negotiate(TW_UINT16 msg, Cap& c) {
    const TW_UINT16 rc = s.Call(DG_CONTROL, DAT_CAPABILITY, msg, &c.cap);
    // The condition code is asked for after a failure; a success is paired with TWCC_SUCCESS, so
    // that kOk and kBad compare both values at once.
    return {rc, rc == TWRC_SUCCESS ? TW_UINT16(TWCC_SUCCESS) : s.ConditionCode()};
  }
  std::vector<long> Get(TW_UINT16 id, TW_UINT16 msg = MSG_GET) {
    Cap c(id);
    EXPECT_EQ(TWRC_SUCCESS, Negotiate(msg, c).first) << std::hex << id;
    return c.Values();
  }
  void Feeder(bool on) {
    Cap c(CAP_FEEDERENABLED);
    c.One(TWTY_BOOL, on);
    ASSERT_EQ(TWRC_SUCCESS, Negotiate(MSG_SET, c).first);
  }

};

using Result = std::pair<TW_UINT16, TW_UINT16>;
const Result kOk = {TWRC_SUCCESS, TWCC_SUCCESS};
const Result kBad = {TWRC_FAILURE, TWCC_BADVALUE};

TEST_F(ScanPartnerCaps, SupportedCapsListsTheThirtyInTheirOrder) {
  ASSERT_TRUE(s.Open());
  const std::vector<long> want = {0x0001, 0x1002, 0x100B, 0x1005, 0x0100, 0x0101, 0x0102, 0x0103, 0x111C, 0x1112,
                                  0x1111, 0x111F, 0x1118, 0x1119, 0x112B, 0x1114, 0x1109, 0x110C, 0x111A, 0x1110,
                                  0x1120, 0x1122, 0x1008, 0x1007, 0x1003, 0x1009, 0x1101, 0x1123, 0x1116, 0x1117};
  // Vectors compare item by item, so a changed order fails as well as a missing entry.
  EXPECT_EQ(want, Get(CAP_SUPPORTEDCAPS));
  Cap set(CAP_SUPPORTEDCAPS);
  set.One(TWTY_UINT16, 1);
  EXPECT_EQ(kBad, Negotiate(MSG_SET, set));
}

TEST_F(ScanPartnerCaps, BrightnessOnItsScaleAndThresholdOnTheSetting) {
  ASSERT_TRUE(s.Open());
  // 128 x 2000 / 255 - 1000 = 3.
  EXPECT_EQ((std::vector<long>{-1000, 1000, 1, 0, 3}), Get(ICAP_BRIGHTNESS));
  // The rows build on each other: after a refused set the current value is that of the last
  // accepted one. Brightness is kept in a byte, which costs accuracy: 0 is stored as 1000 x 255 /
  // 2000 = 127, and 127 x 2000 / 255 - 1000 comes back as -4. The row with 0x8000 is 10.5, between
  // two steps.
  struct Case {
    TW_UINT16 id;
    int set;           // a one-value (FIX32 whole)
    TW_UINT16 frac;
    Result result;
    long current;      // MSG_GETCURRENT afterwards
  } cases[] = {
      {ICAP_BRIGHTNESS, 0, 0, kOk, -4},        // stored 127
      {ICAP_BRIGHTNESS, 1000, 0, kOk, 1000},   // 255
      {ICAP_BRIGHTNESS, -1000, 0, kOk, -1000}, // 0
      {ICAP_BRIGHTNESS, 1001, 0, kBad, -1000},
      {ICAP_BRIGHTNESS, 10, 0x8000, kBad, -1000},
      {ICAP_THRESHOLD, 200, 0, kOk, 200},
      {ICAP_THRESHOLD, 0, 0, kBad, 200},
      {ICAP_THRESHOLD, 256, 0, kBad, 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.id) + " " + std::to_string(c.set));
    Cap set(c.id);
    set.One(TWTY_FIX32, FixBits(Fix(c.set, c.frac)));
    EXPECT_EQ(c.result, Negotiate(MSG_SET, set));
    EXPECT_EQ((std::vector<long>{c.current}), Get(c.id, MSG_GETCURRENT));
  }
  // A range's current value of 0 is a threshold too.
  Cap range(ICAP_THRESHOLD);
  range.Range(0, 255, 1, 128, 0);
  EXPECT_EQ(kOk, Negotiate(MSG_SET, range));
  EXPECT_EQ((std::vector<long>{0}), Get(ICAP_THRESHOLD, MSG_GETCURRENT));
  EXPECT_EQ((std::vector<long>{128}), Get(ICAP_THRESHOLD, MSG_RESET));
  EXPECT_EQ((std::vector<long>{128}), Get(ICAP_THRESHOLD, MSG_GETCURRENT));
  // The reset answers the nominal default 0, but the value read afterwards is 3, as for a stored
  // 128.
  EXPECT_EQ((std::vector<long>{0}), Get(ICAP_BRIGHTNESS, MSG_RESET));
  EXPECT_EQ((std::vector<long>{3}), Get(ICAP_BRIGHTNESS, MSG_GETCURRENT));
}

TEST_F(ScanPartnerCaps, TheNativeResolutionsAre300) {
  ASSERT_TRUE(s.Open());
  EXPECT_EQ((std::vector<long>{300}), Get(ICAP_XNATIVERESOLUTION));
  EXPECT_EQ((std::vector<long>{300}), Get(ICAP_YNATIVERESOLUTION, MSG_GETCURRENT));
  Cap set(ICAP_XNATIVERESOLUTION);
  set.One(TWTY_UINT16, 600);
  EXPECT_EQ(kBad, Negotiate(MSG_SET, set));
}

TEST_F(ScanPartnerCaps, TheFeederCapabilitiesMovePaper) {
  ASSERT_TRUE(s.Open());
  // With the feeder off they are refused.
  Cap off(CAP_AUTOFEED);
  EXPECT_EQ(kBad, Negotiate(MSG_GET, off));
  Feeder(true);
  EXPECT_EQ((std::vector<long>{1}), Get(CAP_AUTOFEED));
  Cap manual(CAP_AUTOFEED);
  manual.One(TWTY_BOOL, 0);
  EXPECT_EQ(kOk, Negotiate(MSG_SET, manual));
  EXPECT_EQ((std::vector<long>{0}), Get(CAP_AUTOFEED));
  // A feed: the feeder window, then eject and load; the one sheet is in
  // position.
  Cap feed(CAP_FEEDPAGE);
  feed.One(TWTY_BOOL, 1);
  EXPECT_EQ(kOk, Negotiate(MSG_SET, feed));
  EXPECT_EQ(1u, fwscsi::TheSim().Value(0, 2, 0, "feeder.loaded"));
  // count.24 counts the SET WINDOW commands. It stands at 1 here and still does after the clear
  // and the second feed.
  EXPECT_EQ(1u, fwscsi::TheSim().Value(0, 2, 0, "count.24"));
  // Cleared, then a feed from the empty chute fails without a box.
  Cap clear(CAP_CLEARPAGE);
  clear.One(TWTY_BOOL, 1);
  EXPECT_EQ(kOk, Negotiate(MSG_SET, clear));
  EXPECT_EQ(0u, fwscsi::TheSim().Value(0, 2, 0, "feeder.loaded"));
  Cap again(CAP_FEEDPAGE);
  again.One(TWTY_BOOL, 1);
  // The one sheet was cleared away, so nothing is left to load.
  EXPECT_EQ(kBad, Negotiate(MSG_SET, again));
  // One feeder window until the next read.
  EXPECT_EQ(1u, fwscsi::TheSim().Value(0, 2, 0, "count.24"));
  EXPECT_EQ("", s.folder().ReadFile("boxes.txt"));
}

}  // namespace
