// Resource ids of the page tests' own resources (read by C++ and windres).
#pragma once

// The host dialog: tab strip, page area placeholder (hidden), a button.
#define IDD_TEST_HOST 100
#define IDC_TEST_TABS 4642
#define IDC_TEST_AREA 4644
#define IDC_TEST_SCAN 4416
#define HIDD_TEST_HOST 40
#define HIDC_TEST_SCAN 41

// A host of the same design whose page area keeps its place (boxed).
#define IDD_TEST_HOST_BOXED 101

// A strip of its own for the strip's tests.
#define IDD_TEST_STRIP 102
#define IDC_TEST_STRIP 4700

// Engine pages: A (DIALOG, no font, a help map, dialog-init data), B
// (DIALOGEX with a menu ordinal, a class name, a caption and its own font),
// C (the test's composite "Custom").
#define IDD_PAGE_A 201
#define IDC_A_EDIT 301
#define IDC_A_CHECK 302
#define IDC_A_LABEL 303
#define IDC_A_COMBO 304
#define HIDD_PAGE_A 51
#define HIDC_A_EDIT 52

#define IDD_PAGE_B 202
#define IDC_B_SCROLL 311
#define IDC_B_CUSTOM 312
#define IDC_B_LABEL 313
#define IDC_B_LIST 314

#define IDD_PAGE_C 203
#define IDC_C_LABEL 321
#define IDC_C_EDIT 322

// A page whose dialog-init data is broken, and an id without a template.
#define IDD_PAGE_BADINIT 204
#define IDC_BADINIT_LIST 331
#define IDD_PAGE_MISSING 209

// A class registered by the test program for page B.
#define TEST_CUSTOM_CLASS "ZbTestCustom"
