// Resource ids of the engine's progress dialog (read by C++ and windres).
#pragma once

#define IDD_ENGINE_PROGRESS 12
#define IDC_ENGINE_PROGRESS_BAR 4221
