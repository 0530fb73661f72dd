// String-table ids of the acquisition job (acquire_strings.rc): the location
// tags its exceptions name as culprits. Included by the resource compiler
// too: definitions only.
#ifndef ZB_ACQUIRE_IDS_H
#define ZB_ACQUIRE_IDS_H

#define IDS_LOC_SCAN 2830         /* "Loc_2_1": start of a scan, scan into the store */
#define IDS_LOC_LOAD 2831         /* "Loc_2_2": loading an image file */
#define IDS_LOC_CONSTRUCT 2832    /* "Loc_2_3": the job's constructor */

#endif
