// Without scan parameters in the build the instance keeps no "FINAL" set:
// no batch mode, no sheet feeder.
#include "entry/links.h"

namespace dslink {

CScanParameters* NewFinalParameters(CDataSourceInstance*) { return nullptr; }
void SaveAndDeleteParameters(CScanParameters*) {}
bool GetBatchMode(CScanParameters*) { return false; }
bool GetSheetFeeder(CScanParameters*) { return false; }

}  // namespace dslink
