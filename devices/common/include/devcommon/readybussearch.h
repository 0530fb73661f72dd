// The bus search of Fujitsu's document scanners: the framework's search, but
// its whole-bus stage asks an address for its INQUIRY only when the device
// there answers TEST UNIT READY (three tries), so a scanner that is busy,
// warming up or reporting sense is passed over. The boxes of the stages take
// the module's own strings.
#pragma once

#include "devframe/scsisearch.h"

class CReadyBusSearch : public CScsiDeviceSearch {
 public:
  // The module strings of the caption ("SCSI Error!"), the library that did
  // not start ("SCSI Init Failed") and the empty bus ("No Scanner!").
  CReadyBusSearch(UINT captionId, UINT initFailedId, UINT noScannerId);

  bool AcceptAddress() override;
};
