// Resource ids of the framework's SCSI part: the texts of its boxes, log
// lines and profile keys, and the "Choose Scanner" dialog. Read by C++ and by
// windres. A device module that uses the SCSI part puts these into its own
// string table by including scsi.rc from its .rc file (string blocks of two
// separately compiled resource files would collide).
#ifndef ZB_DEVFRAME_SCSI_RES_H
#define ZB_DEVFRAME_SCSI_RES_H

#define IDS_SCSI_ERROR_CAPTION 123     /* "SCSI Error!" */
#define IDS_SCSI_INIT_FAILED 124       /* "SCSI Init Failed" */
#define IDS_SCSI_NO_SCANNER 125        /* "No Scanner!" */
#define IDS_SCSI_KEY_HOSTS 133         /* "ValidHostIDs" */
#define IDS_SCSI_KEY_DEVICES 134       /* "ValidDeviceIDs" */
#define IDS_SCSI_SECTION 135           /* "SCSI" */
#define IDS_SCSI_KEY_LUNS 136          /* "ValidLuns" */
#define IDS_SCSI_LOAD_FAILED 137       /* "There was a problem loading ZQJASP16.DLL." */
#define IDS_SCSI_CANCEL_CAPTION 138    /* "Cancel Error" */
#define IDS_SCSI_CANCEL_FAILED 139     /* "Cancel was not successful." */
#define IDS_SCSI_SENSE_KEY 148         /* "SenseKey:" */
#define IDS_SCSI_ADDITIONAL_SENSE 149  /* "Additional Sense:" */
#define IDS_SCSI_SENSE_QUALIFIER 150   /* "Additional Sense Qualifier:" */
#define IDS_SCSI_HOST_OK 154
#define IDS_SCSI_HOST_TIMEOUT 155
#define IDS_SCSI_HOST_DATA_RUN 156
#define IDS_SCSI_TARGET_CHECK 157
#define IDS_SCSI_TARGET_BUSY 158
#define IDS_SCSI_TARGET_OK 159
#define IDS_SCSI_TARGET_UNKNOWN 160
#define IDS_SCSI_HOST_UNKNOWN 161
#define IDS_SCSI_TRANSPORT_INFO 162    /* "Transport Information:" */
#define IDS_SCSI_HOST_STATE 163        /* "Host State:" */
#define IDS_SCSI_TARGET_STATE 164      /* "Target State:" */
#define IDS_SCSI_INTERPRETATION 165    /* "Interpretation:" */
#define IDS_SCSI_SENSE_INFO 166        /* "Sense Information:" */
#define IDS_SCSI_LOGO_TITLE 191        /* title of the logo page */

#define IDD_CHOOSE_SCANNER 7001
#define IDC_CHOOSE_SCANNER_LIST 7019
#define IDC_CHOOSE_SCANNER_FOUND 7020

#endif
