// Resource ids of the page host and the tab strip (read by C++ and windres).
#pragma once

// The tab strip's arrow bitmap: 64 x 15, four 16 x 15 cells (left, right,
// left pressed, right pressed) in black, dark grey, light grey and white,
// shown in the system's button colours.
#define IDB_TABLIST_ARROWS 95

// The directory dialog (the common file dialog's own control ids) and its
// help map of the same name.
#define IDD_DIRECTORY_DIALOG 16
