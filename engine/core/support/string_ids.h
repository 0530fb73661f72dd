// String-table ids of the engine's support texts (support_strings.rc).
// Included by the resource compiler too: definitions only.
#ifndef ZB_SUPPORT_STRING_IDS_H
#define ZB_SUPPORT_STRING_IDS_H

// Keys of an instance's own settings, in the section of its device module.
#define IDS_KEY_CROP 2905         /* "Crop" */
#define IDS_KEY_TEMPPATH 2982     /* "TempPath" */

// The error log's settings.
#define IDS_KEY_LOGFILENAME 2978  /* "LogFileName" */
#define IDS_DEFAULT_LOGFILE 2979  /* "zembrads.log" */
#define IDS_SECTION_LOG 3275      /* "Error Logging" */
#define IDS_KEY_LOGMODE 3276      /* "LOGMODE" */
#define IDS_KEY_DEBUG 3277        /* "Debug" */
#define IDS_DEBUG_ON 3278         /* "On" */
#define IDS_UNKNOWN_ERROR 3322    /* "unknown error!" */

// Temporary files.
#define IDS_TEMP_BASENAME 2983    /* "qztemp00" */
#define IDS_TEMP_EXTENSION 2984   /* ".tmp" */

// Key prefixes of the two scan parameter sets.
#define IDS_PREFIX_PRES 3309      /* "PRES" */
#define IDS_PREFIX_FINAL 3310     /* "FINAL" */

#endif
