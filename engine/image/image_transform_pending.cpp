// The transform dispatch belongs with the rotation and mirroring workers;
// until they are part of the store, the only transform it can apply is none.
#include "image_store.h"

HGLOBAL CImageStore::TransformToMemory() {
  CheckMode(ModeRead);
  if (m_wTransform == 0) return GetDIB();
  Raise(CZImageException::EX_BAD_TRANSFORM);
}
