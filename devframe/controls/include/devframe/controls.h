// The framework's controls: slider, number edit, percentage bar, logo button.
#pragma once

#include "devframe/logobutton.h"
#include "devframe/progressbar.h"
#include "devframe/slider.h"
