// The engine entry's calls on the capability object (the engine capability
// negotiation group of entry/links.h).
#include "afx/pointers.h"
#include "caps/scanner_negotiator.h"
#include "entry/app.h"
#include "entry/links.h"
#include "except/zexception.h"

namespace dslink {

CScannerCapabilityNegotiator* NewCapabilities(CDataSourceInstance* instance) {
  return zb::NewOrThrow<CScannerCapabilityNegotiator>(instance, EngineErrorLog());
}

void DeleteCapabilities(CScannerCapabilityNegotiator* negotiator) {
  if (afx::IsReadable(negotiator)) delete negotiator;
}

WORD NegotiateEngine(CScannerCapabilityNegotiator* negotiator, WORD msg, pTW_CAPABILITY capability,
                     WORD* conditionCode) {
  WORD rc = negotiator->Negotiate(msg, capability);
  if (conditionCode) *conditionCode = negotiator->GetConditionCode();
  return rc;
}

}  // namespace dslink
