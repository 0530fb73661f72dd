// Resource ids of devkelm, the Ricoh IS/FS2 and IBM 2456 device module:
// texts, profile section and keys, sense interpretations, the Adjust page.
// Read by C++ and by windres.
#ifndef ZB_RICOH_IDS_H
#define ZB_RICOH_IDS_H

#define IDS_RICOH_VENDOR 1             /* "Ricoh" */
#define IDS_RICOH_PRODUCT 2            /* "FS2" */
#define IDS_RICOH_SEARCH_CAPTION 3     /* "SCSI Error!" */
#define IDS_RICOH_SEARCH_INIT_FAILED 4 /* "SCSI Init Failed" */
#define IDS_RICOH_SEARCH_NO_SCANNER 5  /* "No Scanner!" */
#define IDS_RICOH_ADJUST 105           /* "Adjust": the page's tab and log name */
#define IDS_RICOH_COLOR 110            /* "COLOR": profile section */
#define IDS_RICOH_RED 117
#define IDS_RICOH_GREEN 118
#define IDS_RICOH_BLUE 119
#define IDS_RICOH_BRIGHTNESS 120
#define IDS_RICOH_CONTRAST 121
#define IDS_RICOH_THRESHOLD 122
#define IDS_RICOH_NO_SENSE 144
#define IDS_RICOH_NOT_READY 145
#define IDS_RICOH_ADF_JAM 146
#define IDS_RICOH_ADF_MISS_FEED 147
#define IDS_RICOH_UNIT_ATTENTION 151
#define IDS_RICOH_NO_STATUS 207
#define IDS_RICOH_NO_MEMORY 208
#define IDS_RICOH_ALLOC_FAILED 209
#define IDS_RICOH_UNKNOWN_ERROR 211
#define IDS_RICOH_LOW_MEMORY 212
#define IDS_RICOH_DRIVER_ERROR 215
#define IDS_RICOH_HALFTONE_FIRST 7035  /* ten halftone names, 7035-7044 */
#define IDS_RICOH_GAMMA_KEY 7045       /* "Gamma" */
#define IDS_RICOH_IS60 7046
#define IDS_RICOH_FS2 7047
#define IDS_RICOH_IS11 7048
#define IDS_RICOH_IS410 7049
#define IDS_RICOH_IS50 7050
#define IDS_RICOH_IS40 7051
#define IDS_RICOH_2456 7052
#define IDS_RICOH_IBM 7053
#define IDS_RICOH_ADF_24V 7054
#define IDS_RICOH_ADF_5V 7055
#define IDS_RICOH_ADF_COVER 7056
#define IDS_RICOH_ADF_LIFT 7057
#define IDS_RICOH_ADF_CAPTION 7058     /* "ADF Problem" */
#define IDS_RICOH_A4 7059
#define IDS_RICOH_A5 7060
#define IDS_RICOH_B5 7061
#define IDS_RICOH_GAMMA_FIRST 7062     /* five gamma patterns, 7062-7066 */
#define IDS_RICOH_A3 7067
#define IDS_RICOH_LEGAL 7068
#define IDS_RICOH_LETTER 7069
#define IDS_RICOH_NO_PAPER 7071
#define IDS_RICOH_END_OF_PAPER 7072
#define IDS_RICOH_CROP_CAPTION 7073    /* "Crop Error" */
#define IDS_RICOH_CROP_TEXT 7074
/* Texts whose usual numbers the framework's SCSI strings hold in this table. */
#define IDS_RICOH_MEDIUM_ERROR 7075
#define IDS_RICOH_HARDWARE_ERROR 7076
#define IDS_RICOH_ILLEGAL_REQUEST 7077
#define IDS_RICOH_UNKNOWN_SENSE 7078
#define IDS_RICOH_SCSI_ERROR 7079      /* "SCSI Error" */

/* The Adjust page. */
#define IDD_RICOH_ADJUST 6999
#define IDC_RICOH_GAMMA 7012
#define IDC_RICOH_THRESHOLD_EDIT 7015
#define IDC_RICOH_BRIGHTNESS_EDIT 7017
#define IDC_RICOH_CONTRAST_EDIT 7018
#define IDC_RICOH_DEFAULTS 7020
#define IDC_RICOH_RESTORE 7021
#define IDC_RICOH_THRESHOLD 114
#define IDC_RICOH_BRIGHTNESS 102
#define IDC_RICOH_CONTRAST 105
#define IDC_RICOH_GROUP 7016
#define IDC_RICOH_STATIC 117

#endif
