// The progress exports every library with a progress dialog carries (the
// engine: ordinals 8 and 29; a device module: ordinals 1 and 25). In a .def:
//   CHECKPROGRESSSTATUS = CHECKPROGRESSSTATUS@12 @8
//   CHECKABORT = CHECKABORT@4 @29
// Each works on the record of that library's own dialogs.
#pragma once

#include "devframe/progress_record.h"

// Shows done x 100 / (total x passes) + (pass - 1) x 100 / passes on the
// dialog of `progress`; answers what its SetPercent answers (the callers
// ignore it). A null or unreadable object or a total of 0 changes nothing.
extern "C" int16_t WINAPI CHECKPROGRESSSTATUS(int32_t done, int32_t total, ProgressObjectRecord* progress);

// The abort word of `progress`; 0 for a null or unreadable object.
extern "C" int16_t WINAPI CHECKABORT(ProgressObjectRecord* progress);
