/* String ids of the four sheet-feeder page sizes. Read by C++ and by windres. */
#ifndef ZB_DEVCOMMON_PAGESIZE_IDS_H
#define ZB_DEVCOMMON_PAGESIZE_IDS_H

#define IDS_PAGE_A4 201      /* "A4" */
#define IDS_PAGE_LETTER 202  /* "Letter" */
#define IDS_PAGE_LEGAL 203   /* "Legal" */
#define IDS_PAGE_INVOICE 204 /* "Invoice" */

#endif
