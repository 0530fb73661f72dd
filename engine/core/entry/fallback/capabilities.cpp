// Without the engine's capability handlers in the build, a capability the
// device leaves to the engine stays unsupported: TWCC_BADCAP.
#include "entry/links.h"

namespace dslink {

CScannerCapabilityNegotiator* NewCapabilities(CDataSourceInstance*) { return nullptr; }
void DeleteCapabilities(CScannerCapabilityNegotiator*) {}
WORD NegotiateEngine(CScannerCapabilityNegotiator*, WORD, pTW_CAPABILITY, WORD* conditionCode) {
  if (conditionCode) *conditionCode = TWCC_BADCAP;
  return TWRC_FAILURE;
}

}  // namespace dslink
