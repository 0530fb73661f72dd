// The seven states of a TWAIN session, as the application and the source
// both count them: a source instance lives in states 3 to 7.
#pragma once

#include <windows.h>

enum TwainState : WORD {
  kStatePreSession = 1,      // nothing loaded
  kStateManagerLoaded = 2,   // the Source Manager is loaded
  kStateManagerOpen = 3,     // the Source Manager is open; the source is not
  kStateSourceOpen = 4,      // the source is open: capabilities can be set
  kStateSourceEnabled = 5,   // the source is enabled: its dialog may be up
  kStateTransferReady = 6,   // an image is waiting to be transferred
  kStateTransferring = 7,    // an image transfer is under way
};
