// TWAIN constants in words, for messages: "DG_CONTROL/DAT_IDENTITY/MSG_OPENDS:
// TWRC_FAILURE, TWCC_NODS". Unknown values come out in hexadecimal.
#pragma once

#include <string>

#include "twain.h"

namespace twnames {

std::string Dg(TW_UINT32 dg);
std::string Dat(TW_UINT16 dat);
std::string Msg(TW_UINT16 msg);
std::string Rc(TW_UINT16 rc);
std::string Cc(TW_UINT16 cc);
std::string Cap(TW_UINT16 cap);
std::string Triplet(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg);

}  // namespace twnames
