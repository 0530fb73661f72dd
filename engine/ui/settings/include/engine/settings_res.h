// Resource ids of the scan settings page (template 5) and the system page
// (template 6) (read by C++ and windres).
#pragma once

#define IDD_SCAN_SETTINGS 5
#define IDC_SCAN_BATCH 4667
#define IDC_SCAN_FEEDER 4668
#define IDC_SCAN_PAGE_SIZE 4421
#define IDC_SCAN_PREVIEW_DEPTH 4663
#define IDC_SCAN_PREVIEW_HALFTONE 4704
#define IDC_SCAN_MATCH_OUTPUT 4641

#define IDD_SYSTEM 6
#define IDC_SYSTEM_GDI 4697
#define IDC_SYSTEM_USER 4698
#define IDC_SYSTEM_LOW_MEMORY 4699
#define IDC_SYSTEM_ABOUT 4705
#define IDC_SYSTEM_TEMP_DIR 4635
#define IDC_SYSTEM_TEMP_BROWSE 4696
#define IDC_SYSTEM_LOG_NONE 4637
#define IDC_SYSTEM_LOG_FILE 4675
#define IDC_SYSTEM_LOG_NAME 4672
#define IDC_SYSTEM_LOG_BROWSE 4655
#define IDC_SYSTEM_LOG_CLEAR 4708

#define IDS_KEY_NORMALIZESETTINGS 3623  /* "NormalizeSettings" */
#define IDS_ABOUT_CAPTION 3624          /* "About Zembra TWAIN" */
#define IDS_ABOUT_TEXT 3625             /* "Zembra TWAIN Data Source" */
