// Resource ids of the framework's controls (read by C++ and by windres).
#pragma once

// The slider thumb: 48 by 64 pixels, three 16-pixel columns (light parts,
// dark parts, mask) by four rows (small and large horizontal, small and
// large vertical thumb).
#define IDB_SLIDER_THUMB 5
