// String ids of devbanu: the module's texts, profile section and keys, and
// the scanners' sense interpretations. Read by C++ and by windres.
#ifndef ZB_MICROTEK_IDS_H
#define ZB_MICROTEK_IDS_H

#define IDS_MTK_VENDOR 1              /* "MICROTEK" */
#define IDS_MTK_PRODUCT_III 2         /* "ScanMaker III" */
#define IDS_MTK_ADJUST 110            /* "Adjust" */
#define IDS_MTK_RED 117
#define IDS_MTK_GREEN 118
#define IDS_MTK_BLUE 119
#define IDS_MTK_BRIGHTNESS 120
#define IDS_MTK_CONTRAST 121
#define IDS_MTK_THRESHOLD 122
#define IDS_MTK_ADF_JAM 129
#define IDS_MTK_SENSE_UNKNOWN 151
#define IDS_MTK_HARDWARE 152
#define IDS_MTK_UNIDENTIFIED 176
#define IDS_MTK_TOO_MANY_LINES 177
#define IDS_MTK_COMMAND_DATA 181
#define IDS_MTK_CPU_RAM 188
#define IDS_MTK_SCANNER_RAM 189
#define IDS_MTK_IMAGE_RAM 206
#define IDS_MTK_DC_OFFSET 207
#define IDS_MTK_LAMP 208
#define IDS_MTK_LIMIT_SWITCH 209
#define IDS_MTK_GRAIN 210
#define IDS_MTK_RESOLUTION 211
#define IDS_MTK_CONTRAST_SETTING 212
#define IDS_MTK_PAPER_LENGTH 213
#define IDS_MTK_FRAME 214
#define IDS_MTK_HIGHLIGHT_SETTING 215
#define IDS_MTK_EXPOSURE 216
#define IDS_MTK_NO_PAPER 217
#define IDS_MTK_GAMMA 218
#define IDS_MTK_OFFSET 219
#define IDS_MTK_BITS 220
#define IDS_MTK_OPERATION 221
#define IDS_MTK_VELOCITY 225
#define IDS_MTK_SHADOW 226
#define IDS_MTK_HIGHLIGHT 227
#define IDS_MTK_GRAIN_KEY 229
#define IDS_MTK_PRODUCT_II 230        /* "ScanMaker II" */
#define IDS_MTK_NO_STATUS 231
#define IDS_MTK_NO_MEMORY 232
#define IDS_MTK_ALLOC_FAILED 233
#define IDS_MTK_SCSI_ERROR 234        /* "SCSI Error" */
#define IDS_MTK_UNKNOWN_ERROR 235
#define IDS_MTK_LOW_MEMORY 236
#define IDS_MTK_DRIVER_ERROR 237

#endif
