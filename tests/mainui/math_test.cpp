// The dialog's arithmetic: thousands grouping and the prescan resolution.
#include <gtest/gtest.h>

#include "dialog_math.h"

namespace {

constexpr DWORD Res(WORD x, WORD y) { return (DWORD(x) << 16) | y; }

TEST(FormatThousands, GroupsOfThreeDigits) {
  struct {
    uint64_t value;
    const char* text;
  } cases[] = {{0, "0"},           {12, "12"},           {999, "999"},
               {1000, "1,000"},    {100000, "100,000"},  {123456, "123,456"},
               {1234567, "1,234,567"}, {4294967296ull, "4,294,967,296"}, {5000000000ull, "5,000,000,000"}};
  for (auto c : cases) EXPECT_EQ(c.text, mainui::FormatThousands(c.value)) << c.value;
}

// A legal bed (8.5 x 14 inches) in a preview 200 pixels and 1.6 inches high
// at 125 pixels an inch: 1 + 125 x 160 / 1400 = 15 dpi asked.
const SIZE kPixels = {150, 200};
const SIZE kHundredths = {120, 160};

TEST(PrescanResolution, TheNearerEntryAboveTheRequestWins) {
  const DWORD standard[] = {Res(10, 10), Res(20, 20), Res(30, 30)};
  const DWORD custom[] = {Res(12, 12), Res(16, 16), Res(50, 50)};
  EXPECT_EQ(Res(16, 16), mainui::PrescanResolution(kPixels, kHundredths, 10200, 16800, standard, 3, custom, 3));
  const DWORD farCustom[] = {Res(40, 40)};
  EXPECT_EQ(Res(20, 20), mainui::PrescanResolution(kPixels, kHundredths, 10200, 16800, standard, 3, farCustom, 1));
}

TEST(PrescanResolution, WithoutCustomEntriesTheStandardListDecides) {
  const DWORD standard[] = {Res(10, 10), Res(20, 20)};
  EXPECT_EQ(Res(20, 20), mainui::PrescanResolution(kPixels, kHundredths, 10200, 16800, standard, 2, nullptr, 0));
}

TEST(PrescanResolution, TiesGoToTheCustomEntry) {
  const DWORD standard[] = {Res(21, 20)};
  const DWORD custom[] = {Res(20, 20)};
  EXPECT_EQ(Res(20, 20), mainui::PrescanResolution(kPixels, kHundredths, 10200, 16800, standard, 1, custom, 1));
}

TEST(PrescanResolution, AListWithNothingAboveGivesItsLastEntry) {
  const DWORD standard[] = {Res(10, 10), Res(12, 12)};
  EXPECT_EQ(Res(12, 12), mainui::PrescanResolution(kPixels, kHundredths, 10200, 16800, standard, 2, nullptr, 0));
}

TEST(PrescanResolution, ALandscapeBedIsMeasuredAcross) {
  // 14 x 8.5 inches across 1.2 inches of screen at 125 pixels an inch:
  // 1 + 125 x 120 / 1400 = 11.
  const DWORD standard[] = {Res(10, 10), Res(11, 11), Res(12, 12)};
  EXPECT_EQ(Res(11, 11), mainui::PrescanResolution(kPixels, kHundredths, 16800, 10200, standard, 3, nullptr, 0));
}

TEST(PrescanResolution, AnEmptyBedOrPreviewDividesByNothing) {
  const DWORD standard[] = {Res(50, 50), Res(100, 100)};
  EXPECT_EQ(Res(50, 50), mainui::PrescanResolution(kPixels, kHundredths, 0, 0, standard, 2, nullptr, 0));
  EXPECT_EQ(Res(50, 50), mainui::PrescanResolution({0, 0}, {0, 0}, 10200, 16800, standard, 2, nullptr, 0));
  // No lists at all: the request itself.
  EXPECT_EQ(Res(1, 1), mainui::PrescanResolution({0, 0}, {0, 0}, 0, 0, nullptr, 0, nullptr, 0));
}

}  // namespace
