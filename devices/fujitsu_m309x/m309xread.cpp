// The M309x's sense interpretations beyond those of every Fujitsu document
// scanner: the fuses, the transport and the lamp, the window combination,
// the message and image-transfer errors.
#include "m309x_ids.h"
#include "m309xscanner.h"

namespace {

const CFujitsuScanner::SenseEntry kM309xSense[] = {
    {4, 0x80, 0x01, IDS_M309X_SENSE_FUSE_CARRIER}, {4, 0x80, 0x02, IDS_M309X_SENSE_FUSE_HEATER},
    {4, 0x80, 0x04, IDS_M309X_SENSE_FUSE_ADF},     {4, 0x80, 0x05, IDS_M309X_SENSE_TRANSPORT},
    {4, 0x80, 0x06, IDS_M309X_SENSE_LIGHT},        {5, 0x2C, 0x02, IDS_M309X_SENSE_WINDOWS},
    {5, 0x43, 0x00, IDS_M309X_SENSE_MESSAGE},      {11, 0x80, 0x01, IDS_M309X_SENSE_TRANSFER},
};

}  // namespace

UINT CM309xScanner::SenseText(WORD key, WORD asc, WORD ascq) {
  const UINT id = FindSense(kM309xSense, key, asc, ascq);
  return id ? id : CFujitsuScanner::SenseText(key, asc, ascq);
}
