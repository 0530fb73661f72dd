// The engine entry's own log and message texts, exactly as they are written.
#pragma once

#include <string>

namespace texts {

const char kInitialized[] = "Initialized.";
const char kExitingCleanly[] = "Exiting Cleanly.";
const char kExceptionCaught[] = "Exception caught.";
const std::string kScannerLibrary = "ScannerLibrary Name is ";
const std::string kScannerProduct = "ScannerProduct Name is ";
const char kInvalidInstance[] = "Invalid instance objects at index.";
const char kBroadcastNoHost[] = "Attempt to broadcast with invalid handle.\n";

// Loading the device module.
const char kDriverExists[] = "SomeHow there is already a valid driver pointer!";
const char kDriverNameEmpty[] = "Driver name is empty.";
const char kCouldNotLoad[] = "Could not load the driver at";
const char kProblemsLoading[] = "Problems Loading or Initializing";
const std::string kCouldNotFind = "Could not find ";
const char kFatalError[] = "Fatal Error";

// The DG_CONTROL handlers.
const char kFailedInit[] = "Failed InitDriverObject.";
const char kOpenInvalidState[] = "OpenDS at invalid State.";
const char kAppBug[] = "*** Application Bug!";
const char kDisableAtState7[] = "Disable DS Called without calling PendingXfers / EndXfer at state 7";
const char kTypicalMistake[] = "Typical mistake done on TWRC_CANCEL";
const char kXferLimit[] = "App has constrained number of images to:";
const char kNextPage[] = "Ready to Scan Next Page?";
const char kBatchScan[] = "Batch Scan";

// Applications whose maker's name switches the private stack off.
const char kNoStackSwitchMaker[] = "Corex";

// The Source Manager that carries notifications to the application.
const char kSourceManager[] = "twain_32.dll";
const char kSourceManagerEntry[] = "DSM_Entry";

// The profile key that switches yielding off, in the error log's section.
const char kYieldDisable[] = "YieldDisable";

}  // namespace texts
