// A library in ZQJASP16.DLL's place that lacks FUNC26: the binding must give
// it up. None of its entries is ever called.
#include <windows.h>

extern "C" int WINAPI Unused() { return 0; }
