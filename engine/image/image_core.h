// What the image store takes from the engine's support layer: the error log,
// the exception family with its shared memory exception, and the naming of
// temporary files.
#pragma once

#include "except/zexception.h"
#include "support/error_log.h"
#include "support/temp_files.h"

inline DWORD ImageErrorCode(const CZException* e) { return e->GetCode(); }
