// Resource ids of the tests' page device module, pagedev.dll (read by C++
// and windres).
#pragma once

#define IDS_PAGEDEV_VENDOR 1
#define IDS_PAGEDEV_PRODUCT 2
#define IDS_PAGEDEV_LOGO_TITLE 191
#define IDS_PAGEDEV_IMAGE 200
#define IDS_PAGEDEV_OPTIONS 201

// The Image page (a CDevicePage): brightness edit and slider, feeder check
// box, a button that broadcasts, a combo box filled from dialog-init data.
#define IDD_PAGEDEV_IMAGE 7100
#define IDC_PAGEDEV_BRIGHTNESS 7110
#define IDC_PAGEDEV_FEEDER 7111
#define IDC_PAGEDEV_NOTIFY 7112
#define IDC_PAGEDEV_SLIDER 7113
#define IDC_PAGEDEV_LABEL 7114
#define IDC_PAGEDEV_QUALITY 7115

// The Options page (a CDevicePageEx, shown inside the engine page of its name).
#define IDD_PAGEDEV_OPTIONS 7101
#define IDC_PAGEDEV_OPTIONS_LABEL 7120
#define IDC_PAGEDEV_FAST 7121

// Help contexts.
#define HIDD_PAGEDEV_IMAGE 61
#define HIDC_PAGEDEV_BRIGHTNESS 62
#define HIDC_PAGEDEV_SLIDER 63
#define HIDD_PAGEDEV_OPTIONS 71

// What the Notify button broadcasts.
#define PAGEDEV_NOTIFY_CODE 4129
#define PAGEDEV_NOTIFY_WPARAM 7
#define PAGEDEV_NOTIFY_LPARAM 0x12345678
