// Resource ids of devtorn, the HP ScanJet device module: texts, profile
// section and keys, the Color page's template and controls. Read by C++ and
// by windres.
#ifndef ZB_SCANJET_IDS_H
#define ZB_SCANJET_IDS_H

#define IDS_HP_VENDOR 1               /* "Hewlett Packard" */
#define IDS_HP_SERIES 2               /* "ScanJet Series" */
#define IDS_HP_ADJUST 110             /* "Adjust" */
#define IDS_HP_HALFTONE_1 111         /* black-and-white halftones 111-114 */
#define IDS_HP_FILTER_1 115           /* filter names 115-118 */
#define IDS_HP_BRIGHTNESS 120
#define IDS_HP_CONTRAST 121
#define IDS_HP_THRESHOLD 122
#define IDS_HP_ADF_JAM 129            /* "Device Reports a ADF Paper Jam" */
#define IDS_HP_SENSE_UNKNOWN 151
#define IDS_HP_PAGE_CUSTOM 175        /* "Custom" */
#define IDS_HP_PAGE_COLOR 190         /* "Color" */
#define IDS_HP_NO_PAPER 217           /* "Device Reports No Paper in ADF" */
#define IDS_HP_SCANNER_ERROR 224      /* "Scanner Error!" */
#define IDS_HP_NO_STATUS 230
#define IDS_HP_NO_MEMORY 231
#define IDS_HP_ALLOC_FAILED 232
#define IDS_HP_SCSI_ERROR 233         /* "SCSI Error" */
#define IDS_HP_UNKNOWN_ERROR 234
#define IDS_HP_LOW_MEMORY 235
#define IDS_HP_DRIVER_ERROR 236
#define IDS_HP_RED 317
#define IDS_HP_GREEN 318
#define IDS_HP_BLUE 319
#define IDS_HP_KEY_FILTER 320         /* "FilterIndex" */
#define IDS_HP_KEY_INVERSE 321        /* "InverseState" */
#define IDS_HP_KEY_AUTOBK 322         /* "AutoBkState" */
#define IDS_HP_SPECIAL 323            /* "HPSpecial" */
#define IDS_HP_IIIC 324
#define IDS_HP_IICX 325
#define IDS_HP_4P 326
#define IDS_HP_IIC 327

// The Color page.
#define IDD_HP_CONTROLS 6999
#define IDC_HP_INTENSITY 102
#define IDC_HP_CONTRAST 105
#define IDC_HP_FILTER 7008
#define IDC_HP_INTENSITY_EDIT 7017
#define IDC_HP_CONTRAST_EDIT 7018
#define IDC_HP_DEFAULTS 7020
#define IDC_HP_RESTORE 7021
#define IDC_HP_INVERSE 7028
#define IDC_HP_AUTOBK 7029

#endif
