// The page list's append that the Fujitsu modules' page lists share.
#pragma once

#include <windows.h>

class CDeviceDriver;
class CDevicePage;

// Appends a new page to the driver's page list under the title of a module
// string, with the driver and its broadcast entry; the list then owns it.
// Out of memory: the page is deleted and the memory exception thrown.
void AddDevicePage(CDeviceDriver* driver, CDevicePage* page, UINT titleId);
