// The TWAIN container wrappers: item sizes, fixed point, the blocks they
// create for replies, typed access with its bounds, and what they make of a
// container an application sends.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "caps_common/tw_container.h"
#include "caps_fixture.h"

using namespace capstest;

namespace {

// A record for a reply; the block a wrapper makes in it is freed here.
struct ReplyRecord {
  TW_CAPABILITY record{CAP_XFERCOUNT, TWON_DONTCARE16, nullptr};
  // TakeReply clears hContainer when it frees the block, so a test that took its reply frees
  // nothing here. A wrapper declared after the record is destroyed before it and so has given up
  // its lock by the time this runs.
  ~ReplyRecord() {
    if (record.hContainer) GlobalFree(record.hContainer);
  }
  SIZE_T Size() const { return GlobalSize(record.hContainer); }
  // The lock count is only part of what GlobalFlags returns; the mask drops flags such as
  // GMEM_DISCARDABLE.
  UINT Locks() const { return GlobalFlags(record.hContainer) & GMEM_LOCKCOUNT; }
};

TEST(TwainItemSize, OfEveryType) {
  // The same table as in ItemBytes of the fixture. The two must agree, or the fixture would build
  // and read lists with another item width than the wrappers use.
  const WORD expected[] = {1, 2, 4, 1, 2, 4, 2, 4, 16, 34, 66, 130, 256};
  for (WORD type = 0; type < 13; ++type) EXPECT_EQ(expected[type], TwainItemSize(type)) << type;
  // 13 is the first code past the table and 0xFFFF the largest a WORD can hold; both must give 0
  // instead of an entry read from beyond the end.
  EXPECT_EQ(0, TwainItemSize(13));
  EXPECT_EQ(0, TwainItemSize(0xFFFF));
  EXPECT_FALSE(IsKnownItemType(13));
}

TEST(Fix32, FromFloatRoundsAndSplits) {
  struct Case {
    float value;
    int16_t whole;
    uint16_t frac;
  } cases[] = {{1.5f, 1, 0x8000}, {-1.5f, -2, 0x8001}, {0.0f, 0, 0},     {8.5f, 8, 0x8000},
               {255.0f, 255, 0},  {0.25f, 0, 0x4000},  {300.0f, 300, 0},
               // Negative values are rounded toward zero before the split.
               {-1.0f, -1, 1}};
  for (const Case& c : cases) {
    TW_FIX32 f;
    FloatToFix32(c.value, &f);
    EXPECT_EQ(c.whole, f.Whole) << c.value;
    EXPECT_EQ(c.frac, f.Frac) << c.value;
  }
}

TEST(Fix32, ToFloatTakesWholeSignedAndFracUnsigned) {
  EXPECT_FLOAT_EQ(1.5f, Fix32ToFloat(Fix(1, 0x8000)));
  // -2 + 0x8000 / 65536 is -1.5. Here Frac is the exact 0x8000, one less than FloatToFix32 yields
  // for the same number.
  EXPECT_FLOAT_EQ(-1.5f, Fix32ToFloat(Fix(-2, 0x8000)));
  EXPECT_FLOAT_EQ(8.5f, Fix32ToFloat(Fix(8, 0x8000)));
  // Read as signed, a Frac of 0xFFFF would give a small negative number instead of one just below
  // 1.
  EXPECT_FLOAT_EQ(65535.0f / 65536.0f, Fix32ToFloat(Fix(0, 0xFFFF)));
}

// ---- reply blocks ---------------------------------------------------------------------------

TEST(ReplyBlocks, SizesAndContainerTypes) {
  struct Case {
    const char* what;
    // A factory and not a finished wrapper, because each one has to be made on the fresh record of
    // its own loop pass.
    std::function<CTwContainer*(pTW_CAPABILITY)> make;
    WORD conType;
    // Lists are sized as the whole header struct plus the items, and the struct counts its
    // one-byte ItemList padded to two: 8 bytes for an array, 16 for an enumeration. So three
    // UINT16 take 8 + 6 = 14, two STR32 take 8 + 68 = 76 and four FIX32 take 16 + 16 = 32.
    // One-values and ranges have no such tail.
    SIZE_T size;
  } cases[] = {
      {"one-value", [](pTW_CAPABILITY c) { return new CTwOneValue(c, TWTY_UINT16); }, TWON_ONEVALUE, 6},
      {"frame one-value", [](pTW_CAPABILITY c) { return new CTwOneValue(c, TWTY_FRAME); }, TWON_ONEVALUE, 18},
      {"array of 3 UINT16", [](pTW_CAPABILITY c) { return new CTwArray(c, TWTY_UINT16, 3); }, TWON_ARRAY, 14},
      {"array of 2 STR32", [](pTW_CAPABILITY c) { return new CTwArray(c, TWTY_STR32, 2); }, TWON_ARRAY, 76},
      {"enumeration of 4 FIX32", [](pTW_CAPABILITY c) { return new CTwEnumeration(c, TWTY_FIX32, 4); },
       TWON_ENUMERATION, 32},
      {"enumeration of 0", [](pTW_CAPABILITY c) { return new CTwEnumeration(c, TWTY_UINT16, 0); },
       TWON_ENUMERATION, 16},
      {"range", [](pTW_CAPABILITY c) { return new CTwRange(c, TWTY_FIX32); }, TWON_RANGE, 22},
  };
  for (const Case& c : cases) {
    ReplyRecord r;
    std::unique_ptr<CTwContainer> w(c.make(&r.record));
    EXPECT_EQ(c.conType, r.record.ConType) << c.what;
    EXPECT_EQ(c.size, r.Size()) << c.what;
    EXPECT_EQ(r.record.hContainer, w->GetHandle()) << c.what;
    EXPECT_TRUE(w->IsCreated()) << c.what;
    // Movable, not discardable: the application finds the block where the
    // reply left it.
    EXPECT_EQ(0u, GlobalFlags(r.record.hContainer) & GMEM_DISCARDABLE) << c.what;
    // The wrapper keeps its block locked as long as it lives, which is what keeps its pointers
    // into a movable block valid.
    EXPECT_EQ(1u, r.Locks()) << c.what;
    w.reset();
    EXPECT_EQ(0u, r.Locks()) << c.what;  // unlocked, not freed
    EXPECT_EQ(c.size, r.Size()) << c.what;
  }
}

TEST(ReplyBlocks, ArrayAndEnumerationHeaders) {
  ReplyRecord r;
  {
    // The inner scope ends the wrapper, and with it the lock, before TakeReply reads and frees the
    // block.
    CTwEnumeration e(&r.record, TWTY_UINT16, 3);
    // The count is the one given to the constructor, although nothing has been appended.
    EXPECT_EQ(3u, e.GetNumItems());
  }
  Reply reply = TakeReply(&r.record);
  ASSERT_TRUE(reply.ok) << reply.error;
  EXPECT_EQ(TWTY_UINT16, reply.itemType);
  EXPECT_EQ(3u, reply.items.size());
  EXPECT_EQ(0u, reply.currentIndex);
  EXPECT_EQ(0u, reply.defaultIndex);
  // Items left unwritten read as zero, never as heap leftovers.
  EXPECT_EQ(std::vector<DWORD>({0, 0, 0}), reply.items);
}

// ---- one-values -------------------------------------------------------------------------------

TEST(OneValue, Fix32FromFloatAndBack) {
  ReplyRecord r;
  CTwOneValue v(&r.record, TWTY_FIX32);
  // 1.5 has an exact 16.16 form, so the way there and back loses nothing and both halves can be
  // compared exactly.
  EXPECT_TRUE(v.SetFloat(1.5f));
  TW_FIX32 f = {};
  EXPECT_TRUE(v.GetFix32(&f));
  EXPECT_EQ(1, f.Whole);
  EXPECT_EQ(0x8000, f.Frac);
  float back = 0;
  EXPECT_TRUE(v.GetFloat(&back));
  EXPECT_FLOAT_EQ(1.5f, back);
}

TEST(OneValue, TypedOperationsRefuseOtherTypes) {
  ReplyRecord r;
  CTwOneValue frame(&r.record, TWTY_FRAME);
  EXPECT_FALSE(frame.SetFloat(2.0f));
  EXPECT_FALSE(frame.SetFix32(Fix(2)));
  // A value the call could not produce by chance, to show that a refused read leaves the caller's
  // variable alone.
  float f = 7.0f;
  EXPECT_FALSE(frame.GetFloat(&f));
  EXPECT_EQ(7.0f, f);  // out value untouched
  TW_FRAME in = {Fix(1), Fix(2), Fix(3), Fix(4)}, out = {};
  EXPECT_TRUE(frame.SetFrame(in));
  EXPECT_TRUE(frame.GetFrame(&out));
  // Comparing bytes is sound here: a TW_FRAME is four TW_FIX32 of two 16-bit halves each, with no
  // padding between them.
  EXPECT_EQ(0, std::memcmp(&in, &out, sizeof in));

  ReplyRecord r2;
  CTwOneValue word(&r2.record, TWTY_UINT16);
  EXPECT_FALSE(word.SetFrame(in));
  EXPECT_FALSE(word.SetFloat(1.0f));
  // A one-value stores the full 32-bit Item even for a 16-bit type. GetValue returns all of it,
  // GetValueWord the low half, 0x5678.
  EXPECT_TRUE(word.SetValue(0x12345678));
  DWORD v = 0;
  WORD w = 0;
  EXPECT_TRUE(word.GetValue(&v));
  EXPECT_TRUE(word.GetValueWord(&w));
  EXPECT_EQ(0x12345678u, v);
  EXPECT_EQ(0x5678, w);
  // The wrapper already holds a lock, so this second one returns the same address; the item starts
  // 2 bytes in, behind ItemType. The GlobalUnlock below pairs with this lock and leaves the
  // wrapper its own.
  EXPECT_EQ(static_cast<BYTE*>(GlobalLock(r2.record.hContainer)) + 2, word.GetItemPointer());
  GlobalUnlock(r2.record.hContainer);
}

// ---- arrays and enumerations ----------------------------------------------------------------------

TEST(ItemLists, AppendStopsAtTheCount) {
  ReplyRecord r;
  CTwArray a(&r.record, TWTY_UINT16, 3);
  EXPECT_EQ(14u, r.Size());
  for (DWORD v : {10u, 20u, 30u}) EXPECT_TRUE(a.AppendItem(v));
  // The count has to stop this, not the block size: a fourth item would lie at 6 + 3 * 2 = 12 and
  // still fit into the 14 bytes.
  EXPECT_FALSE(a.AppendItem(40));
  // The refused append has not moved the index on.
  EXPECT_EQ(3u, a.GetAppendIndex());
  WORD w = 0;
  // Index 3 is one past the last item; w keeps its 0.
  EXPECT_FALSE(a.GetItemWord(3, &w));
  EXPECT_EQ(0, w);
  EXPECT_TRUE(a.GetItemWord(2, &w));
  EXPECT_EQ(30, w);
}

TEST(ItemLists, NarrowItemsReadZeroExtended) {
  ReplyRecord r;
  CTwArray a(&r.record, TWTY_UINT8, 2);
  a.AppendItem(0xFF);
  a.AppendItem(0x1234);  // the low byte only
  // Filled with a pattern so that a read which sets only the low byte would show as 0xAAFF.
  WORD w = 0xAAAA;
  EXPECT_TRUE(a.GetItemWord(0, &w));
  EXPECT_EQ(0x00FF, w);
  DWORD d = 0xAAAAAAAA;
  EXPECT_TRUE(a.GetItem(1, &d));
  EXPECT_EQ(0x34u, d);

  ReplyRecord r32;
  CTwArray wide(&r32.record, TWTY_UINT32, 1);
  wide.AppendItem(0x89ABCDEF);
  EXPECT_TRUE(wide.GetItemWord(0, &w));
  EXPECT_EQ(0xCDEF, w);  // the low half of a 4-byte item
  EXPECT_TRUE(wide.GetItem(0, &d));
  EXPECT_EQ(0x89ABCDEFu, d);
}

TEST(ItemLists, TypedAccessMatrix) {
  // Which operations act on which item type.
  struct Case {
    WORD type;
    bool item, text, fix, frame;
  } cases[] = {
      {TWTY_INT8, true, false, false, false},  {TWTY_UINT16, true, false, false, false},
      {TWTY_BOOL, true, false, false, false},  {TWTY_INT32, true, false, false, false},
      {TWTY_FIX32, false, false, true, false}, {TWTY_FRAME, false, false, false, true},
      {TWTY_STR32, false, true, false, false}, {TWTY_STR255, false, true, false, false},
  };
  for (const Case& c : cases) {
    ReplyRecord r;
    // Eight items leave room for every append below, of which at most two succeed for a type. A
    // refusal therefore comes from the item type and not from a full list.
    CTwEnumeration e(&r.record, c.type, 8);
    // GetString writes the full width of an item, and for TWTY_STR255 that is all 256 bytes of
    // this buffer.
    char text[256] = "abc";
    TW_FRAME frame = {Fix(1), Fix(2), Fix(3), Fix(4)};
    // The wrappers return BOOL; comparing with FALSE makes a bool of it, so that any nonzero
    // answer counts as success.
    EXPECT_EQ(c.item, e.AppendItem(5) != FALSE) << c.type;
    EXPECT_EQ(c.text, e.AppendString(text) != FALSE) << c.type;
    EXPECT_EQ(c.fix, e.AppendFloat(2.5f) != FALSE) << c.type;
    EXPECT_EQ(c.fix, e.AppendFix32(Fix(3)) != FALSE) << c.type;
    EXPECT_EQ(c.frame, e.AppendRect(TwRect{1, 2, 3, 4}) != FALSE) << c.type;
    EXPECT_EQ(c.frame, e.AppendFrame(frame) != FALSE) << c.type;
    DWORD d;
    float f;
    TW_FIX32 x;
    TwRect rect;
    TW_FRAME out;
    EXPECT_EQ(c.item, e.GetItem(0, &d) != FALSE) << c.type;
    EXPECT_EQ(c.text, e.GetString(0, text) != FALSE) << c.type;
    EXPECT_EQ(c.fix, e.GetFloat(0, &f) != FALSE) << c.type;
    // Index 1 is the item from AppendFix32; AppendFloat filled index 0. The frame reads further
    // down pair up with AppendRect and AppendFrame in the same way.
    EXPECT_EQ(c.fix, e.GetFix32(1, &x) != FALSE) << c.type;
    EXPECT_EQ(c.frame, e.GetRect(0, &rect) != FALSE) << c.type;
    EXPECT_EQ(c.frame, e.GetFrame(1, &out) != FALSE) << c.type;
    EXPECT_NE(nullptr, e.GetItemList());
  }
}

TEST(ItemLists, RectanglesGoThroughFix32AndTruncate) {
  ReplyRecord r;
  CTwArray a(&r.record, TWTY_FRAME, 2);
  // Each coordinate goes into Whole as it is, with Frac 0; the values are not scaled.
  EXPECT_TRUE(a.AppendRect(TwRect{-3, 0, 850, 1100}));
  TW_FRAME frame = {Fix(-2, 0x8000), Fix(1, 0xFFFF), Fix(7, 0x8000), Fix(0)};  // -1.5, 1.99.., 7.5, 0
  EXPECT_TRUE(a.AppendFrame(frame));
  TW_FRAME stored;
  EXPECT_TRUE(a.GetFrame(0, &stored));
  EXPECT_EQ(-3, stored.Left.Whole);
  EXPECT_EQ(0, stored.Left.Frac);
  EXPECT_EQ(1100, stored.Bottom.Whole);
  TwRect rect;
  EXPECT_TRUE(a.GetRect(1, &rect));
  // The stored pair is Whole -2 and Frac 0x8000, so taking Whole alone would give -2. The fraction
  // has to be added before the value is cut to an integer.
  EXPECT_EQ(-1, rect.left);  // toward zero
  EXPECT_EQ(1, rect.top);
  EXPECT_EQ(7, rect.right);
  EXPECT_EQ(0, rect.bottom);
}

TEST(ItemLists, StringItemsTakeTheWholeWidthUpToTheTerminator) {
  ReplyRecord r;
  CTwArray a(&r.record, TWTY_STR32, 3);
  // A source whose bytes behind the terminator are not text: they stay out.
  char source[64];
  // With x in every byte, the terminator that strcpy writes at index 6 is followed by x from index
  // 7 on. Copying 34 bytes blindly would carry those into the item.
  std::memset(source, 'x', sizeof source);
  std::strcpy(source, "Letter");
  EXPECT_TRUE(a.AppendString(source));
  // Of the 40 letters 33 are kept, since the last of the item's 34 bytes is needed for the
  // terminator.
  EXPECT_TRUE(a.AppendString(std::string(40, 'L').c_str()));  // longer than the item holds
  const char* shortText = "A4";                                // a source shorter than the item
  EXPECT_TRUE(a.AppendString(shortText));

  const BYTE* items = a.GetItemList();
  // Seven bytes take in the terminator, so the loop for the zero filling starts at 7.
  EXPECT_EQ(0, std::memcmp(items, "Letter", 7));
  for (int i = 7; i < 34; ++i) EXPECT_EQ(0, items[i]) << i;
  // The second item begins 34 bytes on; building a string from it also proves that it is
  // terminated before the third.
  EXPECT_EQ(std::string(33, 'L'), std::string(reinterpret_cast<const char*>(items + 34)));

  // Reading gives the item's full 34 bytes: the text and zeros.
  char out[40];
  std::memset(out, '#', sizeof out);
  EXPECT_TRUE(a.GetString(0, out));
  EXPECT_STREQ("Letter", out);
  for (int i = 6; i < 34; ++i) EXPECT_EQ(0, out[i]) << i;
  // Exactly 34 bytes were written: the first byte behind them still has its mark.
  EXPECT_EQ('#', out[34]);
  EXPECT_TRUE(a.GetString(2, out));
  EXPECT_STREQ("A4", out);
}

TEST(ItemLists, StringsWithoutTerminatorFromTheApplicationStayInsideTheItem) {
  // An array of one STR32 whose item is 34 letters without a terminator.
  AppBlock block(6 + 34);
  BYTE* p = block.Lock();
  WORD type = TWTY_STR32;
  DWORD n = 1;
  std::memcpy(p, &type, 2);
  std::memcpy(p + 2, &n, 4);
  std::memset(p + 6, 'Q', 34);
  block.Unlock();
  TW_CAPABILITY record{ICAP_HALFTONES, TWON_ARRAY, block.handle()};
  // The constructor without type and count attaches to the container the record already holds
  // instead of creating one.
  CTwArray a(&record);
  char out[34 + 8];
  std::memset(out, '#', sizeof out);
  EXPECT_TRUE(a.GetString(0, out));
  // The 34th letter gives way to a terminator, so the caller gets a proper string even though the
  // item holds none.
  EXPECT_EQ(std::string(33, 'Q'), std::string(out));
  EXPECT_EQ('#', out[34]);
}

TEST(ItemLists, EnumerationIndexesOnlyForAppendedItems) {
  ReplyRecord r;
  CTwEnumeration e(&r.record, TWTY_UINT16, 4);
  EXPECT_FALSE(e.SetCurrentIndex(0));  // nothing appended yet
  e.AppendItem(1);
  e.AppendItem(2);
  // Index 2 lies within the four items asked for, but only 0 and 1 have been appended, and the
  // appended ones set the limit.
  EXPECT_FALSE(e.SetCurrentIndex(2));
  DWORD current = 99, def = 99;
  EXPECT_TRUE(e.GetCurrentIndex(&current));
  // Still the 0 of the new block: neither refused call wrote anything.
  EXPECT_EQ(0u, current);
  EXPECT_TRUE(e.SetCurrentIndex(1));
  EXPECT_TRUE(e.SetDefaultIndex(1));
  EXPECT_TRUE(e.GetCurrentIndex(&current));
  EXPECT_TRUE(e.GetDefaultIndex(&def));
  EXPECT_EQ(1u, current);
  EXPECT_EQ(1u, def);
}

// ---- ranges -------------------------------------------------------------------------------------

TEST(RangeValues, RawFloatAndFix32Forms) {
  ReplyRecord r;
  CTwRange range(&r.record, TWTY_FIX32);
  // The raw form takes the four bytes as they lie in memory. The low half is Whole, so 1 means 1.0
  // here, and the reply read at the end shows it as 0x00010000.
  EXPECT_TRUE(range.SetMinValue(1));  // raw: Whole 1, Frac 0 in memory
  EXPECT_TRUE(range.SetMaxValueFloat(255.0f));
  EXPECT_TRUE(range.SetStepSizeFix32(Fix(1)));
  EXPECT_TRUE(range.SetDefaultValueFloat(1.5f));
  // Whole -2 with half a unit added is -1.5, which is how the float form returns it below.
  EXPECT_TRUE(range.SetCurrentValueFix32(Fix(-2, 0x8000)));
  DWORD raw = 0;
  // The call reports success through its return value; the minimum itself arrives in raw, still in
  // memory form.
  EXPECT_EQ(1u, range.GetMinValue(&raw));
  EXPECT_EQ(1u, raw);
  TW_FIX32 f;
  EXPECT_TRUE(range.GetMaxValueFix32(&f));
  EXPECT_EQ(255, f.Whole);
  float x = 0;
  EXPECT_TRUE(range.GetStepSizeFloat(&x));
  EXPECT_FLOAT_EQ(1.0f, x);
  EXPECT_TRUE(range.GetDefaultValueFloat(&x));
  EXPECT_FLOAT_EQ(1.5f, x);
  EXPECT_TRUE(range.GetCurrentValueFloat(&x));
  EXPECT_FLOAT_EQ(-1.5f, x);
  Reply reply = TakeReply(&r.record);
  ASSERT_TRUE(reply.ok);
  EXPECT_EQ(Packed(Fix(1)), reply.range[0]);
  EXPECT_EQ(Packed(Fix(255)), reply.range[1]);
}

// ---- what an application sends --------------------------------------------------------------------

TEST(Attached, AWrapperUnlocksTheApplicationsBlockAndFreesNothing) {
  AppCap app = Enumeration(ICAP_PIXELTYPE, TWTY_UINT16, {0, 2});
  {
    CTwEnumeration e(&app->record);
    // IsCreated tells the two uses apart: false for a block the application brought, true for one
    // the wrapper allocated.
    EXPECT_FALSE(e.IsCreated());
    EXPECT_EQ(1u, app->block.LockCount());
    EXPECT_EQ(2u, e.GetNumItems());
    WORD w = 0;
    EXPECT_TRUE(e.GetItemWord(1, &w));
    EXPECT_EQ(2, w);
  }
  EXPECT_EQ(0u, app->block.LockCount());
  EXPECT_EQ(app->block.handle(), app->record.hContainer);
  // GlobalSize gives 0 for a handle that is no longer valid, so a size other than 0 shows that the
  // block outlived the wrapper.
  EXPECT_NE(0u, GlobalSize(app->block.handle()));
}

TEST(Attached, TheWrapperUnlocksTheBlockItLockedWhateverTheRecordHoldsLater) {
  AppCap app = OneValue(CAP_XFERCOUNT, TWTY_INT16, 3);
  // Declared outside the scope so that it outlives both wrappers and frees the second block only
  // after that one has been unlocked.
  ReplyRecord other;
  {
    CTwOneValue attached(&app->record);
    // Something puts another block into the same record meanwhile.
    CTwArray made(&app->record, TWTY_UINT16, 1);
    other.record.hContainer = app->record.hContainer;
    app->record.hContainer = app->block.handle();
  }
  // made is destroyed first. Had it unlocked whatever the record names, it would have hit the
  // application's block and left its own at a count of 1. Both counts are 0 only if each wrapper
  // remembers the handle it locked.
  EXPECT_EQ(0u, app->block.LockCount());
  EXPECT_EQ(0u, other.Locks());
}

TEST(Attached, CountsBeyondTheBlockAreCut) {
  // NumItems says 1000; the block holds three UINT16 items.
  AppBlock block(6 + 3 * 2);
  BYTE* p = block.Lock();
  WORD type = TWTY_UINT16;
  DWORD n = 1000;
  std::memcpy(p, &type, 2);
  std::memcpy(p + 2, &n, 4);
  WORD items[3] = {7, 8, 9};
  std::memcpy(p + 6, items, sizeof items);
  block.Unlock();
  TW_CAPABILITY record{ICAP_SUPPORTEDSIZES, TWON_ARRAY, block.handle()};
  // 1000 items would need 6 + 2000 bytes and the block has 12, so the check refuses the container
  // as a whole.
  EXPECT_FALSE(IsWellFormedContainer(record));
  CTwArray a(&record);
  // The wrapper still attaches, but limits the count to what fits: (12 - 6) / 2 = 3.
  EXPECT_EQ(3u, a.GetNumItems());
  WORD w = 0xBEEF;
  EXPECT_TRUE(a.GetItemWord(2, &w));
  EXPECT_EQ(9, w);
  // Set again because the successful read has replaced the pattern with 9.
  w = 0xBEEF;
  EXPECT_FALSE(a.GetItemWord(3, &w));
  EXPECT_EQ(0xBEEF, w);
}

TEST(Attached, WellFormedContainers) {
  struct Case {
    const char* what;
    std::function<AppCap()> make;
    bool wellFormed;
  } cases[] = {
      {"one-value", [] { return OneValue(1, TWTY_INT16, 3); }, true},
      {"frame one-value", [] { return OneValueFrame(1, TW_FRAME{}); }, true},
      {"enumeration", [] { return Enumeration(1, TWTY_UINT16, {1, 2, 3}); }, true},
      {"empty array", [] { return Array(1, TWTY_UINT16, {}); }, true},
      {"range", [] { return Range(1, Fix(0), Fix(1), Fix(1), Fix(0), Fix(0)); }, true},
      {"unknown item type", [] { return OneValue(1, 13, 3); }, false},
      {"enumeration of an unknown type",
       [] {
         // Built as a valid enumeration first; then only ItemType, the first two bytes of the
         // block, is overwritten.
         AppCap c = Enumeration(1, TWTY_UINT16, {1});
         WORD bad = 0x55;
         std::memcpy(c->block.Lock(), &bad, 2);
         c->block.Unlock();
         return c;
       },
       false},
      {"frame in a 6-byte one-value",
       [] {
         // The block keeps the 6 bytes of a plain one-value while its type is changed to a frame,
         // which would need 18.
         AppCap c = OneValue(1, TWTY_UINT16, 0);
         WORD frame = TWTY_FRAME;
         std::memcpy(c->block.Lock(), &frame, 2);
         c->block.Unlock();
         return c;
       },
       false},
      {"range in a one-value block",
       [] {
         AppCap c = OneValue(1, TWTY_FIX32, 0);
         // Only the record's label changes. A range takes 2 + 5 * 4 = 22 bytes and the block has
         // 6.
         c->record.ConType = TWON_RANGE;
         return c;
       },
       false},
      {"unknown container type",
       [] {
         AppCap c = OneValue(1, TWTY_INT16, 0);
         // The TWON_ codes for array, enumeration, one-value and range are 3 to 6, so 7 is the
         // first one past them.
         c->record.ConType = 7;
         return c;
       },
       false},
      {"no block",
       [] {
         AppCap c = OneValue(1, TWTY_INT16, 0);
         // Loses nothing: the block member still owns the memory and frees it with the capability.
         c->record.hContainer = nullptr;
         return c;
       },
       false},
  };
  for (const Case& c : cases) {
    AppCap app = c.make();
    EXPECT_EQ(c.wellFormed, IsWellFormedContainer(app->record)) << c.what;
    // Whatever the verdict, the check must have given back any lock it took to look inside.
    if (app->record.hContainer) { EXPECT_EQ(0u, app->block.LockCount()) << c.what; }
  }
}

TEST(Attached, NothingIsReadWithoutABlockOrOfAnUnknownType) {
  TW_CAPABILITY none{CAP_XFERCOUNT, TWON_ONEVALUE, nullptr};
  CTwOneValue v(&none);
  // The 5 stays through both refused reads, here and for the unknown type, so a failed call must
  // not even zero its output.
  DWORD d = 5;
  EXPECT_FALSE(v.GetValue(&d));
  EXPECT_EQ(5u, d);
  // Without a block there is no item to point at, and the answer is null rather than a small
  // offset from null.
  EXPECT_EQ(nullptr, v.GetItemPointer());

  // OneValue stores the type code unchecked, so 42 reaches the wrapper just as an application
  // would send it.
  AppCap unknown = OneValue(CAP_XFERCOUNT, 42, 3);
  CTwOneValue u(&unknown->record);
  EXPECT_FALSE(u.GetValue(&d));
  EXPECT_EQ(5u, d);

  // A frame one-value cut short of its frame.
  AppCap shortFrame = OneValue(ICAP_FRAMES, TWTY_FRAME, 0);
  CTwOneValue f(&shortFrame->record);
  TW_FRAME frame = {Fix(9), Fix(9), Fix(9), Fix(9)};
  EXPECT_FALSE(f.GetFrame(&frame));
  EXPECT_EQ(9, frame.Left.Whole);

  // A range in a block too small for it.
  AppCap smallRange = OneValue(ICAP_BRIGHTNESS, TWTY_FIX32, 0);
  smallRange->record.ConType = TWON_RANGE;
  CTwRange r(&smallRange->record);
  TW_FIX32 x = Fix(3);
  // The current value would lie at offsets 18 to 21, well outside the 6 bytes. The read has to
  // fail and leave x at 3.
  EXPECT_FALSE(r.GetCurrentValueFix32(&x));
  EXPECT_EQ(3, x.Whole);
}

}  // namespace
