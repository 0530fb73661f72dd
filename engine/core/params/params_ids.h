// String-table ids of the scan parameter sets (params_strings.rc): the key
// texts behind the set's prefix ("FINAL", "PRES"). Included by the resource
// compiler too: definitions only.
#ifndef ZB_PARAMS_IDS_H
#define ZB_PARAMS_IDS_H

#define IDS_KEY_XRESOLUTION 3292    /* "XResolution" */
#define IDS_KEY_YRESOLUTION 3293    /* "YResolution" */
#define IDS_KEY_XORIGIN 3294        /* "XOrigin" */
#define IDS_KEY_YORIGIN 3295        /* "YOrigin" */
#define IDS_KEY_IMAGEWIDTH 3296     /* "ImageWidth" */
#define IDS_KEY_IMAGEHEIGHT 3297    /* "ImageHeight" */
#define IDS_KEY_SAMPLESPERPIX 3298  /* "SamplesPerPix" */
#define IDS_KEY_BITSPERSAMPLE 3299  /* "BitsPerSample" */
#define IDS_KEY_BITSPERPIX 3300     /* "BitsPerPix" */
#define IDS_KEY_PLANARMODE 3301     /* "PlanarMode" */
#define IDS_KEY_PIXELTYPE 3302      /* "PixelType" */
#define IDS_KEY_COMPRESSION 3303    /* "Compression" */
#define IDS_KEY_PAPERSIZE 3304      /* "PaperSize" */
#define IDS_KEY_SHEETFEEDER 3305    /* "SheetFeeder" */
#define IDS_KEY_BATCHMODE 3306      /* "BatchMode" */
#define IDS_KEY_ROTATION 3307       /* "Rotation" */
#define IDS_KEY_MIRROR 3308         /* "Mirror" */

#endif
