// Without DG_IMAGE handlers in the build the entry point refuses DG_IMAGE.
#include "entry/links.h"

namespace dslink {

CImageTriplets* NewImageTriplets(CDataSourceInstance*) { return nullptr; }
void DeleteImageTriplets(CImageTriplets*) {}
WORD DispatchImage(CImageTriplets*, pTW_IDENTITY, WORD, WORD, TW_MEMREF) { return TWRC_FAILURE; }

}  // namespace dslink
