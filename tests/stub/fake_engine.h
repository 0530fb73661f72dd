// What the stub test's fake engine records of the calls it gets.
#pragma once

#include "twain.h"

struct FakeEngineLog {
  int registers;
  int entries;
  char devicePath[260];
  char productName[64];
  pTW_IDENTITY origin;
  TW_UINT32 dg;
  TW_UINT16 dat, msg;
  TW_MEMREF data;
  TW_UINT16 registerAnswer;  // what Register answers (the test sets it)
  TW_UINT16 entryAnswer;     // what DS_Entry answers
};
