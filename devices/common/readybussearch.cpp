#include "devcommon/readybussearch.h"

CReadyBusSearch::CReadyBusSearch(UINT captionId, UINT initFailedId, UINT noScannerId) {
  SetMessageIds(captionId, initFailedId, noScannerId);
}

bool CReadyBusSearch::AcceptAddress() { return m_testUnitReady.Send() != 0; }
