// The arithmetic of the main dialog that needs no window: the thousands
// grouping of the status lines and the choice of the prescan resolution.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

namespace mainui {

// The value in decimal with a comma between groups of three digits
// (1234567 -> "1,234,567"); 64 bits, so disks and memory above 4 GB show
// their true size.
std::string FormatThousands(uint64_t value);

// The prescan resolution for a preview of `clientPixels` (width, height)
// that measures `clientHundredths` (width, height in 1/100 inch) on the
// screen, over a bed of bedWidth x bedLength (1/1200 inch): one more than
// the screen's pixels across the bed's longer side, as a resolution entry
// (X in the high word, Y in the low word). The entry used is the first of
// each list not below it (a list with none gives its last entry); of the
// standard and the custom entry the one nearer above wins, ties to the
// custom one. An empty preview or bed gives the lowest request (1 dpi).
DWORD PrescanResolution(SIZE clientPixels, SIZE clientHundredths, LONG bedWidth, LONG bedLength,
                        const DWORD* standard, DWORD standardCount, const DWORD* custom, DWORD customCount);

}  // namespace mainui
