// The engine entry's calls on the scan parameters (the scan-parameters group
// of entry/links.h): the instance's "FINAL" set.
#include "afx/pointers.h"
#include "entry/links.h"
#include "except/zexception.h"
#include "params/scan_parameters.h"
#include "support/string_ids.h"

namespace {

}  // namespace

namespace dslink {

CScanParameters* NewFinalParameters(CDataSourceInstance* instance) {
  CScanParameters* parameters = zb::NewOrThrow<CScanParameters>(instance);
  try {
    parameters->GetProfileKey().SetPrefixId(IDS_PREFIX_FINAL);
    parameters->Load();
  } catch (...) {
    delete parameters;
    throw;
  }
  return parameters;
}

void SaveAndDeleteParameters(CScanParameters* parameters) {
  if (!afx::IsReadable(parameters)) return;
  try {
    parameters->Save();
  } catch (...) {
    delete parameters;
    throw;
  }
  delete parameters;
}

bool GetBatchMode(CScanParameters* parameters) {
  return afx::IsReadable(parameters) && parameters->GetBatchMode() != 0;
}

bool GetSheetFeeder(CScanParameters* parameters) {
  return afx::IsReadable(parameters) && parameters->GetSheetFeeder() != 0;
}

}  // namespace dslink
