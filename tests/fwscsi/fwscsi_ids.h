// String ids of the SCSI tests' program and device module: the ones every
// module carries for the framework (vendor and product texts, the colour
// settings' section and keys) and the test scanner's own. Included by the
// resource compiler too.
#ifndef ZB_FWSCSI_IDS_H
#define ZB_FWSCSI_IDS_H

#define IDS_FW_VENDOR 1
#define IDS_FW_PRODUCT 2
#define IDS_FW_COLOR_SECTION 110
#define IDS_FW_RED 117
#define IDS_FW_GREEN 118
#define IDS_FW_BLUE 119
#define IDS_FW_BRIGHTNESS 120
#define IDS_FW_CONTRAST 121
#define IDS_FW_THRESHOLD 122
// The test scanner's texts: its sense interpretation, and the vendor and
// product names it loads over the module strings.
#define IDS_FW_SENSE 200
#define IDS_FW_SENSE_NOT_READY 201
#define IDS_FW_SCANNER_VENDOR 202
#define IDS_FW_SCANNER_PRODUCT 203

#endif
