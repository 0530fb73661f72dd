// The three image transfers of one image the source has ready (state 6).
// Each answers TWRC_XFERDONE (the file at path is written) or TWRC_CANCEL
// (nothing written) and throws Failure otherwise; the session is in state 7
// once the source has begun the transfer.
#pragma once

#include <string>

#include "session.h"
#include "twain.h"

namespace twacquire {

TW_UINT16 NativeTransfer(Session& s, const std::string& path);
// flavor: ICAP_PIXELFLAVOR of the source (black-and-white and gray).
TW_UINT16 MemoryTransfer(Session& s, const TW_IMAGEINFO& info, TW_UINT16 flavor,
                         const std::string& path, const volatile bool& interrupted);
// `written`: the file as it lies on disk (the source may have changed the
// case of its name).
TW_UINT16 FileTransfer(Session& s, const std::string& path, std::string* written);

}  // namespace twacquire
