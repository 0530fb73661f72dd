#include "image_progress.h"

static const ImageProgressOps* s_ops = nullptr;

void SetImageProgressOps(const ImageProgressOps* ops) { s_ops = ops; }
const ImageProgressOps* GetImageProgressOps() { return s_ops; }
