// Resource ids of the main scanning dialog and its preview.
#pragma once

// Dialog template of the main scanning dialog, and the help map of the same
// name.
#define IDD_MAINUI 7

// The engine pages' templates, the proxies' template (never built: no
// template and no help map of that name exist).
#define IDD_SCAN_SETTINGS_PAGE 5
#define IDD_SYSTEM_PAGE 6
#define IDD_LAYOUT_PAGE 8
#define IDD_DEVICE_PROXY 9

// Controls of template 7.
#define IDC_MAINUI_VENDOR 4694
#define IDC_MAINUI_PRODUCT 4540
#define IDC_MAINUI_IMAGE_SIZE 4216
#define IDC_MAINUI_FREE_MEMORY 4217
#define IDC_MAINUI_FREE_DISK 4218
#define IDC_MAINUI_SCAN 4416
#define IDC_MAINUI_PRESCAN 4417
#define IDC_MAINUI_HELP 57669
#define IDC_MAINUI_CORNER_RULER 4110
#define IDC_MAINUI_HRULER 4109
#define IDC_MAINUI_VRULER 4108
#define IDC_MAINUI_PREVIEW 4636
#define IDC_MAINUI_TABLIST 4642
#define IDC_MAINUI_PAGE_AREA 4644

// The class library's help commands (index, using help, context help,
// default help, help).
#define ID_MAINUI_HELP_FIRST 57666
#define ID_MAINUI_HELP_LAST 57670

// Strings.
#define IDS_MAINUI_DEPTH_16M 2899
#define IDS_MAINUI_DEPTH_256GRAY 2900
#define IDS_MAINUI_DEPTH_BW 2901
#define IDS_MAINUI_DEPTH_256COLOR 2912
#define IDS_MAINUI_SCAN_CAPTION 2973
#define IDS_MAINUI_TAB_LAYOUT 2384
#define IDS_MAINUI_TAB_CUSTOM 2391
#define IDS_MAINUI_TAB_ABOUT 2400
#define IDS_MAINUI_PRESCAN_CAPTION 2974
#define IDS_MAINUI_ORDERED 2929  /* "Ordered": the engine's own dither */

// The dialog's own help context (first pair of help map 7).
#define HELP_CONTEXT_MAINUI 40
