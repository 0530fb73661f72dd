/* String, dialog and control ids of devwurl: the module's texts, profile
   section and keys, sense interpretations and the Adjust page. Read by C++
   and by windres. */
#ifndef ZB_PANASONIC_IDS_H
#define ZB_PANASONIC_IDS_H

#define IDS_PAN_INITIAL_VENDOR 1      /* "UMAX" */
#define IDS_PAN_INITIAL_PRODUCT 2     /* "UC630" */
#define IDS_PAN_ADJUST 110            /* "Adjust": profile section */
#define IDS_PAN_RED 117
#define IDS_PAN_GREEN 118
#define IDS_PAN_BLUE 119
#define IDS_PAN_BRIGHTNESS 120
#define IDS_PAN_CONTRAST 121
#define IDS_PAN_THRESHOLD 122
#define IDS_PAN_NO_SENSE 127
#define IDS_PAN_NOT_READY 128
#define IDS_PAN_PAPER_JAM 129
#define IDS_PAN_FEEDER_OPEN 130
#define IDS_PAN_UNIT_ATTENTION 146
#define IDS_PAN_SENSE_UNKNOWN 151
#define IDS_PAN_CUSTOM 175            /* "Custom": the logo page's tab */
#define IDS_PAN_IO_ERROR 176
#define IDS_PAN_RAM_ERROR 177
#define IDS_PAN_VENDOR 178            /* "Panasonic" */
#define IDS_PAN_PRODUCT 179           /* "FX-RS308C" */
#define IDS_PAN_PRODUCT_ADF 180       /* "FX-RS308C ADF" */
#define IDS_PAN_ILLEGAL_REQUEST 181
#define IDS_PAN_SHADING 182
#define IDS_PAN_PLATEN_END 183
#define IDS_PAN_TOS1 184
#define IDS_PAN_HOMEFEED 185
#define IDS_PAN_LAMP_TIMEOUT 186
#define IDS_PAN_LAMP_PREHEAT 187
#define IDS_PAN_CPU_ERROR 188
#define IDS_PAN_ROM_ERROR 189
#define IDS_PAN_ADJUST_PAGE 190       /* "Adjust": the Adjust page's tab */
#define IDS_PAN_HT_FIRST 192          /* B/W halftone names 192 .. 200 */
#define IDS_PAN_HT_LAST 200
#define IDS_PAN_EDEMP 205             /* "EdEmp" */
#define IDS_PAN_ADF_RESOLUTION 206
#define IDS_PAN_NO_STATUS 207
#define IDS_PAN_NO_MEMORY 208
#define IDS_PAN_ALLOC_FAILED 209
#define IDS_PAN_SCSI_ERROR 210        /* "SCSI Error" */
#define IDS_PAN_UNKNOWN_ERROR 211
#define IDS_PAN_LOW_MEMORY 212
#define IDS_PAN_DRIVER_ERROR 215

/* The Adjust page, template 6999. */
#define IDD_PAN_ADJUST 6999
#define IDC_PAN_BRIGHTNESS 102
#define IDC_PAN_CONTRAST 105
#define IDC_PAN_EDGE 106
#define IDC_PAN_BRIGHTNESS_EDIT 7017
#define IDC_PAN_CONTRAST_EDIT 7018
#define IDC_PAN_EDGE_EDIT 7019
#define IDC_PAN_DEFAULTS 7020
#define IDC_PAN_RESTORE 7021
#define IDC_PAN_THRESHOLD 7029
#define IDC_PAN_THRESHOLD_EDIT 7030

#endif
