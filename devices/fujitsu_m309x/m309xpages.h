// The tab pages of the M309x: "Image" (Adjust), "Custom" (the SCSI bus),
// and with the image-processing option "IPC" and "DTC".
#pragma once

class CM309xScanner;
class CTabPageDialog;

// Builds the scanner's pages into its (empty) page list; a failure throws.
void CreateM309xPages(CM309xScanner* scanner, CTabPageDialog* host);
