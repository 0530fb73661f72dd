// Everything of the Windows 3.1 layer.
#pragma once

#include "win16/kernel.h"
#include "win16/toolhelp.h"
