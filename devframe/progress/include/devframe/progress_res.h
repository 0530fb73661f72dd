// Resource ids of the device modules' progress dialog (read by C++ and windres).
#pragma once

#define IDD_DEVICE_PROGRESS 112
#define IDC_DEVICE_PROGRESS_BAR 4100
// Help contexts of its help map: the dialog, the bar, Cancel.
#define HIDD_DEVICE_PROGRESS 28
#define HIDC_DEVICE_PROGRESS_BAR 29
#define HIDC_DEVICE_PROGRESS_CANCEL 30
// Resource type of help maps.
#define RT_HELPMAP 4096
