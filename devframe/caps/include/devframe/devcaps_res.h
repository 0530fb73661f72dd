// String-table ids of the framework's capability object (devcaps.rc): the
// log line of each of its handlers. Included by the resource compiler too:
// definitions only.
#ifndef ZB_DEVFRAME_DEVCAPS_RES_H
#define ZB_DEVFRAME_DEVCAPS_RES_H

#define IDS_DEVCAPS_SUPPORTEDCAPS 1900  /* "ICAP_SUPPORTEDCAPS" */
#define IDS_DEVCAPS_BRIGHTNESS 1901     /* "ICAP_BRIGHTNESS" */
#define IDS_DEVCAPS_CONTRAST 1902       /* "ICAP_CONTRAST" */

#endif
