// The engine's capability object on a data-source instance of the tests'
// own: every handler's log line, the read messages and MSG_SET of the
// handlers that work, pixel type, sheet feeder and the geometry handlers.
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "caps/scanner_negotiator.h"
#include "caps_common/tw_container.h"
#include "caps_fixture.h"

using namespace capstest;

namespace {

class Engine : public ::testing::Test {
 public:
  CScannerCapabilityNegotiator& N() {
    if (!m_negotiator) m_negotiator.reset(new CScannerCapabilityNegotiator(&host));
    return *m_negotiator;
  }

 protected:
  // A read message as an application sends it (no container).
  Reply Read(WORD cap, WORD msg, WORD* rc = nullptr) {
    TW_CAPABILITY record{cap, TWON_DONTCARE16, nullptr};
    WORD answer = N().Negotiate(msg, &record);
    if (rc) *rc = answer;
    return TakeReply(&record);
  }
  WORD Set(const AppCap& c) { return N().Negotiate(MSG_SET, &c->record); }
  // The 32-bit item of a one-value reply (0xDEADBEEF when there is none).
  DWORD Current(WORD cap) {
    Reply r = Read(cap, MSG_GETCURRENT);
    return r.ok && r.items.size() == 1 ? r.items[0] : 0xDEADBEEF;
  }
  WORD Code() const { return N_const()->GetConditionCode(); }
  const CScannerCapabilityNegotiator* N_const() const { return m_negotiator.get(); }

  FakeHost host;
  std::unique_ptr<CScannerCapabilityNegotiator> m_negotiator;
};

DWORD Fixed(float value) {
  TW_FIX32 f;
  FloatToFix32(value, &f);
  return Packed(f);
}

// ---- log lines ---------------------------------------------------------------------------------

struct Named {
  WORD cap;
  const char* text;
};

TEST_F(Engine, CapabilitiesThatOnlyLogAndFail) {
  const Named caps[] = {
      {CAP_AUTHOR, "CAP_AUTHOR"},
      {CAP_AUTOFEED, "CAP_AUTOFEED"},
      {CAP_CAPTION, "CAP_CAPTION"},
      {CAP_CLEARPAGE, "CAP_CLEARPAGE"},
      {CAP_EXTENDEDCAPS, "CAP_EXTENDEDCAPS"},
      {CAP_FEEDERLOADED, "CAP_FEEDERLOADED"},
      {CAP_FEEDPAGE, "CAP_FEEDPAGE"},
      {CAP_REWINDPAGE, "CAP_REWINDPAGE"},
      {CAP_TIMEDATE, "CAP_TIMEDATE"},
      {ICAP_AUTOBRIGHT, "ICAP_AUTOBRIGHT"},
      {ICAP_BITDEPTHREDUCTION, "ICAP_BITDEPTREDUCTION"},
      {ICAP_BITORDERCODES, "ICAP_GITORDERCODES"},
      {ICAP_BRIGHTNESS, "ICAP_BRIGHTNESS"},
      {ICAP_CCITTKFACTOR, "ICAP_CITTKFACTOR"},
      {ICAP_CONTRAST, "ICAP_CONTRAST"},
      {ICAP_CUSTHALFTONE, "ICAP_CUSTHALFTONE"},
      {ICAP_EXPOSURETIME, "ICAP_EXPOSURETIME"},
      {ICAP_FILTER, "ICAP_FILTER"},
      {ICAP_FLASHUSED, "ICAP_FLASHUSED"},
      {ICAP_GAMMA, "ICAP_GAMMA"},
      {ICAP_HIGHLIGHT, "ICAP_HIGHLIGHT"},
      {ICAP_JPEGPIXELTYPE, "ICAP_JPEGPIXELTYPE"},
      {ICAP_LAMPSTATE, "ICAP_LAMPSTATE"},
      {ICAP_LIGHTPATH, "ICAP_LIGHTPATH"},
      {ICAP_LIGHTSOURCE, "ICAP_LIGHTSOURCE"},
      {ICAP_PIXELFLAVORCODES, "ICAP_PIXELFLAVORCODE"},
      {ICAP_ROTATION, "ICAP_ROTATION"},
      {ICAP_SHADOW, "ICAP_SHADOW"},
      {ICAP_THRESHOLD, "ICAP_THRESHOLD"},
      {ICAP_TIMEFILL, "ICAP_TIMEFILL"},
      {ICAP_XNATIVERESOLUTION, "ICAP_XNATIVERESOLUTION"},
      {ICAP_XSCALING, "ICAP_XSCALING"},
      {ICAP_YNATIVERESOLUTION, "ICAP_YNATIVERESOLUTION"},
      {ICAP_YSCALING, "ICAP_YSCALING"},
      {0x1102, "ICAP_DUMMY"},
      {0x110B, "ICAP_DUMMY"},
      {0x110F, "ICAP_DUMMY"},
      {0x1115, "ICAP_DUMMY"},
      {0x1129, "ICAP_DUMMY"},
  };
  for (const Named& c : caps) {
    for (WORD msg : {MSG_GET, MSG_GETCURRENT, MSG_SET, MSG_RESET}) {
      host.log.clear();
      AppCap app = OneValue(c.cap, TWTY_UINT16, 1);
      TW_CAPABILITY read{c.cap, TWON_DONTCARE16, nullptr};
      WORD rc = N().Negotiate(msg, msg == MSG_SET ? &app->record : &read);
      EXPECT_EQ(TWRC_FAILURE, rc) << c.text;
      EXPECT_EQ(TWCC_BADCAP, Code()) << c.text;
      EXPECT_EQ(TWCC_BADCAP, host.conditionCode) << c.text;
      EXPECT_EQ(std::vector<std::string>({c.text}), host.log) << c.text << " " << msg;
      EXPECT_EQ(nullptr, read.hContainer) << c.text;
    }
  }
}

TEST_F(Engine, WorkingHandlersLogTheirNameFirst) {
  const Named caps[] = {
      {CAP_XFERCOUNT, "CAP_XFERCOUNT"},
      {CAP_FEEDERENABLED, "CAP_FEEDERENABLED"},
      {CAP_INDICATORS, "ICAP_INDICATORS"},
      {CAP_SUPPORTEDCAPS, "ICAP_SUPPORTEDCAPS"},
      {ICAP_COMPRESSION, "ICAP_COMPRESSION"},
      {ICAP_PIXELTYPE, "ICAP_PIXELTYPE"},
      {ICAP_UNITS, "ICAP_UNITS"},
      {ICAP_XFERMECH, "ICAP_XFERMECH"},
      {ICAP_BITORDER, "ICAP_BITORDER"},
      {ICAP_PIXELFLAVOR, "ICAP_PIXELFLAVOR"},
      {ICAP_PLANARCHUNKY, "ICAP_PLANARCHUNKY"},
      {ICAP_MAXFRAMES, "ICAP_MAXFRAMES"},
      {ICAP_IMAGEFILEFORMAT, "ICAP_IMAGEFILEFORMAT"},
      {ICAP_ORIENTATION, "ICAP_ORIENTATION"},
      {ICAP_BITDEPTH, "ICAP_BITDEPTH"},
      {ICAP_FRAMES, "ICAP_FRAMES"},
      {ICAP_PHYSICALWIDTH, "ICAP_PHYSICALWIDTH"},
      {ICAP_PHYSICALHEIGHT, "ICAP_PHYSICALHEIGHT"},
      {ICAP_XRESOLUTION, "ICAP_XRESOLUTION"},
      {ICAP_YRESOLUTION, "ICAP_YRESOLUTION"},
      {ICAP_SUPPORTEDSIZES, "ICAP_SUPPORTEDSIZES"},
      {ICAP_HALFTONES, "ICAP_HALFTONES"},
      {ICAP_TILES, "ICAP_TITLES"},
  };
  for (const Named& c : caps) {
    host.log.clear();
    Read(c.cap, MSG_GET);
    EXPECT_EQ(std::vector<std::string>({c.text}), host.log) << c.text;
    // A message no handler serves.
    host.log.clear();
    WORD rc = 0;
    Reply r = Read(c.cap, MSG_GETFIRST, &rc);
    EXPECT_EQ(TWRC_FAILURE, rc) << c.text;
    EXPECT_EQ(TWCC_BADVALUE, Code()) << c.text;
    EXPECT_FALSE(r.ok) << c.text;
    EXPECT_EQ(1u, host.log.size()) << c.text;
  }
}

// ---- read messages ---------------------------------------------------------------------------------

struct ReadCase {
  WORD cap;
  WORD msg;
  WORD conType;
  WORD itemType;
  std::vector<DWORD> items;
  DWORD current;  // enumerations only
};

TEST_F(Engine, ReadMessagesOfAFreshInstance) {
  // Bed 10200 x 14040, resolutions 75..600, black and white at 75 dpi.
  const DWORD minus1 = 0xFFFFFFFF;
  const std::vector<DWORD> caps22 = {0x0001, 0x1002, 0x100B, 0x1005, 0x0100, 0x0101, 0x0102, 0x0103,
                                     0x111C, 0x1112, 0x1111, 0x111F, 0x1118, 0x1119, 0x112B, 0x1114,
                                     0x1109, 0x110C, 0x111A, 0x1110, 0x1120, 0x1122};
  const ReadCase cases[] = {
      {CAP_XFERCOUNT, MSG_GET, TWON_ONEVALUE, TWTY_INT16, {minus1}, 0},
      {CAP_XFERCOUNT, MSG_GETDEFAULT, TWON_ONEVALUE, TWTY_INT16, {minus1}, 0},
      {CAP_XFERCOUNT, MSG_GETCURRENT, TWON_ONEVALUE, TWTY_INT16, {minus1}, 0},
      {CAP_FEEDERENABLED, MSG_GET, TWON_ONEVALUE, TWTY_BOOL, {1}, 0},
      {CAP_FEEDERENABLED, MSG_GETDEFAULT, TWON_ONEVALUE, TWTY_BOOL, {0}, 0},
      {CAP_FEEDERENABLED, MSG_GETCURRENT, TWON_ONEVALUE, TWTY_BOOL, {0}, 0},
      {CAP_INDICATORS, MSG_GET, TWON_ONEVALUE, TWTY_BOOL, {1}, 0},
      {CAP_INDICATORS, MSG_GETCURRENT, TWON_ONEVALUE, TWTY_BOOL, {1}, 0},
      {CAP_SUPPORTEDCAPS, MSG_GET, TWON_ARRAY, TWTY_UINT16, caps22, 0},
      {CAP_SUPPORTEDCAPS, MSG_GETCURRENT, TWON_ARRAY, TWTY_UINT16, caps22, 0},
      {CAP_SUPPORTEDCAPS, MSG_GETDEFAULT, TWON_ARRAY, TWTY_UINT16, caps22, 0},
      {CAP_SUPPORTEDCAPS, MSG_RESET, TWON_ARRAY, TWTY_UINT16, caps22, 0},
      {ICAP_COMPRESSION, MSG_GET, TWON_ONEVALUE, TWTY_INT16, {0}, 0},
      {ICAP_COMPRESSION, MSG_RESET, TWON_ONEVALUE, TWTY_INT16, {0}, 0},
      {ICAP_PIXELTYPE, MSG_GET, TWON_ENUMERATION, TWTY_UINT16, {0, 1, 2, 3}, 0},
      {ICAP_PIXELTYPE, MSG_GETCURRENT, TWON_ONEVALUE, TWTY_UINT16, {0}, 0},
      {ICAP_PIXELTYPE, MSG_GETDEFAULT, TWON_ONEVALUE, TWTY_INT16, {0}, 0},
      {ICAP_UNITS, MSG_GET, TWON_ENUMERATION, TWTY_INT16, {0, 5}, 0},
      {ICAP_UNITS, MSG_GETCURRENT, TWON_ONEVALUE, TWTY_INT16, {0}, 0},
      {ICAP_UNITS, MSG_GETDEFAULT, TWON_ONEVALUE, TWTY_INT16, {0}, 0},
      {ICAP_XFERMECH, MSG_GET, TWON_ENUMERATION, TWTY_INT16, {0, 1, 2}, 1},
      {ICAP_XFERMECH, MSG_GETCURRENT, TWON_ONEVALUE, TWTY_INT16, {1}, 0},
      {ICAP_XFERMECH, MSG_GETDEFAULT, TWON_ONEVALUE, TWTY_INT16, {0}, 0},
      {ICAP_BITORDER, MSG_GET, TWON_ONEVALUE, TWTY_UINT16, {1}, 0},
      {ICAP_PIXELFLAVOR, MSG_GETCURRENT, TWON_ONEVALUE, TWTY_UINT16, {0}, 0},
      {ICAP_PLANARCHUNKY, MSG_GETDEFAULT, TWON_ONEVALUE, TWTY_UINT16, {0}, 0},
      {ICAP_MAXFRAMES, MSG_GET, TWON_ONEVALUE, TWTY_UINT16, {1}, 0},
      {ICAP_IMAGEFILEFORMAT, MSG_GET, TWON_ONEVALUE, TWTY_UINT16, {2}, 0},
      {ICAP_BITDEPTH, MSG_GET, TWON_ENUMERATION, TWTY_UINT16, {1, 8, 24}, 0},
      {ICAP_BITDEPTH, MSG_GETCURRENT, TWON_ONEVALUE, TWTY_UINT16, {1}, 0},
      {ICAP_ORIENTATION, MSG_GET, TWON_ENUMERATION, TWTY_UINT16, {0, 1, 2, 3}, 0},
      {ICAP_ORIENTATION, MSG_GETDEFAULT, TWON_ONEVALUE, TWTY_UINT16, {0}, 0},
      {ICAP_PHYSICALWIDTH, MSG_GET, TWON_ONEVALUE, TWTY_FIX32, {Fixed(8.5f)}, 0},
      {ICAP_PHYSICALWIDTH, MSG_RESET, TWON_ONEVALUE, TWTY_FIX32, {Fixed(8.5f)}, 0},
      {ICAP_PHYSICALHEIGHT, MSG_GETCURRENT, TWON_ONEVALUE, TWTY_FIX32, {Fixed(11.7f)}, 0},
      {ICAP_XRESOLUTION, MSG_GET, TWON_ENUMERATION, TWTY_FIX32,
       {PackedWhole(75), PackedWhole(150), PackedWhole(300), PackedWhole(600)}, 0},
      {ICAP_XRESOLUTION, MSG_GETCURRENT, TWON_ONEVALUE, TWTY_FIX32, {PackedWhole(75)}, 0},
      {ICAP_YRESOLUTION, MSG_GETDEFAULT, TWON_ONEVALUE, TWTY_FIX32, {PackedWhole(75)}, 0},
      {ICAP_SUPPORTEDSIZES, MSG_GET, TWON_ENUMERATION, TWTY_UINT16, {0, 1, 2, 3, 5}, 0},
      {ICAP_SUPPORTEDSIZES, MSG_GETCURRENT, TWON_ONEVALUE, TWTY_UINT16, {0}, 0},
      {ICAP_SUPPORTEDSIZES, MSG_GETDEFAULT, TWON_ONEVALUE, TWTY_UINT16, {0}, 0},
  };
  for (const ReadCase& c : cases) {
    WORD rc = 0;
    Reply r = Read(c.cap, c.msg, &rc);
    SCOPED_TRACE("cap 0x" + std::to_string(c.cap) + " msg " + std::to_string(c.msg));
    EXPECT_EQ(TWRC_SUCCESS, rc);
    EXPECT_EQ(TWCC_SUCCESS, Code());
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_FALSE(r.discardable);
    EXPECT_EQ(c.conType, r.conType);
    EXPECT_EQ(c.itemType, r.itemType);
    EXPECT_EQ(c.items, r.items);
    if (c.conType == TWON_ENUMERATION) {
      EXPECT_EQ(c.current, r.currentIndex);
      EXPECT_EQ(0u, r.defaultIndex);
    }
  }
}

TEST_F(Engine, SupportedCapsIsTheEnginesOwnList) {
  const std::vector<WORD>& list = CScannerCapabilityNegotiator::SupportedCaps();
  EXPECT_EQ(22u, list.size());
  EXPECT_EQ(CAP_XFERCOUNT, list.front());
  EXPECT_EQ(ICAP_SUPPORTEDSIZES, list.back());
  AppCap app = Array(CAP_SUPPORTEDCAPS, TWTY_UINT16, {1});
  EXPECT_EQ(TWRC_FAILURE, Set(app));
  EXPECT_EQ(TWCC_BADVALUE, Code());
}

// ---- MSG_SET of the simple capabilities ------------------------------------------------------------

struct SetCase {
  const char* what;
  std::function<AppCap()> container;
  WORD rc;
  // A check of what the set left (empty: none).
  std::function<bool(Engine*, FakeHost&)> after;
};

TEST_F(Engine, SetMessages) {
  auto currentIs = [](WORD cap, DWORD value) {
    return [cap, value](Engine* e, FakeHost&) {
      TW_CAPABILITY record{cap, TWON_DONTCARE16, nullptr};
      e->N().Negotiate(MSG_GETCURRENT, &record);
      Reply r = TakeReply(&record);
      return r.ok && r.items == std::vector<DWORD>({value});
    };
  };
  const SetCase cases[] = {
      {"xfercount 3", [] { return OneValue(CAP_XFERCOUNT, TWTY_INT16, 3); }, TWRC_SUCCESS,
       currentIs(CAP_XFERCOUNT, 3)},
      {"xfercount low 16 bits", [] { return OneValue(CAP_XFERCOUNT, TWTY_INT32, 0x00050002); }, TWRC_SUCCESS,
       [](Engine*, FakeHost& h) { return h.xferLimit == 2; }},
      {"xfercount enumeration", [] { return Enumeration(CAP_XFERCOUNT, TWTY_INT16, {3}); }, TWRC_FAILURE, {}},
      {"indicators off", [] { return OneValue(CAP_INDICATORS, TWTY_BOOL, 0); }, TWRC_SUCCESS,
       currentIs(CAP_INDICATORS, 0)},
      {"compression none", [] { return OneValue(ICAP_COMPRESSION, TWTY_UINT16, 0); }, TWRC_SUCCESS, {}},
      {"compression other", [] { return OneValue(ICAP_COMPRESSION, TWTY_UINT16, 1); }, TWRC_FAILURE, {}},
      {"units centimetres", [] { return OneValue(ICAP_UNITS, TWTY_UINT16, 1); }, TWRC_FAILURE,
       [](Engine*, FakeHost& h) { return h.units == TWUN_INCHES; }},
      {"units pixels", [] { return OneValue(ICAP_UNITS, TWTY_UINT16, 5); }, TWRC_SUCCESS,
       [](Engine*, FakeHost& h) { return h.units == TWUN_PIXELS; }},
      {"units enumeration checked, not kept", [] { return Enumeration(ICAP_UNITS, TWTY_UINT16, {5, 0}); },
       TWRC_SUCCESS, [](Engine*, FakeHost& h) { return h.units == TWUN_INCHES; }},
      {"units enumeration with centimetres", [] { return Enumeration(ICAP_UNITS, TWTY_UINT16, {0, 1}); },
       TWRC_FAILURE, {}},
      {"transfer mechanism memory", [] { return OneValue(ICAP_XFERMECH, TWTY_UINT16, TWSX_MEMORY); },
       TWRC_SUCCESS, [](Engine*, FakeHost& h) { return h.xferMech == TWSX_MEMORY; }},
      {"transfer mechanism 99", [] { return OneValue(ICAP_XFERMECH, TWTY_UINT16, 99); }, TWRC_FAILURE,
       [](Engine*, FakeHost& h) { return h.xferMech == 1; }},
      {"units enumeration current index outside", [] { return EnumerationAt(ICAP_UNITS, TWTY_UINT16, {0, 5}, 2, 0); },
       TWRC_FAILURE, {}},
      {"pixel types default index outside",
       [] { return EnumerationAt(ICAP_PIXELTYPE, TWTY_UINT16, {TWPT_GRAY}, 0, 7); }, TWRC_FAILURE, {}},
      {"transfer mechanism enumeration ignored", [] { return Enumeration(ICAP_XFERMECH, TWTY_UINT16, {2}); },
       TWRC_SUCCESS, [](Engine*, FakeHost& h) { return h.xferMech == 1; }},
      {"bit order MSB first", [] { return OneValue(ICAP_BITORDER, TWTY_UINT16, 1); }, TWRC_SUCCESS, {}},
      {"bit order whole item", [] { return OneValue(ICAP_BITORDER, TWTY_UINT16, 0x00010001); }, TWRC_FAILURE, {}},
      {"pixel flavor whole item", [] { return OneValue(ICAP_PIXELFLAVOR, TWTY_UINT16, 0x00010000); },
       TWRC_FAILURE, {}},
      {"planar chunky low 16 bits", [] { return OneValue(ICAP_PLANARCHUNKY, TWTY_UINT16, 0x00010000); },
       TWRC_SUCCESS, {}},
      {"max frames 1", [] { return OneValue(ICAP_MAXFRAMES, TWTY_UINT16, 1); }, TWRC_SUCCESS, {}},
      {"max frames 2", [] { return OneValue(ICAP_MAXFRAMES, TWTY_UINT16, 2); }, TWRC_FAILURE, {}},
      {"file format BMP", [] { return OneValue(ICAP_IMAGEFILEFORMAT, TWTY_UINT16, 2); }, TWRC_SUCCESS, {}},
      {"file format TIFF", [] { return OneValue(ICAP_IMAGEFILEFORMAT, TWTY_UINT16, 0); }, TWRC_FAILURE, {}},
      {"file formats with BMP", [] { return Enumeration(ICAP_IMAGEFILEFORMAT, TWTY_UINT16, {0, 2}); },
       TWRC_SUCCESS, {}},
      {"file formats without BMP", [] { return Enumeration(ICAP_IMAGEFILEFORMAT, TWTY_UINT16, {0, 4}); },
       TWRC_FAILURE, {}},
      {"bit depth of the pixel type", [] { return OneValue(ICAP_BITDEPTH, TWTY_UINT16, 1); }, TWRC_SUCCESS,
       [](Engine*, FakeHost& h) { return h.parameters.GetPixelType() == TWPT_BW; }},
      {"bit depth of another type", [] { return OneValue(ICAP_BITDEPTH, TWTY_UINT16, 8); }, TWRC_FAILURE,
       [](Engine*, FakeHost& h) { return h.parameters.GetPixelType() == TWPT_BW; }},
      {"halftones", [] { return Array(ICAP_HALFTONES, TWTY_STR32, {}); }, TWRC_FAILURE, {}},
      {"tiles", [] { return OneValue(ICAP_TILES, TWTY_BOOL, 1); }, TWRC_FAILURE, {}},
      {"physical width", [] { return OneValueFix32(ICAP_PHYSICALWIDTH, Fix(8)); }, TWRC_FAILURE, {}},
      {"physical height", [] { return OneValueFix32(ICAP_PHYSICALHEIGHT, Fix(8)); }, TWRC_FAILURE, {}},
  };
  for (const SetCase& c : cases) {
    m_negotiator.reset();
    host.xferLimit = -1;
    host.units = TWUN_INCHES;
    host.xferMech = 1;
    host.indicators = TRUE;
    AppCap app = c.container();
    WORD rc = Set(app);
    EXPECT_EQ(c.rc, rc) << c.what;
    EXPECT_EQ(c.rc == TWRC_SUCCESS ? TWCC_SUCCESS : TWCC_BADVALUE, Code()) << c.what;
    EXPECT_EQ(0u, app->block.LockCount()) << c.what;
    EXPECT_EQ(app->block.handle(), app->record.hContainer) << c.what;
    if (c.after) { EXPECT_TRUE(c.after(this, host)) << c.what; }
  }
}

TEST_F(Engine, ResetMessagesBringBackTheDefaults) {
  AppCap count = OneValue(CAP_XFERCOUNT, TWTY_INT16, 3);
  ASSERT_EQ(TWRC_SUCCESS, Set(count));
  EXPECT_EQ(3u, Current(CAP_XFERCOUNT));
  EXPECT_EQ(std::vector<DWORD>({0xFFFFFFFF}), Read(CAP_XFERCOUNT, MSG_RESET).items);
  EXPECT_EQ(-1, host.xferLimit);

  // ICAP_UNITS: a reset changes nothing.
  AppCap pixels = OneValue(ICAP_UNITS, TWTY_UINT16, TWUN_PIXELS);
  ASSERT_EQ(TWRC_SUCCESS, Set(pixels));
  EXPECT_EQ(std::vector<DWORD>({5}), Read(ICAP_UNITS, MSG_RESET).items);
  EXPECT_EQ(1u, Read(ICAP_UNITS, MSG_GET).currentIndex);

  AppCap mech = OneValue(ICAP_XFERMECH, TWTY_UINT16, 2);
  ASSERT_EQ(TWRC_SUCCESS, Set(mech));
  EXPECT_EQ(2u, Read(ICAP_XFERMECH, MSG_GET).currentIndex);
  EXPECT_EQ(std::vector<DWORD>({0}), Read(ICAP_XFERMECH, MSG_RESET).items);
  EXPECT_EQ(0, host.xferMech);

  AppCap off = OneValue(CAP_INDICATORS, TWTY_BOOL, 0);
  ASSERT_EQ(TWRC_SUCCESS, Set(off));
  EXPECT_EQ(std::vector<DWORD>({1}), Read(CAP_INDICATORS, MSG_RESET).items);
  EXPECT_TRUE(host.indicators);
}

TEST_F(Engine, SetAndResetOutsideStateFourAreRefused) {
  host.state = 5;
  AppCap count = OneValue(CAP_XFERCOUNT, TWTY_INT16, 3);
  EXPECT_EQ(TWRC_FAILURE, Set(count));
  EXPECT_EQ(TWCC_SEQERROR, host.conditionCode);
  EXPECT_EQ(-1, host.xferLimit);
  WORD rc = 0;
  Read(ICAP_ORIENTATION, MSG_RESET, &rc);
  EXPECT_EQ(TWRC_FAILURE, rc);
  EXPECT_EQ(TWCC_SEQERROR, host.conditionCode);
  Reply r = Read(CAP_XFERCOUNT, MSG_GETCURRENT, &rc);
  EXPECT_EQ(TWRC_SUCCESS, rc);
  EXPECT_EQ(TWCC_SUCCESS, host.conditionCode);
}

TEST_F(Engine, ADeviceErrorInAHandlerIsLowMemoryWithoutAReply) {
  host.device.refuseBed = true;
  TW_CAPABILITY record{ICAP_PHYSICALWIDTH, TWON_DONTCARE16, nullptr};
  EXPECT_EQ(TWRC_FAILURE, N().Negotiate(MSG_GET, &record));
  EXPECT_EQ(TWCC_LOWMEMORY, host.conditionCode);
  EXPECT_EQ(nullptr, record.hContainer);
  EXPECT_EQ(TWON_DONTCARE16, record.ConType);
}

// ---- pixel type --------------------------------------------------------------------------------------

TEST_F(Engine, OfferedPixelTypesFollowTheDepthFlags) {
  host.device.grayDepth = 0;
  host.parameters.SetPixelType(TWPT_RGB);
  EXPECT_EQ(std::vector<WORD>({TWPT_BW, TWPT_RGB, TWPT_PALETTE}), N().GetOfferedPixelTypes());
  Reply r = Read(ICAP_PIXELTYPE, MSG_GET);
  EXPECT_EQ(std::vector<DWORD>({0, 2, 3}), r.items);
  EXPECT_EQ(1u, r.currentIndex);
}

TEST_F(Engine, PixelTypeEnumerationDecidesOnlyWithExactlyOneType) {
  AppCap both = Enumeration(ICAP_PIXELTYPE, TWTY_UINT16, {TWPT_GRAY, TWPT_RGB});
  EXPECT_EQ(TWRC_FAILURE, Set(both));
  EXPECT_EQ(TWCC_BADVALUE, Code());
  EXPECT_EQ(TWPT_BW, host.parameters.GetPixelType());
  EXPECT_EQ(std::vector<WORD>({TWPT_GRAY, TWPT_RGB}), host.accepted[ICapabilityHost::kPixelTypes]);

  AppCap gray = Enumeration(ICAP_PIXELTYPE, TWTY_UINT16, {TWPT_GRAY, 7});
  EXPECT_EQ(TWRC_SUCCESS, Set(gray));
  EXPECT_EQ(TWPT_GRAY, host.parameters.GetPixelType());
  EXPECT_EQ(std::vector<WORD>({TWPT_GRAY}), host.accepted[ICapabilityHost::kPixelTypes]);

  // A type the device cannot do is skipped.
  host.device.colorDepth = 1u << 8;  // colour, but not 24-bit
  AppCap rgb = Enumeration(ICAP_PIXELTYPE, TWTY_UINT16, {TWPT_RGB});
  EXPECT_EQ(TWRC_FAILURE, Set(rgb));
  EXPECT_TRUE(host.accepted[ICapabilityHost::kPixelTypes].empty());
}

TEST_F(Engine, PixelTypeOneValue) {
  AppCap rgb = OneValue(ICAP_PIXELTYPE, TWTY_UINT16, TWPT_RGB);
  EXPECT_EQ(TWRC_SUCCESS, Set(rgb));
  EXPECT_EQ(TWPT_RGB, host.parameters.GetPixelType());
  EXPECT_EQ(24, host.parameters.GetBitsPerPixel());
  EXPECT_EQ(std::vector<DWORD>({24}), Read(ICAP_BITDEPTH, MSG_GETCURRENT).items);
  EXPECT_EQ(2u, Read(ICAP_BITDEPTH, MSG_GET).currentIndex);
  EXPECT_EQ(std::vector<DWORD>({0}), Read(ICAP_PIXELTYPE, MSG_RESET).items);
  EXPECT_EQ(TWPT_BW, host.parameters.GetPixelType());

  // A device without colour: the fall-back type stays set, the answer is a refusal.
  host.device.colorDepth = 0;
  m_negotiator.reset();
  AppCap palette = OneValue(ICAP_PIXELTYPE, TWTY_UINT16, TWPT_PALETTE);
  EXPECT_EQ(TWRC_FAILURE, Set(palette));
  EXPECT_EQ(TWCC_BADVALUE, Code());
  EXPECT_EQ(TWPT_BW, host.parameters.GetPixelType());
}

TEST_F(Engine, TheDocumentImagingApplicationSeesPositions) {
  lstrcpynA(host.app.ProductName, "Lotus Notes: Document Imaging", sizeof host.app.ProductName);
  host.device.bwDepth = 0;  // offers grey, RGB, palette
  EXPECT_EQ(std::vector<WORD>({TWPT_GRAY, TWPT_RGB, TWPT_PALETTE}), N().GetOfferedPixelTypes());
  AppCap one = OneValue(ICAP_PIXELTYPE, TWTY_UINT16, 1);
  EXPECT_EQ(TWRC_SUCCESS, Set(one));
  EXPECT_EQ(TWPT_RGB, host.parameters.GetPixelType());
  EXPECT_EQ(1u, Current(ICAP_PIXELTYPE));
  EXPECT_EQ(std::vector<DWORD>({0}), Read(ICAP_PIXELTYPE, MSG_GETDEFAULT).items);
  AppCap beyond = OneValue(ICAP_PIXELTYPE, TWTY_UINT16, 3);
  EXPECT_EQ(TWRC_FAILURE, Set(beyond));
  EXPECT_EQ(TWPT_RGB, host.parameters.GetPixelType());
  // Any other product name sees codes.
  lstrcpynA(host.app.ProductName, "Lotus Notes", sizeof host.app.ProductName);
  EXPECT_EQ(TWPT_RGB, Current(ICAP_PIXELTYPE));
}

// ---- sheet feeder ---------------------------------------------------------------------------------------

TEST_F(Engine, FeederOnAndOff) {
  host.device.type = 1 | 2;  // flatbed with a feeder
  AppCap on = OneValue(CAP_FEEDERENABLED, TWTY_BOOL, 1);
  EXPECT_EQ(TWRC_SUCCESS, Set(on));
  EXPECT_EQ(1, host.device.adfMode);
  EXPECT_EQ(1u, Current(CAP_FEEDERENABLED));
  AppCap off = OneValue(CAP_FEEDERENABLED, TWTY_BOOL, 0);
  EXPECT_EQ(TWRC_SUCCESS, Set(off));
  EXPECT_EQ(1, host.feederOff);
  EXPECT_EQ(0, host.device.adfMode);
  EXPECT_EQ(0u, Current(CAP_FEEDERENABLED));
  EXPECT_EQ(std::vector<DWORD>({0}), Read(CAP_FEEDERENABLED, MSG_RESET).items);
  EXPECT_EQ(0, host.feederOff);
  // Batch mode counts as the feeder being on.
  host.parameters.SetBatchMode(1);
  EXPECT_EQ(1u, Current(CAP_FEEDERENABLED));
}

TEST_F(Engine, FeederRefusals) {
  // A flatbed without a feeder cannot switch it on.
  AppCap on = OneValue(CAP_FEEDERENABLED, TWTY_BOOL, 1);
  EXPECT_EQ(TWRC_FAILURE, Set(on));
  EXPECT_EQ(TWCC_BADVALUE, Code());
  // A feeder-only scanner cannot switch it off.
  host.device.type = 4;
  AppCap off = OneValue(CAP_FEEDERENABLED, TWTY_BOOL, 0);
  EXPECT_EQ(TWRC_FAILURE, Set(off));
  EXPECT_EQ(TWCC_BADVALUE, Code());
  EXPECT_EQ(0, host.feederOff);
}

// ---- orientation and frame -------------------------------------------------------------------------------

TEST_F(Engine, Orientation) {
  AppCap list = Enumeration(ICAP_ORIENTATION, TWTY_UINT16, {7, 2, 1});
  EXPECT_EQ(TWRC_SUCCESS, Set(list));
  EXPECT_EQ(2, host.parameters.GetRotation());
  EXPECT_EQ(std::vector<WORD>({2, 1}), host.accepted[ICapabilityHost::kOrientations]);
  EXPECT_EQ(2u, Read(ICAP_ORIENTATION, MSG_GET).currentIndex);
  AppCap none = Enumeration(ICAP_ORIENTATION, TWTY_UINT16, {4, 9});
  EXPECT_EQ(TWRC_FAILURE, Set(none));
  AppCap five = OneValue(ICAP_ORIENTATION, TWTY_UINT16, 5);
  EXPECT_EQ(TWRC_FAILURE, Set(five));
  EXPECT_EQ(0, host.parameters.GetRotation());
  AppCap three = OneValue(ICAP_ORIENTATION, TWTY_UINT16, 3);
  EXPECT_EQ(TWRC_SUCCESS, Set(three));
  EXPECT_EQ(3u, Current(ICAP_ORIENTATION));
  EXPECT_EQ(std::vector<DWORD>({0}), Read(ICAP_ORIENTATION, MSG_RESET).items);
  EXPECT_EQ(0, host.parameters.GetRotation());
}

TEST_F(Engine, FrameDefaultFollowsTheRotation) {
  host.parameters.SetRotation(1);
  Reply r = Read(ICAP_FRAMES, MSG_GETDEFAULT);
  ASSERT_TRUE(r.ok);
  ASSERT_EQ(1u, r.frames.size());
  EXPECT_EQ(TWTY_FRAME, r.itemType);
  EXPECT_EQ(18u, r.blockSize);
  EXPECT_EQ(Fixed(11.7f), Packed(r.frames[0].Right));  // bed length
  EXPECT_EQ(Fixed(8.5f), Packed(r.frames[0].Bottom));  // bed width
  EXPECT_EQ(0u, Packed(r.frames[0].Left));
}

TEST_F(Engine, FrameSetGetAndReset) {
  TW_FRAME frame = {Fix(1), Fix(2), Fix(5), Fix(8)};
  AppCap set = OneValueFrame(ICAP_FRAMES, frame);
  EXPECT_EQ(TWRC_SUCCESS, Set(set));
  Reply r = Read(ICAP_FRAMES, MSG_GETCURRENT);
  ASSERT_EQ(1u, r.frames.size());
  EXPECT_EQ(1, r.frames[0].Left.Whole);
  EXPECT_EQ(8, r.frames[0].Bottom.Whole);
  // Beyond the bed: clamped, and still a success.
  TW_FRAME wide = {Fix(0), Fix(0), Fix(20), Fix(8)};
  AppCap beyond = OneValueFrame(ICAP_FRAMES, wide);
  EXPECT_EQ(TWRC_SUCCESS, Set(beyond));
  EXPECT_EQ(Fixed(8.5f), Packed(Read(ICAP_FRAMES, MSG_GETCURRENT).frames[0].Right));
  // Not a frame: refused.
  AppCap words = OneValue(ICAP_FRAMES, TWTY_UINT16, 3);
  EXPECT_EQ(TWRC_FAILURE, Set(words));
  AppCap list = Enumeration(ICAP_FRAMES, TWTY_UINT16, {3});
  EXPECT_EQ(TWRC_FAILURE, Set(list));
  EXPECT_EQ(TWCC_BADVALUE, Code());
  // The default frame goes out as TW_FIX32 and back, which may lose the
  // last unit of a length.
  Reply reset = Read(ICAP_FRAMES, MSG_RESET);
  ASSERT_EQ(1u, reset.frames.size());
  EXPECT_EQ((FakeHost::Frame{0, 0, 10200, 14039}), host.StoredFrame());
  TW_FIX32 bottom;
  host.geometry.LengthToFix32(LONG(14039), &bottom);
  EXPECT_EQ(Packed(bottom), Packed(reset.frames[0].Bottom));
}

// ---- physical size and resolutions -----------------------------------------------------------------------

TEST_F(Engine, PhysicalSizeInPixelsAtTheHighestResolution) {
  host.units = TWUN_PIXELS;
  host.device.standard = {MAKELONG(150, 300), MAKELONG(300, 600)};  // X 300/600, Y 150/300
  EXPECT_EQ(PackedWhole(5100), Current(ICAP_PHYSICALWIDTH));   // 10200 x 600 / 1200
  EXPECT_EQ(PackedWhole(3510), Current(ICAP_PHYSICALHEIGHT));  // 14040 x 300 / 1200
}

TEST_F(Engine, ResolutionListsAndTheirCurrentEntry) {
  // X values may repeat; the current entry is the last that matches.
  // Entries are X in the high word, Y in the low word.
  host.device.standard = {MAKELONG(100, 100), MAKELONG(200, 100), MAKELONG(200, 200), MAKELONG(400, 400)};
  host.parameters.SetXResolution(100);
  Reply x = Read(ICAP_XRESOLUTION, MSG_GET);
  EXPECT_EQ(std::vector<DWORD>({PackedWhole(100), PackedWhole(100), PackedWhole(200), PackedWhole(400)}), x.items);
  EXPECT_EQ(1u, x.currentIndex);  // the set snapped to 100
  Reply y = Read(ICAP_YRESOLUTION, MSG_GET);
  EXPECT_EQ(std::vector<DWORD>({PackedWhole(100), PackedWhole(200), PackedWhole(200), PackedWhole(400)}), y.items);
  EXPECT_EQ(0u, y.currentIndex);
  // The custom list wins when it is not empty.
  host.device.custom = {Res(120), Res(240)};
  EXPECT_EQ(std::vector<DWORD>({PackedWhole(120), PackedWhole(240)}), Read(ICAP_XRESOLUTION, MSG_GET).items);
  EXPECT_EQ(std::vector<DWORD>({PackedWhole(120)}), Read(ICAP_XRESOLUTION, MSG_GETDEFAULT).items);
}

TEST_F(Engine, ResolutionSet) {
  AppCap half = OneValueFix32(ICAP_XRESOLUTION, Fix(300, 0x8000));
  EXPECT_EQ(TWRC_FAILURE, Set(half));
  EXPECT_EQ(75, host.parameters.GetXResolution());
  AppCap exact = OneValueFix32(ICAP_XRESOLUTION, Fix(300));
  EXPECT_EQ(TWRC_SUCCESS, Set(exact));
  EXPECT_EQ(300, host.parameters.GetYResolution());
  AppCap between = OneValueFix32(ICAP_YRESOLUTION, Fix(250));
  EXPECT_EQ(TWRC_FAILURE, Set(between));
  EXPECT_EQ(150, host.parameters.GetXResolution());  // snapped, and kept
  EXPECT_EQ(PackedWhole(150), Current(ICAP_YRESOLUTION));

  AppCap list = Fix32List(ICAP_XRESOLUTION, TWON_ENUMERATION, {Fix(600), Fix(250)});
  EXPECT_EQ(TWRC_SUCCESS, Set(list));
  EXPECT_EQ(std::vector<WORD>({600}), host.accepted[ICapabilityHost::kXResolutions]);
  EXPECT_EQ(150, host.parameters.GetXResolution());  // the last item's snap
  AppCap array = Fix32List(ICAP_YRESOLUTION, TWON_ARRAY, {Fix(250), Fix(300)});
  EXPECT_EQ(TWRC_SUCCESS, Set(array));
  EXPECT_EQ(std::vector<WORD>({300}), host.accepted[ICapabilityHost::kYResolutions]);
  AppCap none = Fix32List(ICAP_YRESOLUTION, TWON_ARRAY, {Fix(250), Fix(10)});
  EXPECT_EQ(TWRC_FAILURE, Set(none));
  AppCap words = Enumeration(ICAP_XRESOLUTION, TWTY_UINT16, {300});
  EXPECT_EQ(TWRC_FAILURE, Set(words));

  host.accepted[ICapabilityHost::kXResolutions] = {300};
  host.accepted[ICapabilityHost::kYResolutions] = {300};
  EXPECT_EQ(std::vector<DWORD>({PackedWhole(75)}), Read(ICAP_XRESOLUTION, MSG_RESET).items);
  EXPECT_TRUE(host.accepted[ICapabilityHost::kXResolutions].empty());
  EXPECT_TRUE(host.accepted[ICapabilityHost::kYResolutions].empty());
}

// ---- page sizes ----------------------------------------------------------------------------------------------

TEST_F(Engine, PageSizesOfAFlatbed) {
  EXPECT_EQ(std::vector<DWORD>({0, 1, 2, 3, 5}), Read(ICAP_SUPPORTEDSIZES, MSG_GET).items);
  AppCap legal = OneValue(ICAP_SUPPORTEDSIZES, TWTY_UINT16, TWSS_USLEGAL);
  FakeHost::Frame before = host.StoredFrame();
  EXPECT_EQ(TWRC_FAILURE, Set(legal));
  EXPECT_EQ(before, host.StoredFrame());
  AppCap a4 = OneValue(ICAP_SUPPORTEDSIZES, TWTY_UINT16, TWSS_A4LETTER);
  EXPECT_EQ(TWRC_SUCCESS, Set(a4));
  EXPECT_EQ(TWSS_A4LETTER, host.pageCode);
  EXPECT_EQ((FakeHost::Frame{0, 0, 9921, 14031}), host.StoredFrame());
  EXPECT_EQ(1u, Read(ICAP_SUPPORTEDSIZES, MSG_GET).currentIndex);
  // A list on a device without feeder page sizes is tried against its bed.
  AppCap list = Array(ICAP_SUPPORTEDSIZES, TWTY_UINT16, {TWSS_USLEGAL, TWSS_A5, TWSS_USLETTER});
  EXPECT_EQ(TWRC_SUCCESS, Set(list));
  EXPECT_EQ(std::vector<WORD>({TWSS_A5, TWSS_USLETTER}), host.accepted[ICapabilityHost::kPageSizes]);
  EXPECT_EQ(TWSS_A5, host.pageCode);
  AppCap none = Enumeration(ICAP_SUPPORTEDSIZES, TWTY_UINT16, {TWSS_USLEGAL, TWSS_B4});
  EXPECT_EQ(TWRC_FAILURE, Set(none));
  EXPECT_EQ(std::vector<DWORD>({0}), Read(ICAP_SUPPORTEDSIZES, MSG_RESET).items);
  EXPECT_EQ(0, host.pageCode);
  EXPECT_TRUE(host.accepted[ICapabilityHost::kPageSizes].empty());
}

// A scanner with a feeder whose two page sizes report beds of their own.
class Feeder : public Engine {
 protected:
  void SetUp() override {
    host.device.type = 1 | 2;
    host.device.pageSizes = 2;
    host.device.pageBeds = {{0, Bed(10200, 14040)}, {1, Bed(10200, 16800)}};
    host.parameters.SetSheetFeeder(1);
    host.parameters.SetPaperSize(1);  // the Legal-sized page: the bed is 16800 long
    WORD rotated = host.parameters.GetRotated();
    host.parameters.SetRotated(0);
    host.parameters.SetYOrigin(600);
    host.parameters.SetHeight(16000);
    host.parameters.SetRotated(rotated);
    ASSERT_EQ(1, host.parameters.GetSheetFeeder());
    ASSERT_EQ(1, host.parameters.GetPaperSize());
    m_before = host.StoredFrame();
    ASSERT_EQ(16000, m_before.height);
  }
  FakeHost::Frame m_before{};
};

TEST_F(Feeder, ProbingThePageSizesLeavesTheFrameAsItWas) {
  Reply r = Read(ICAP_SUPPORTEDSIZES, MSG_GET);
  EXPECT_EQ(std::vector<DWORD>({0, 1, 2, 3, 4, 5}), r.items);
  EXPECT_EQ(1, host.parameters.GetPaperSize());
  EXPECT_EQ(1, host.device.LastPageSize());
  EXPECT_EQ(m_before, host.StoredFrame());

  AppCap list = Enumeration(ICAP_SUPPORTEDSIZES, TWTY_UINT16, {TWSS_USLEGAL, TWSS_B4});
  host.pageCode = TWSS_USLEGAL;  // already the page code: nothing is applied
  EXPECT_EQ(TWRC_SUCCESS, Set(list));
  EXPECT_EQ(std::vector<WORD>({TWSS_USLEGAL}), host.accepted[ICapabilityHost::kPageSizes]);
  EXPECT_EQ(1, host.device.LastPageSize());
  EXPECT_EQ(m_before, host.StoredFrame());
}

TEST_F(Feeder, AOneValueSelectsThePageSizeOfItsExtent) {
  host.device.pageBeds = {{0, Bed(10200, 16800)}, {1, Bed(9921, 14031)}};
  AppCap a4 = OneValue(ICAP_SUPPORTEDSIZES, TWTY_UINT16, TWSS_A4LETTER);
  EXPECT_EQ(TWRC_SUCCESS, Set(a4));
  EXPECT_EQ(1, host.device.LastPageSize());  // the exact A4 page, not the first that holds it
  EXPECT_EQ(TWSS_A4LETTER, host.pageCode);
  // Refused: the feeder keeps its page size and the frame (one that the
  // other page size would cut).
  host.parameters.SetPaperSize(0);
  host.parameters.SetRotated(0);
  host.parameters.SetHeight(16000);
  FakeHost::Frame before = host.StoredFrame();
  ASSERT_EQ(16000, before.height);
  AppCap b4 = OneValue(ICAP_SUPPORTEDSIZES, TWTY_UINT16, TWSS_B4);
  EXPECT_EQ(TWRC_FAILURE, Set(b4));
  EXPECT_EQ(0, host.device.LastPageSize());
  EXPECT_EQ(before, host.StoredFrame());
}

TEST(PaperSizeExtent, OfEveryCode) {
  struct Case {
    WORD code;
    WORD width, length;
  } cases[] = {{1, 9921, 14031}, {2, 8598, 12141}, {3, 10199, 13199}, {4, 10199, 16799},
               {5, 6987, 9921},  {6, 11810, 16724}, {0, 0, 0},         {7, 0, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(Bed(c.width, c.length), CScannerCapabilityNegotiator::GetPaperSizeExtent(c.code)) << c.code;
}

}  // namespace
