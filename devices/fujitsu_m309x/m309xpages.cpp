#include "m309xpages.h"

#include "m309xscanner.h"

void CreateM309xPages(CM309xScanner*, CTabPageDialog*) {}
