// String-table ids of the engine's entry texts (entry_strings.rc): the
// source's identity, the application names that switch yielding off, the
// progress title of a scan. Included by the resource compiler too.
#ifndef ZB_ENTRY_STRING_IDS_H
#define ZB_ENTRY_STRING_IDS_H

// The source's own identity.
#define IDS_IDENTITY_INFO 2300          /* "TWAIN" */
#define IDS_IDENTITY_MANUFACTURER 2301  /* "Zembra Corporation" */
#define IDS_IDENTITY_FAMILY 2302        /* "Zembra TWAIN Source" */
#define IDS_IDENTITY_PRODUCT 2303       /* "Zembra TWAIN v2.0" */

// Applications that must not be yielded to while the source waits.
#define IDS_APP_PHOTOSTYLER 2537        /* "PhotoStyler" */
#define IDS_APP_OMNIPAGE 2538           /* "OmniPage" */

// Title of the progress dialog of a scan.
#define IDS_PROGRESS_SCAN 2973          /* "Scan..." */

#endif
