// Resource ids of the engine's custom controls (read by C++ and windres).
#pragma once

// Abbreviations of the ruler units, shown in the corner box.
#define IDS_RULER_UNIT_PIXELS 16       /* "px" */
#define IDS_RULER_UNIT_INCHES 17       /* "in" */
#define IDS_RULER_UNIT_CENTIMETRES 18  /* "cm" */
#define IDS_RULER_UNIT_MILLIMETRES 19  /* "mm" */
#define IDS_RULER_UNIT_POINTS 20       /* "pt" */
#define IDS_RULER_UNIT_PICAS 21        /* "pi" */
