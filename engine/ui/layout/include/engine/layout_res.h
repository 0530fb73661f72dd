// Resource ids of the Layout page (template 8) (read by C++ and windres).
#pragma once

#define IDD_LAYOUT 8

// Location group.
#define IDC_LAYOUT_LEFT 4400
#define IDC_LAYOUT_TOP 4401
#define IDC_LAYOUT_HEIGHT 4402
#define IDC_LAYOUT_WIDTH 4403
#define IDC_LAYOUT_LEFT_SPIN 4404
#define IDC_LAYOUT_TOP_SPIN 4405
#define IDC_LAYOUT_WIDTH_SPIN 4406
#define IDC_LAYOUT_HEIGHT_SPIN 4407
#define IDC_LAYOUT_UNITS 4410
#define IDC_LAYOUT_CROP_SIZE 4420
// Output group.
#define IDC_LAYOUT_DEPTH 4411
#define IDC_LAYOUT_HALFTONE 4412
#define IDC_LAYOUT_RESOLUTION 4413
#define IDC_LAYOUT_CUSTOM_RES 4414
#define IDC_LAYOUT_CUSTOM_RES_SPIN 4415
#define IDC_LAYOUT_ROTATION 4554
#define IDC_LAYOUT_MIRROR 4639

// Profile keys of the page (engine profile, the device module's section).
#define IDS_KEY_UNITS 3616          /* "Units" */
#define IDS_KEY_USECUSTOMRES 3617   /* "UseCustomRes" */
#define IDS_KEY_PREVIEWWINDOW 3618  /* "PreviewWindow" */
#define IDS_KEY_COLOR256HT 3619     /* "Color256HT" */
#define IDS_KEY_BWHT 3620           /* "BWHT" */
#define IDS_KEY_COLOR256PREVHT 3621 /* "Color256PrevHT" */
#define IDS_KEY_BWPREVHT 3622       /* "BWPrevHT" */
