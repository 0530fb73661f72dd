// String ids of the tests' device module: the ones the framework reads from
// every module (vendor and product texts, the colour settings' section and
// keys). Included by the resource compiler too.
#ifndef ZB_DEVTEST_IDS_H
#define ZB_DEVTEST_IDS_H

#define IDS_DEVTEST_VENDOR 1
#define IDS_DEVTEST_PRODUCT 2
#define IDS_DEVTEST_COLOR_SECTION 110
#define IDS_DEVTEST_RED 117
#define IDS_DEVTEST_GREEN 118
#define IDS_DEVTEST_BLUE 119
#define IDS_DEVTEST_BRIGHTNESS 120
#define IDS_DEVTEST_CONTRAST 121
#define IDS_DEVTEST_THRESHOLD 122
// A culprit for exceptions raised by id.
#define IDS_DEVTEST_CULPRIT 130

#endif
