/* String, dialog and control ids of devpaxi, the Fujitsu ScanPartner module,
   beside the texts it shares with the M309x module (devcommon/fujitsu_ids.h).
   Read by C++ and by windres. The profile's "SCSI" section and keys and the
   colour keys are the framework's strings (the same texts). */
#ifndef ZB_SCANPARTNER_IDS_H
#define ZB_SCANPARTNER_IDS_H

#include "devcommon/fujitsu_ids.h"

#define IDS_SP_PRODUCT 2         /* "ScanPartner Series" */
#define IDS_SP_LOG_XNATIVE 41
#define IDS_SP_LOG_YNATIVE 42
#define IDS_SP_LOG_THRESHOLD 43
#define IDS_SP_LOG_BRIGHTNESS 45
#define IDS_SP_LOG_FEEDERLOADED 47
#define IDS_SP_LOG_FEEDPAGE 48
#define IDS_SP_LOG_CLEARPAGE 49
#define IDS_SP_LOG_SUPPORTEDCAPS 50
#define IDS_SP_LOG_AUTOFEED 51
#define IDS_SP_PRODUCT_JR 130
#define IDS_SP_PRODUCT_10 131
#define IDS_SP_PRODUCT_10C 132
#define IDS_SP_THRESHOLD 122     /* "Threshold" */

/* Pages. */
#define IDD_SP_ADJUST 4999
#define IDD_SP_BALANCING 6999
#define IDD_SP_BUS 7000
#define IDC_SP_RED 7012
#define IDC_SP_RED_EDIT 7014
#define IDC_SP_GREEN 114
#define IDC_SP_GREEN_EDIT 7015
#define IDC_SP_BLUE 117
#define IDC_SP_BLUE_EDIT 7016
#define IDC_SP_BRIGHTNESS 102
#define IDC_SP_BRIGHTNESS_EDIT 7017
#define IDC_SP_THRESHOLD 7026
#define IDC_SP_THRESHOLD_EDIT 7027
#define IDC_SP_DEFAULTS 7020
#define IDC_SP_RESTORE 7021
#define IDC_SP_LOGO 7023
#define IDC_SP_RESCAN 7024
#define IDC_SP_BUS_GROUP 1079

#endif
