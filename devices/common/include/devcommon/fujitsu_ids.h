/* Texts both Fujitsu document-scanner modules (M309x, ScanPartner) carry
   under the same numbers: the SCSI boxes, the feeder's, the sense and
   transport interpretations, the read failures, the halftone and page-size
   names, the pages' titles. Read by C++ and by windres. Where a number is
   taken by the framework's SCSI strings (devframe/scsi_res.h), the text
   lives at 8000 + its number. */
#ifndef ZB_FUJITSU_IDS_H
#define ZB_FUJITSU_IDS_H

#define IDS_FJ_VENDOR 1             /* "FUJITSU" */
#define IDS_FJ_SCSI_ERROR 3         /* "SCSI Error!" */
#define IDS_FJ_INIT_FAILED 4
#define IDS_FJ_NO_SCANNER 5
#define IDS_FJ_ADF_JAM 6
#define IDS_FJ_ADF_OPEN 7
#define IDS_FJ_ADF_EMPTY 8
#define IDS_FJ_ADF_PROBLEM 10       /* "ADF Problem" */
#define IDS_FJ_SENSE_NONE 11
#define IDS_FJ_SENSE_NOT_READY 12
#define IDS_FJ_SENSE_JAM 13
#define IDS_FJ_SENSE_OPEN 14
#define IDS_FJ_SENSE_EMPTY 15
#define IDS_FJ_SENSE_TARGET 16
#define IDS_FJ_SENSE_PARITY 17
#define IDS_FJ_SENSE_COMMAND 18
#define IDS_FJ_SENSE_CDB 19
#define IDS_FJ_SENSE_LUN 20
#define IDS_FJ_SENSE_PARAMETER 21
#define IDS_FJ_SENSE_ATTENTION 22
#define IDS_FJ_SENSE_UNIT_MESSAGE 23
#define IDS_FJ_SENSE_UNKNOWN 27
#define IDS_FJ_HOST_OK 30
#define IDS_FJ_HOST_TIMEOUT 31
#define IDS_FJ_HOST_DATA_RUN 32
#define IDS_FJ_TARGET_CHECK 33
#define IDS_FJ_TARGET_BUSY 34
#define IDS_FJ_TARGET_OK 35
#define IDS_FJ_TARGET_UNKNOWN 36
#define IDS_FJ_HOST_UNKNOWN 37
#define IDS_FJ_PAGE_IMAGE 105       /* "Image" */
#define IDS_FJ_PAGE_CUSTOM 107      /* "Custom" */
#define IDS_FJ_COLOR 110            /* "COLOR" */
#define IDS_FJ_RED 117
#define IDS_FJ_GREEN 118
#define IDS_FJ_BLUE 119
#define IDS_FJ_BRIGHTNESS 120
#define IDS_FJ_CONTRAST 121
#define IDS_FJ_PATTERN1 126
#define IDS_FJ_PATTERN2 127
#define IDS_FJ_PATTERN3 128
#define IDS_FJ_PATTERN4 129
#define IDS_FJ_REMOVE_PAPER 8135
#define IDS_FJ_NO_STATUS 8136
#define IDS_FJ_NO_MEMORY 8137
#define IDS_FJ_ALLOC_FAILED 8138
#define IDS_FJ_SCSI_ERROR_CAPTION 8139 /* "SCSI Error" */
#define IDS_FJ_UNKNOWN_ERROR 8140
#define IDS_FJ_LOW_MEMORY 8141
#define IDS_FJ_DRIVER_ERROR 8144
#define IDS_FJ_A4 61216
#define IDS_FJ_A5 61217
#define IDS_FJ_B5 61218
#define IDS_FJ_LETTER 61219
#define IDS_FJ_LEGAL 61220

#endif
