// The window of the M309x: Fujitsu's 72-byte list with the image-processing
// bytes of the M3093, M3096 and M3097:
//   49 gamma pattern       54 variance rate         58 white page follower
//   50 outline             55 DTC mode byte 0       70 DTC selection (0x80
//   51 image emphasis      56 DTC mode byte 1          simplified, 0x40 full)
//   52 automatic separation
#pragma once

#include "devcommon/fujitsuwindowcmd.h"

class CM309xWindowCmd : public CFujitsuWindowCmd {
 public:
  void SetGammaPattern(BYTE v) { SetListByte(49, v); }
  void SetOutline(BYTE v) { SetListByte(50, v); }
  void SetImageEmphasis(BYTE v) { SetListByte(51, v); }
  void SetAutoSeparation(BYTE v) { SetListByte(52, v); }
  void SetVarianceRate(BYTE v) { SetListByte(54, v); }
  void SetDtcMode0(BYTE v) { SetListByte(55, v); }
  void SetDtcMode1(BYTE v) { SetListByte(56, v); }
  void SetPageFollower(BYTE v) { SetListByte(58, v); }
  void SetDtcSelect(BYTE v) { SetListByte(70, v); }
};
