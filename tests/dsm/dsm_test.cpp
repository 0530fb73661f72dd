// The Source Manager in this process: its states and condition codes,
// enumeration of a folder tree, opening and closing sources, forwarding,
// and the source-to-application messages as a polling application sees them.
#include <gtest/gtest.h>

#include <cctype>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>

#include "fixture.h"
#include "testsource.h"
#include "twain_names.h"

namespace dsmtest {
namespace {

using testsource::kDatNotify;

std::string Name(const TW_IDENTITY& id) {
  return std::string(id.ProductName, strnlen(id.ProductName, sizeof id.ProductName));
}

TW_IDENTITY Named(const std::string& product) {
  TW_IDENTITY id;
  std::memset(&id, 0, sizeof id);
  std::strncpy(id.ProductName, product.c_str(), sizeof id.ProductName - 1);
  return id;
}

#define EXPECT_RC(expected, actual) EXPECT_EQ(twnames::Rc(expected), twnames::Rc(actual))
#define EXPECT_CC(expected, actual) EXPECT_EQ(twnames::Cc(expected), twnames::Cc(actual))

// An application with its window, the Source Manager and the test source's
// folder named to it.
class SourceManagerTest : public ::testing::Test {
 protected:
  SourceManagerTest() : folder_("ZB_TWAIN_DIR", TestSourceDir().c_str()), noDefault_("ZB_TWAIN_DEFAULT", nullptr) {
    app_ = AppIdentity("dsm test");
  }
  void SetUp() override { ASSERT_TRUE(dsm_.loaded()); }

  TW_UINT16 Call(pTW_IDENTITY dest, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) {
    return dsm_(&app_, dest, dg, dat, msg, data);
  }
  void OpenManager() {
    HWND h = window_.hwnd();
    ASSERT_EQ(TWRC_SUCCESS, Call(nullptr, DG_CONTROL, DAT_PARENT, MSG_OPENDSM, &h));
  }
  void CloseManager() {
    HWND h = window_.hwnd();
    EXPECT_EQ(TWRC_SUCCESS, Call(nullptr, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, &h));
  }
  TW_IDENTITY OpenSource(const std::string& product) {
    TW_IDENTITY src = Named(product);
    EXPECT_EQ(TWRC_SUCCESS, Call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &src))
        << twnames::Cc(dsm_.Status(&app_));
    return src;
  }
  void CloseSource(TW_IDENTITY* src) {
    EXPECT_EQ(TWRC_SUCCESS, Call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, src));
  }
  TW_UINT16 Enable(TW_IDENTITY* src) {
    TW_USERINTERFACE ui{0, 0, window_.hwnd()};
    return Call(src, DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui);
  }
  void ResetAndDisable(TW_IDENTITY* src) {
    TW_PENDINGXFERS p{};
    Call(src, DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &p);
    TW_USERINTERFACE ui{0, 0, window_.hwnd()};
    EXPECT_EQ(TWRC_SUCCESS, Call(src, DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui));
  }
  // One polling step of a TWAIN 1.x application for the given source.
  TW_UINT16 Poll(TW_IDENTITY* src, MSG* msg, TW_UINT16* twMessage) {
    TW_EVENT ev{msg, 0xBEEF};
    TW_UINT16 rc = Call(src, DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &ev);
    *twMessage = ev.TWMessage;
    return rc;
  }

  EnvVar folder_, noDefault_;
  Dsm dsm_;
  Window window_;
  TW_IDENTITY app_;
};

// ---- condition codes ------------------------------------------------------------

enum Setup { kLoaded, kOpened, kSourceOpen };

struct Mistake {
  const char* what;
  Setup setup;
  // Makes the call; src is the open source in kSourceOpen.
  std::function<TW_UINT16(SourceManagerTest&, const Dsm&, TW_IDENTITY& app, TW_IDENTITY& src, HWND)> call;
  TW_UINT16 cc;
  // The code belongs to the calling thread, not to the application (the
  // call did not come from an open application).
  bool threadCode = false;
  bool emptyFolder = false;
};

class ConditionCodes : public SourceManagerTest, public ::testing::WithParamInterface<Mistake> {};

TEST_P(ConditionCodes, MistakeAnswersFailureWithItsCode) {
  const Mistake& m = GetParam();
  Scratch empty;
  EnvVar folder("ZB_TWAIN_DIR", m.emptyFolder ? empty.dir().c_str() : TestSourceDir().c_str());
  TW_IDENTITY src = Named(ProductOf("gradient"));
  if (m.setup >= kOpened) OpenManager();
  if (m.setup >= kSourceOpen) src = OpenSource(ProductOf("gradient"));
  TW_UINT16 rc = m.call(*this, dsm_, app_, src, window_.hwnd());
  EXPECT_RC(TWRC_FAILURE, rc) << m.what;
  TW_IDENTITY stranger = AppIdentity("stranger");
  EXPECT_CC(m.cc, dsm_.Status(m.threadCode ? &stranger : &app_)) << m.what;
  if (m.setup >= kSourceOpen) CloseSource(&src);
  if (m.setup >= kOpened) CloseManager();
}

TW_UINT16 ToManager(const Dsm& d, TW_IDENTITY& app, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) {
  return d(&app, nullptr, dg, dat, msg, data);
}

const Mistake kMistakes[] = {
    {"OPENDS before OPENDSM", kLoaded,
     [](auto&, const Dsm& d, TW_IDENTITY& app, TW_IDENTITY& src, HWND) {
       return ToManager(d, app, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &src);
     },
     TWCC_SEQERROR},
    {"GETFIRST before OPENDSM", kLoaded,
     [](auto&, const Dsm& d, TW_IDENTITY& app, TW_IDENTITY& src, HWND) {
       return ToManager(d, app, DG_CONTROL, DAT_IDENTITY, MSG_GETFIRST, &src);
     },
     TWCC_SEQERROR},
    {"USERSELECT before OPENDSM", kLoaded,
     [](auto&, const Dsm& d, TW_IDENTITY& app, TW_IDENTITY& src, HWND) {
       return ToManager(d, app, DG_CONTROL, DAT_IDENTITY, MSG_USERSELECT, &src);
     },
     TWCC_SEQERROR},
    {"CLOSEDSM before OPENDSM", kLoaded,
     [](auto&, const Dsm& d, TW_IDENTITY& app, TW_IDENTITY&, HWND w) {
       return ToManager(d, app, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, &w);
     },
     TWCC_SEQERROR},
    {"CLOSEDS before OPENDSM", kLoaded,
     [](auto&, const Dsm& d, TW_IDENTITY& app, TW_IDENTITY& src, HWND) {
       return ToManager(d, app, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &src);
     },
     TWCC_SEQERROR},
    {"a source triplet before OPENDSM", kLoaded,
     [](auto&, const Dsm& d, TW_IDENTITY& app, TW_IDENTITY& src, HWND) {
       src.Id = 4242;
       TW_PENDINGXFERS p{};
       return d(&app, &src, DG_CONTROL, DAT_PENDINGXFERS, MSG_GET, &p);
     },
     TWCC_SEQERROR},
    {"OPENDSM without the window pointer", kLoaded,
     [](auto&, const Dsm& d, TW_IDENTITY& app, TW_IDENTITY&, HWND) {
       return ToManager(d, app, DG_CONTROL, DAT_PARENT, MSG_OPENDSM, nullptr);
     },
     TWCC_BADVALUE},
    {"OPENDSM with a handle that is no window", kLoaded,
     [](auto&, const Dsm& d, TW_IDENTITY& app, TW_IDENTITY&, HWND) {
       HWND bogus = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x7ff0));
       return ToManager(d, app, DG_CONTROL, DAT_PARENT, MSG_OPENDSM, &bogus);
     },
     TWCC_BADVALUE},
    {"a call without an origin", kLoaded,
     [](auto&, const Dsm& d, TW_IDENTITY&, TW_IDENTITY& src, HWND) {
       return d(nullptr, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETFIRST, &src);
     },
     TWCC_BADVALUE, true},
    {"OPENDSM twice", kOpened,
     [](auto&, const Dsm& d, TW_IDENTITY& app, TW_IDENTITY&, HWND w) {
       return ToManager(d, app, DG_CONTROL, DAT_PARENT, MSG_OPENDSM, &w);
     },
     TWCC_SEQERROR},
    {"GETNEXT before GETFIRST", kOpened,
     [](auto&, const Dsm& d, TW_IDENTITY& app, TW_IDENTITY& src, HWND) {
       return ToManager(d, app, DG_CONTROL, DAT_IDENTITY, MSG_GETNEXT, &src);
     },
     TWCC_SEQERROR},
    {"OPENDS of a missing source name", kOpened,
     [](auto&, const Dsm& d, TW_IDENTITY& app, TW_IDENTITY&, HWND) {
       TW_IDENTITY missing = Named("No Such Source");
       return ToManager(d, app, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &missing);
     },
     TWCC_NODS},
    {"OPENDS of the default source in an empty folder", kOpened,
     [](auto&, const Dsm& d, TW_IDENTITY& app, TW_IDENTITY&, HWND) {
       TW_IDENTITY any = Named("");
       return ToManager(d, app, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &any);
     },
     TWCC_NODS, false, true},
    {"GETDEFAULT in an empty folder", kOpened,
     [](auto&, const Dsm& d, TW_IDENTITY& app, TW_IDENTITY& src, HWND) {
       return ToManager(d, app, DG_CONTROL, DAT_IDENTITY, MSG_GETDEFAULT, &src);
     },
     TWCC_NODS, false, true},
    {"USERSELECT in an empty folder", kOpened,
     [](auto&, const Dsm& d, TW_IDENTITY& app, TW_IDENTITY& src, HWND) {
       return ToManager(d, app, DG_CONTROL, DAT_IDENTITY, MSG_USERSELECT, &src);
     },
     TWCC_NODS, false, true},
    {"CLOSEDS with no source open", kOpened,
     [](auto&, const Dsm& d, TW_IDENTITY& app, TW_IDENTITY& src, HWND) {
       return ToManager(d, app, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &src);
     },
     TWCC_SEQERROR},
    {"a triplet to an unknown destination Id", kOpened,
     [](auto&, const Dsm& d, TW_IDENTITY& app, TW_IDENTITY& src, HWND) {
       src.Id = 4242;
       TW_PENDINGXFERS p{};
       return d(&app, &src, DG_CONTROL, DAT_PENDINGXFERS, MSG_GET, &p);
     },
     TWCC_BADDEST},
    {"a triplet to the application's own Id", kOpened,
     [](auto&, const Dsm& d, TW_IDENTITY& app, TW_IDENTITY&, HWND) {
       TW_IDENTITY self = app;
       TW_PENDINGXFERS p{};
       return d(&app, &self, DG_CONTROL, DAT_PENDINGXFERS, MSG_GET, &p);
     },
     TWCC_BADDEST},
    {"DG_IMAGE to the Source Manager", kOpened,
     [](auto&, const Dsm& d, TW_IDENTITY& app, TW_IDENTITY&, HWND) {
       TW_IMAGEINFO info{};
       return ToManager(d, app, DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info);
     },
     TWCC_BADPROTOCOL},
    {"DAT_CAPABILITY to the Source Manager", kOpened,
     [](auto&, const Dsm& d, TW_IDENTITY& app, TW_IDENTITY&, HWND) {
       TW_CAPABILITY cap{ICAP_XFERMECH, TWON_DONTCARE16, nullptr};
       return ToManager(d, app, DG_CONTROL, DAT_CAPABILITY, MSG_GET, &cap);
     },
     TWCC_BADPROTOCOL},
    {"DAT_IDENTITY MSG_SET to the Source Manager", kOpened,
     [](auto&, const Dsm& d, TW_IDENTITY& app, TW_IDENTITY& src, HWND) {
       return ToManager(d, app, DG_CONTROL, DAT_IDENTITY, MSG_SET, &src);
     },
     TWCC_BADPROTOCOL},
    {"DAT_PARENT MSG_GET", kOpened,
     [](auto&, const Dsm& d, TW_IDENTITY& app, TW_IDENTITY&, HWND w) {
       return ToManager(d, app, DG_CONTROL, DAT_PARENT, MSG_GET, &w);
     },
     TWCC_BADPROTOCOL},
    {"DAT_STATUS MSG_SET", kOpened,
     [](auto&, const Dsm& d, TW_IDENTITY& app, TW_IDENTITY&, HWND) {
       TW_STATUS st{};
       return ToManager(d, app, DG_CONTROL, DAT_STATUS, MSG_SET, &st);
     },
     TWCC_BADPROTOCOL},
    {"GETFIRST without a record", kOpened,
     [](auto&, const Dsm& d, TW_IDENTITY& app, TW_IDENTITY&, HWND) {
       return ToManager(d, app, DG_CONTROL, DAT_IDENTITY, MSG_GETFIRST, nullptr);
     },
     TWCC_BADVALUE},
    {"OPENDS without a record", kOpened,
     [](auto&, const Dsm& d, TW_IDENTITY& app, TW_IDENTITY&, HWND) {
       return ToManager(d, app, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, nullptr);
     },
     TWCC_BADVALUE},
    {"a null message from an unknown source", kOpened,
     [](auto&, const Dsm& d, TW_IDENTITY& app, TW_IDENTITY&, HWND) {
       TW_IDENTITY fake = Named("fake");
       fake.Id = 4243;
       return d(&fake, &app, DG_CONTROL, DAT_NULL, MSG_XFERREADY, nullptr);
     },
     TWCC_BADDEST, true},
    {"CLOSEDSM with a source open", kSourceOpen,
     [](auto&, const Dsm& d, TW_IDENTITY& app, TW_IDENTITY&, HWND w) {
       return ToManager(d, app, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, &w);
     },
     TWCC_SEQERROR},
    {"OPENDS of a source the application has open", kSourceOpen,
     [](auto&, const Dsm& d, TW_IDENTITY& app, TW_IDENTITY&, HWND) {
       TW_IDENTITY again = Named(ProductOf("gradient"));
       return ToManager(d, app, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &again);
     },
     TWCC_SEQERROR},
    {"OPENDS with the open source's own record", kSourceOpen,
     [](auto&, const Dsm& d, TW_IDENTITY& app, TW_IDENTITY& src, HWND) {
       TW_IDENTITY copy = src;
       return ToManager(d, app, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &copy);
     },
     TWCC_SEQERROR},
    {"CLOSEDS of an unknown Id", kSourceOpen,
     [](auto&, const Dsm& d, TW_IDENTITY& app, TW_IDENTITY& src, HWND) {
       TW_IDENTITY other = src;
       other.Id = 4244;
       return ToManager(d, app, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &other);
     },
     TWCC_BADDEST},
    {"CLOSEDS sent to the source itself", kSourceOpen,
     [](auto&, const Dsm& d, TW_IDENTITY& app, TW_IDENTITY& src, HWND) {
       return d(&app, &src, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &src);
     },
     TWCC_BADPROTOCOL},
    {"PROCESSEVENT without its record", kSourceOpen,
     [](auto&, const Dsm& d, TW_IDENTITY& app, TW_IDENTITY& src, HWND) {
       return d(&app, &src, DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, nullptr);
     },
     TWCC_BADVALUE},
    {"a source's null message to another application", kSourceOpen,
     [](auto&, const Dsm& d, TW_IDENTITY& app, TW_IDENTITY& src, HWND) {
       TW_IDENTITY other = app;
       other.Id = 4245;
       return d(&src, &other, DG_CONTROL, DAT_NULL, MSG_XFERREADY, nullptr);
     },
     TWCC_BADDEST, true},
    {"a source's null message without a destination", kSourceOpen,
     [](auto&, const Dsm& d, TW_IDENTITY&, TW_IDENTITY& src, HWND) {
       return d(&src, nullptr, DG_CONTROL, DAT_NULL, MSG_XFERREADY, nullptr);
     },
     TWCC_BADDEST, true},
    {"a source's null message that is no notification", kSourceOpen,
     [](auto&, const Dsm& d, TW_IDENTITY& app, TW_IDENTITY& src, HWND) {
       return d(&src, &app, DG_CONTROL, DAT_NULL, MSG_GET, nullptr);
     },
     TWCC_BADPROTOCOL, true},
};

INSTANTIATE_TEST_SUITE_P(Table, ConditionCodes, ::testing::ValuesIn(kMistakes),
                         [](const ::testing::TestParamInfo<Mistake>& info) {
                           std::string n;
                           for (const char* p = info.param.what; *p; ++p)
                             n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           return n;
                         });

TEST_F(SourceManagerTest, SuccessClearsTheConditionCodeAndStatusDoesNotChangeIt) {
  OpenManager();
  TW_IDENTITY missing = Named("No Such Source");
  EXPECT_EQ(TWRC_FAILURE, Call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &missing));
  EXPECT_CC(TWCC_NODS, dsm_.Status(&app_));
  EXPECT_CC(TWCC_NODS, dsm_.Status(&app_));  // reading leaves it
  TW_IDENTITY first;
  EXPECT_EQ(TWRC_SUCCESS, Call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETFIRST, &first));
  EXPECT_CC(TWCC_SUCCESS, dsm_.Status(&app_));
  CloseManager();
}

TEST_F(SourceManagerTest, RefusedOpenReportsTheSourcesReasonAndFreesIt) {
  OpenManager();
  {
    EnvVar fails(testsource::kOpenFailsVariable, "1");
    TW_IDENTITY src = Named(ProductOf("gradient"));
    EXPECT_EQ(TWRC_FAILURE, Call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &src));
    EXPECT_CC(TWCC_MAXCONNECTIONS, dsm_.Status(&app_));
    EXPECT_EQ(0u, src.Id);
    EXPECT_EQ(nullptr, GetModuleHandleA(TestSourcePath().c_str()));
  }
  // Nothing stays open: the Source Manager closes.
  CloseManager();
}

// ---- identities ---------------------------------------------------------------------

TEST_F(SourceManagerTest, OpenAssignsUniqueIdsAndCloseFreesTheLibrary) {
  OpenManager();
  const TW_UINT32 appId = app_.Id;
  EXPECT_NE(0u, appId);
  TW_IDENTITY a = OpenSource(ProductOf("gradient"));
  EXPECT_NE(0u, a.Id);
  EXPECT_NE(appId, a.Id);
  EXPECT_EQ(ProductOf("gradient"), Name(a));
  EXPECT_STREQ("Zembra", a.Manufacturer);
  EXPECT_NE(nullptr, GetModuleHandleA(TestSourcePath().c_str()));
  // The source learnt the Id: it answers DAT_IDENTITY with it.
  TW_IDENTITY asked;
  std::memset(&asked, 0, sizeof asked);
  EXPECT_EQ(TWRC_SUCCESS, Call(&a, DG_CONTROL, DAT_IDENTITY, MSG_GET, &asked));
  EXPECT_EQ(a.Id, asked.Id);
  const TW_UINT32 first = a.Id;
  CloseSource(&a);
  EXPECT_EQ(nullptr, GetModuleHandleA(TestSourcePath().c_str()));
  TW_IDENTITY b = OpenSource(ProductOf("gradient"));
  EXPECT_NE(first, b.Id);
  EXPECT_NE(appId, b.Id);
  CloseSource(&b);
  CloseManager();
  // A second session of the application gets an Id of its own.
  OpenManager();
  EXPECT_NE(appId, app_.Id);
  EXPECT_NE(first, app_.Id);
  CloseManager();
}

TEST_F(SourceManagerTest, OtherTripletsReachTheSourceAndItsStatusIsItsOwn) {
  OpenManager();
  TW_IDENTITY src = OpenSource(ProductOf("gradient"));
  TW_CAPABILITY cap{ICAP_XFERMECH, TWON_DONTCARE16, nullptr};
  ASSERT_EQ(TWRC_SUCCESS, Call(&src, DG_CONTROL, DAT_CAPABILITY, MSG_GETCURRENT, &cap));
  ASSERT_EQ(TWON_ONEVALUE, cap.ConType);
  auto* one = static_cast<TW_ONEVALUE*>(GlobalLock(cap.hContainer));
  EXPECT_EQ(static_cast<TW_UINT32>(TWSX_NATIVE), one->Item);
  GlobalUnlock(cap.hContainer);
  GlobalFree(cap.hContainer);
  // A capability the source does not know: its code, not the Source Manager's.
  TW_CAPABILITY author{CAP_AUTHOR, TWON_DONTCARE16, nullptr};
  EXPECT_EQ(TWRC_FAILURE, Call(&src, DG_CONTROL, DAT_CAPABILITY, MSG_GET, &author));
  EXPECT_CC(TWCC_BADCAP, dsm_.SourceStatus(&app_, &src));
  EXPECT_CC(TWCC_SUCCESS, dsm_.Status(&app_));
  // A custom triplet goes through unchanged as well.
  TW_UINT32 group = 0;
  EXPECT_EQ(TWRC_SUCCESS, Call(&src, DG_CONTROL, DAT_XFERGROUP, MSG_GET, &group));
  EXPECT_EQ(static_cast<TW_UINT32>(DG_IMAGE), group);
  CloseSource(&src);
  CloseManager();
}

// ---- enumeration --------------------------------------------------------------------

class Enumeration : public SourceManagerTest {
 protected:
  Enumeration() : tree_("ZB_TWAIN_DIR", scratch_.Path("twain").c_str()) {
    scratch_.Copy(TestSourcePath(), "twain\\b.ds");
    scratch_.Copy(TestSourcePath(), "twain\\A.ds");
    scratch_.Copy(TestSourcePath(), "twain\\sub\\c.ds");
    scratch_.Copy(TestSourcePath(), "twain\\sub\\deeper\\d.ds");
    scratch_.Copy(TestSourcePath(), "twain\\other.dll");     // not a .ds file
    scratch_.Copy(TestSourcePath(), "twain\\e.dsx");         // nor this
    scratch_.Copy(BinDir() + "twain_32.dll", "twain\\noentry.ds");  // no DS_Entry
    scratch_.Write("twain\\broken.ds", "not a library");
    scratch_.Write("twain\\sub\\empty\\readme.txt", "nothing here");
  }
  std::vector<std::string> List() {
    std::vector<std::string> names;
    TW_IDENTITY id;
    TW_UINT16 msg = MSG_GETFIRST;
    for (int guard = 0; guard < 50; ++guard) {
      std::memset(&id, 0, sizeof id);
      TW_UINT16 rc = Call(nullptr, DG_CONTROL, DAT_IDENTITY, msg, &id);
      if (rc == TWRC_ENDOFLIST) break;
      EXPECT_EQ(TWRC_SUCCESS, rc);
      if (rc != TWRC_SUCCESS) break;
      EXPECT_EQ(0u, id.Id);
      names.push_back(Name(id));
      msg = MSG_GETNEXT;
    }
    return names;
  }
  Scratch scratch_;
  EnvVar tree_;
};

TEST_F(Enumeration, ListsTheSourcesOfTheFolderAndItsSubFolders) {
  OpenManager();
  const std::vector<std::string> expected = {ProductOf("A"), ProductOf("b"), ProductOf("c"), ProductOf("d")};
  EXPECT_EQ(expected, List());
  // Past the end it stays at the end.
  TW_IDENTITY id;
  EXPECT_EQ(TWRC_ENDOFLIST, Call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETNEXT, &id));
  EXPECT_EQ(TWRC_ENDOFLIST, Call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETNEXT, &id));
  // GETFIRST starts over.
  EXPECT_EQ(expected, List());
  // Asking for identities leaves no source loaded.
  for (const char* f : {"twain\\A.ds", "twain\\b.ds", "twain\\sub\\c.ds", "twain\\sub\\deeper\\d.ds"})
    EXPECT_EQ(nullptr, GetModuleHandleA(scratch_.Path(f).c_str())) << f;
  CloseManager();
}

TEST_F(Enumeration, DefaultIsTheFirstOrTheNamedOne) {
  OpenManager();
  TW_IDENTITY id;
  EXPECT_EQ(TWRC_SUCCESS, Call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETDEFAULT, &id));
  EXPECT_EQ(ProductOf("A"), Name(id));
  EXPECT_EQ(TWRC_SUCCESS, Call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_USERSELECT, &id));
  EXPECT_EQ(ProductOf("A"), Name(id));
  {
    EnvVar named("ZB_TWAIN_DEFAULT", ProductOf("c").c_str());
    EXPECT_EQ(TWRC_SUCCESS, Call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETDEFAULT, &id));
    EXPECT_EQ(ProductOf("c"), Name(id));
    EXPECT_EQ(TWRC_SUCCESS, Call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_USERSELECT, &id));
    EXPECT_EQ(ProductOf("c"), Name(id));
    // OPENDS without a product name opens the default source.
    TW_IDENTITY src = Named("");
    ASSERT_EQ(TWRC_SUCCESS, Call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &src));
    EXPECT_EQ(ProductOf("c"), Name(src));
    EXPECT_NE(nullptr, GetModuleHandleA(scratch_.Path("twain\\sub\\c.ds").c_str()));
    CloseSource(&src);
  }
  {
    // A default that is not installed falls back to the first source.
    EnvVar named("ZB_TWAIN_DEFAULT", "Not Installed");
    EXPECT_EQ(TWRC_SUCCESS, Call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETDEFAULT, &id));
    EXPECT_EQ(ProductOf("A"), Name(id));
  }
  CloseManager();
}

TEST_F(Enumeration, SeveralSourcesOpenAtOnceGetTheirOwnIds) {
  OpenManager();
  TW_IDENTITY a = OpenSource(ProductOf("A"));
  TW_IDENTITY d = OpenSource(ProductOf("d"));
  EXPECT_NE(a.Id, d.Id);
  TW_IDENTITY asked;
  EXPECT_EQ(TWRC_SUCCESS, Call(&d, DG_CONTROL, DAT_IDENTITY, MSG_GET, &asked));
  EXPECT_EQ(ProductOf("d"), Name(asked));
  EXPECT_EQ(d.Id, asked.Id);
  CloseSource(&a);
  CloseSource(&d);
  CloseManager();
}

TEST_F(SourceManagerTest, MissingOrEmptyFolderListsNothing) {
  Scratch empty;
  for (const std::string& dir : {empty.dir(), empty.Path("does-not-exist")}) {
    EnvVar folder("ZB_TWAIN_DIR", dir.c_str());
    OpenManager();
    TW_IDENTITY id;
    EXPECT_EQ(TWRC_ENDOFLIST, Call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETFIRST, &id)) << dir;
    EXPECT_CC(TWCC_SUCCESS, dsm_.Status(&app_));
    CloseManager();
  }
}

// ---- source-to-application messages ------------------------------------------------

TEST_F(SourceManagerTest, XferReadyReachesThePollingApplication) {
  OpenManager();
  TW_IDENTITY src = OpenSource(ProductOf("gradient"));
  // The source says MSG_XFERREADY from inside MSG_ENABLEDS.
  ASSERT_EQ(TWRC_SUCCESS, Enable(&src));
  MSG msg;
  ASSERT_TRUE(window_.TakeNull(&msg)) << "no null message posted to the application's window";
  EXPECT_EQ(window_.hwnd(), msg.hwnd);
  TW_UINT16 twMessage;
  EXPECT_RC(TWRC_DSEVENT, Poll(&src, &msg, &twMessage));
  EXPECT_EQ(twnames::Msg(MSG_XFERREADY), twnames::Msg(twMessage));
  // Delivered once: the next event is the application's own.
  MSG other{window_.hwnd(), WM_TIMER, 0, 0, 0, {0, 0}};
  EXPECT_RC(TWRC_NOTDSEVENT, Poll(&src, &other, &twMessage));
  EXPECT_EQ(twnames::Msg(MSG_NULL), twnames::Msg(twMessage));
  // The source moved to state 6 because the Source Manager accepted it.
  TW_PENDINGXFERS pending{};
  EXPECT_EQ(TWRC_SUCCESS, Call(&src, DG_CONTROL, DAT_PENDINGXFERS, MSG_GET, &pending));
  EXPECT_EQ(1, pending.Count);
  ResetAndDisable(&src);
  CloseSource(&src);
  CloseManager();
}

// A DAT_EVENT record that ends before its TWMessage field (the last bytes
// of a page, the next page unreadable) is refused, not written past.
TEST_F(SourceManagerTest, AnEventRecordShorterThanTwEventIsRefused) {
  OpenManager();
  TW_IDENTITY src = OpenSource(ProductOf("gradient"));
  SYSTEM_INFO si;
  GetSystemInfo(&si);
  BYTE* pages = static_cast<BYTE*>(VirtualAlloc(nullptr, 2 * si.dwPageSize, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
  ASSERT_NE(nullptr, pages);
  DWORD old;
  ASSERT_TRUE(VirtualProtect(pages + si.dwPageSize, si.dwPageSize, PAGE_NOACCESS, &old));
  MSG msg{window_.hwnd(), WM_TIMER, 0, 0, 0, {0, 0}};
  // Room for the message pointer only.
  void* record = pages + si.dwPageSize - sizeof(TW_MEMREF);
  const TW_MEMREF event = &msg;
  std::memcpy(record, &event, sizeof event);
  EXPECT_EQ(TWRC_FAILURE, Call(&src, DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, record));
  EXPECT_CC(TWCC_BADVALUE, dsm_.Status(&app_));
  CloseSource(&src);
  CloseManager();
  VirtualFree(pages, 0, MEM_RELEASE);
}

TEST_F(SourceManagerTest, CloseRequestsArriveInOrder) {
  OpenManager();
  TW_IDENTITY src = OpenSource(ProductOf("gradient"));
  ASSERT_EQ(TWRC_SUCCESS, Enable(&src));
  MSG msg;
  TW_UINT16 twMessage;
  ASSERT_TRUE(window_.TakeNull(&msg));
  EXPECT_RC(TWRC_DSEVENT, Poll(&src, &msg, &twMessage));
  EXPECT_EQ(MSG_XFERREADY, twMessage);
  EXPECT_EQ(TWRC_SUCCESS, Call(&src, DG_CONTROL, kDatNotify, MSG_CLOSEDSREQ, nullptr));
  EXPECT_EQ(TWRC_SUCCESS, Call(&src, DG_CONTROL, kDatNotify, MSG_CLOSEDSOK, nullptr));
  ASSERT_TRUE(window_.TakeNull(&msg));
  EXPECT_RC(TWRC_DSEVENT, Poll(&src, &msg, &twMessage));
  EXPECT_EQ(twnames::Msg(MSG_CLOSEDSREQ), twnames::Msg(twMessage));
  ASSERT_TRUE(window_.TakeNull(&msg));
  EXPECT_RC(TWRC_DSEVENT, Poll(&src, &msg, &twMessage));
  EXPECT_EQ(twnames::Msg(MSG_CLOSEDSOK), twnames::Msg(twMessage));
  EXPECT_TRUE(window_.NoNullWaiting());
  EXPECT_RC(TWRC_NOTDSEVENT, Poll(&src, &msg, &twMessage));
  ResetAndDisable(&src);
  CloseSource(&src);
  CloseManager();
}

TEST_F(SourceManagerTest, MessagesGoToTheirOwnSourcesEventsAndDieWithTheSource) {
  Scratch tree;
  tree.Copy(TestSourcePath(), "a.ds");
  tree.Copy(TestSourcePath(), "b.ds");
  EnvVar folder("ZB_TWAIN_DIR", tree.dir().c_str());
  OpenManager();
  TW_IDENTITY a = OpenSource(ProductOf("a"));
  TW_IDENTITY b = OpenSource(ProductOf("b"));
  ASSERT_EQ(TWRC_SUCCESS, Enable(&a));
  ASSERT_EQ(TWRC_SUCCESS, Enable(&b));
  MSG msg;
  TW_UINT16 twMessage;
  ASSERT_TRUE(window_.TakeNull(&msg));
  ASSERT_TRUE(window_.TakeNull(&msg));
  EXPECT_RC(TWRC_DSEVENT, Poll(&a, &msg, &twMessage));
  EXPECT_EQ(MSG_XFERREADY, twMessage);
  EXPECT_RC(TWRC_DSEVENT, Poll(&b, &msg, &twMessage));
  EXPECT_EQ(MSG_XFERREADY, twMessage);
  EXPECT_EQ(TWRC_SUCCESS, Call(&a, DG_CONTROL, kDatNotify, MSG_CLOSEDSREQ, nullptr));
  ASSERT_TRUE(window_.TakeNull(&msg));
  EXPECT_RC(TWRC_NOTDSEVENT, Poll(&b, &msg, &twMessage));  // not b's
  EXPECT_EQ(MSG_NULL, twMessage);
  EXPECT_RC(TWRC_DSEVENT, Poll(&a, &msg, &twMessage));
  EXPECT_EQ(MSG_CLOSEDSREQ, twMessage);
  // A message the application never polled for is not handed to the
  // source when it is opened again.
  ResetAndDisable(&b);
  EXPECT_EQ(TWRC_SUCCESS, Call(&b, DG_CONTROL, kDatNotify, MSG_CLOSEDSREQ, nullptr));
  ASSERT_TRUE(window_.TakeNull(&msg));
  CloseSource(&b);
  b = OpenSource(ProductOf("b"));
  ASSERT_EQ(TWRC_SUCCESS, Enable(&b));
  ASSERT_TRUE(window_.TakeNull(&msg));
  EXPECT_RC(TWRC_DSEVENT, Poll(&b, &msg, &twMessage));
  EXPECT_EQ(MSG_XFERREADY, twMessage);
  EXPECT_RC(TWRC_NOTDSEVENT, Poll(&b, &msg, &twMessage));
  ResetAndDisable(&a);
  ResetAndDisable(&b);
  CloseSource(&a);
  CloseSource(&b);
  CloseManager();
}

// Two applications, each on its own thread with its own window, use the
// same source at the same time.
TEST(SourceManagerThreads, TwoApplicationsKeepTheirOwnState) {
  EnvVar folder("ZB_TWAIN_DIR", TestSourceDir().c_str());
  Dsm dsm;
  ASSERT_TRUE(dsm.loaded());
  struct Result {
    TW_UINT32 appId = 0, sourceId = 0;
    std::vector<TW_UINT16> messages;
    TW_UINT16 crossRc = 0, crossCc = 0;
    bool ok = false;
  } results[2];
  std::mutex m;
  std::condition_variable cv;
  int open = 0;
  auto run = [&](int me) {
    Result& r = results[me];
    Window window;
    TW_IDENTITY app = AppIdentity(me ? "second app" : "first app");
    HWND h = window.hwnd();
    if (dsm(&app, nullptr, DG_CONTROL, DAT_PARENT, MSG_OPENDSM, &h) != TWRC_SUCCESS) return;
    TW_IDENTITY src = Named(ProductOf("gradient"));
    if (dsm(&app, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &src) != TWRC_SUCCESS) return;
    r.appId = app.Id;
    r.sourceId = src.Id;
    {
      std::unique_lock<std::mutex> lock(m);
      ++open;
      cv.notify_all();
      cv.wait_for(lock, std::chrono::seconds(20), [&] { return open == 2; });
    }
    // Each may only talk to its own source.
    TW_IDENTITY others = src;
    others.Id = results[1 - me].sourceId;
    TW_PENDINGXFERS p{};
    r.crossRc = dsm(&app, &others, DG_CONTROL, DAT_PENDINGXFERS, MSG_GET, &p);
    TW_STATUS st{};
    dsm(&app, nullptr, DG_CONTROL, DAT_STATUS, MSG_GET, &st);
    r.crossCc = st.ConditionCode;
    TW_USERINTERFACE ui{0, 0, h};
    if (dsm(&app, &src, DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui) != TWRC_SUCCESS) return;
    MSG msg;
    while (window.TakeNull(&msg, 500)) {
      TW_EVENT ev{&msg, MSG_NULL};
      if (dsm(&app, &src, DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &ev) == TWRC_DSEVENT)
        r.messages.push_back(ev.TWMessage);
    }
    dsm(&app, &src, DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &p);
    dsm(&app, &src, DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui);
    r.ok = dsm(&app, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &src) == TWRC_SUCCESS &&
           dsm(&app, nullptr, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, &h) == TWRC_SUCCESS;
  };
  std::thread first(run, 0), second(run, 1);
  first.join();
  second.join();
  for (const Result& r : results) {
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(std::vector<TW_UINT16>{MSG_XFERREADY}, r.messages);
    EXPECT_EQ(TWRC_FAILURE, r.crossRc);
    EXPECT_CC(TWCC_BADDEST, r.crossCc);
  }
  EXPECT_NE(results[0].appId, results[1].appId);
  EXPECT_NE(results[0].sourceId, results[1].sourceId);
  EXPECT_NE(results[0].appId, results[1].sourceId);
  EXPECT_NE(results[1].appId, results[0].sourceId);
}

}  // namespace
}  // namespace dsmtest
