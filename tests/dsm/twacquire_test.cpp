// twacquire as a user runs it: a child process against the test source,
// its BMP files read back and compared with the gradient the source scans.
#include <gtest/gtest.h>

#include <map>

#include "fixture.h"
#include "testsource.h"

namespace dsmtest {
namespace {

// The product name of the source most tests here scan from. It goes through Quoted on a command
// line, because a name with spaces would otherwise split into several arguments.
const std::string kGradient = ProductOf("gradient");

class Twacquire : public ::testing::Test {
 protected:
  // Sources come from the test source folder, and the three variables that change the outcome of a
  // run are given null. A test that needs one declares its own EnvVar, which is destroyed when
  // that test's body ends, before these members.
  Twacquire()
      : folder_("ZB_TWAIN_DIR", TestSourceDir().c_str()),
        noDefault_("ZB_TWAIN_DEFAULT", nullptr),
        noCancel_(testsource::kUiCancelVariable, nullptr),
        noRefusal_(testsource::kOpenFailsVariable, nullptr) {}

  // The child is given the scratch folder as its directory, so a relative --out and the default
  // scan.bmp are looked up afterwards with scratch_.Path.
  Child Run(const std::string& args) { return RunTwacquire(args, scratch_.dir()); }
  std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

  Scratch scratch_;
  EnvVar folder_, noDefault_, noCancel_, noRefusal_;
};

// One value of --pixel with the TWAIN type CompareWithBed takes and the depth the BMP must have.
// Gray and palette both have 8 bits, so the depth alone does not tell them apart; the comparison
// by type has to.
struct Pixel {
  const char* arg;
  int type;
  int bmpBits;
};
const Pixel kPixels[] = {{"rgb", TWPT_RGB, 24}, {"gray", TWPT_GRAY, 8}, {"bw", TWPT_BW, 1}, {"palette", TWPT_PALETTE, 8}};
const char* const kXfers[] = {"native", "memory", "file"};

// Four pixel types by three transfers make twelve scans. Each image is first checked against the
// bed, then the three of one pixel type against each other, so a fault that CompareWithBed
// tolerates in one transfer still shows.
TEST_F(Twacquire, EveryTransferDeliversTheSameGradientInEveryPixelType) {
  for (const Pixel& p : kPixels) {
    std::map<std::string, Bitmap> images;
    for (const char* xfer : kXfers) {
      SCOPED_TRACE(std::string(xfer) + " " + p.arg);
      const std::string out = scratch_.Path(std::string(xfer) + "-" + p.arg + ".bmp");
      Child c = Run("--source " + Quoted(kGradient) + " --xfer " + xfer + " --pixel " + p.arg + " --out " +
                    Quoted(out));
      ASSERT_EQ(0u, c.exitCode) << c.err;
      // Standard output holds the path of the written file and nothing else; messages go to the
      // error stream.
      EXPECT_EQ(std::vector<std::string>{out}, Lines(c.out));
      Bitmap b = ReadBmp(out);
      ASSERT_TRUE(b.ok) << b.error;
      EXPECT_EQ(p.bmpBits, b.bits);
      EXPECT_EQ("", CompareWithBed(b, p.type, 37, 23, 0, 0));
      // A BMP stores pixels per metre: 100 / 0.0254 = 3937.007, kept as 3937.
      EXPECT_EQ(3937, b.xPelsPerMeter);  // 100 dpi
      images[xfer] = b;
    }
    // The lookups below use operator[], which would add an empty Bitmap for a missing name, and
    // two empty ones would compare equal. All three images must therefore be there first.
    ASSERT_EQ(3u, images.size());
    EXPECT_TRUE(images["native"].pixels == images["memory"].pixels) << p.arg;
    EXPECT_TRUE(images["native"].pixels == images["file"].pixels) << p.arg;
  }
}

TEST_F(Twacquire, ResolutionAndFrameReachTheSource) {
  for (const char* xfer : kXfers) {
    SCOPED_TRACE(xfer);
    const std::string out = scratch_.Path(std::string("frame-") + xfer + ".bmp");
    // --frame takes left, top, right and bottom edges, not a size: 0.3 - 0.1 = 0.2 inch gives 40
    // pixels at 200 dpi, and 0.2 - 0.05 = 0.15 inch gives 30.
    Child c = Run(std::string("--xfer ") + xfer + " --dpi 200 --frame 0.1,0.05,0.3,0.2 --out " + Quoted(out));
    ASSERT_EQ(0u, c.exitCode) << c.err;
    // The exit code alone would not show a refused setting, since twacquire then only warns and
    // scans on with code 0.
    EXPECT_EQ(std::string::npos, c.err.find("warning")) << c.err;
    Bitmap b = ReadBmp(out);
    // 0.2 x 0.15 inches at 200 dpi, from bed column 20 and row 10.
    EXPECT_EQ("", CompareWithBed(b, TWPT_RGB, 40, 30, 20, 10));
    EXPECT_EQ(7874, b.xPelsPerMeter);
    EXPECT_EQ(7874, b.yPelsPerMeter);
  }
}

TEST_F(Twacquire, CountWritesNumberedFiles) {
  for (const char* xfer : kXfers) {
    SCOPED_TRACE(xfer);
    const std::string base = std::string("many-") + xfer;
    // The first file keeps the name as given and the numbers start at -2. The name passed is
    // relative, yet the paths printed are the full ones in the scratch folder.
    Child c = Run(std::string("--count 3 --pixel gray --xfer ") + xfer + " --out " + base + ".bmp");
    ASSERT_EQ(0u, c.exitCode) << c.err;
    const std::vector<std::string> expected = {scratch_.Path(base + ".bmp"), scratch_.Path(base + "-2.bmp"),
                                               scratch_.Path(base + "-3.bmp")};
    EXPECT_EQ(expected, Lines(c.out));
    for (const auto& f : expected) EXPECT_EQ("", CompareWithBed(ReadBmp(f), TWPT_GRAY, 37, 23, 0, 0)) << f;
    EXPECT_FALSE(FileExists(scratch_.Path(base + "-4.bmp")));
  }
}

TEST_F(Twacquire, WithoutArgumentsTheDefaultSourceScansIntoScanBmp) {
  // Source b lies at the top and a in a subfolder, so the expected default b shows that the top
  // folder goes before the name order.
  Scratch tree;
  tree.Copy(TestSourcePath(), "b.ds");
  tree.Copy(TestSourcePath(), "sub\\a.ds");
  EnvVar folder("ZB_TWAIN_DIR", tree.dir().c_str());
  Child c = Run("");
  ASSERT_EQ(0u, c.exitCode) << c.err;
  EXPECT_NE(std::string::npos, c.err.find("\"" + ProductOf("b") + "\"")) << c.err;
  EXPECT_EQ(std::vector<std::string>{scratch_.Path("scan.bmp")}, Lines(c.out));
  EXPECT_EQ("", CompareWithBed(ReadBmp(scratch_.Path("scan.bmp")), TWPT_RGB, 37, 23, 0, 0));
  // With a default named, the same tree must now yield a, although b would be found first.
  EnvVar named("ZB_TWAIN_DEFAULT", ProductOf("a").c_str());
  c = Run("--out second.bmp");
  ASSERT_EQ(0u, c.exitCode) << c.err;
  EXPECT_NE(std::string::npos, c.err.find("\"" + ProductOf("a") + "\"")) << c.err;
  EXPECT_TRUE(FileExists(scratch_.Path("second.bmp")));
}

TEST_F(Twacquire, ListPrintsTheSourcesOfAFolderTree) {
  Scratch tree;
  tree.Copy(TestSourcePath(), "one.ds");
  tree.Copy(TestSourcePath(), "x\\two.ds");
  tree.Copy(TestSourcePath(), "x\\y\\three.ds");
  // A file with the right extension that is no library must be left out of the list without
  // turning the exit code into a failure.
  tree.Write("broken.ds", "no library");
  EnvVar folder("ZB_TWAIN_DIR", tree.dir().c_str());
  Child c = Run("--list");
  ASSERT_EQ(0u, c.exitCode) << c.err;
  // The order follows the depth of the folders, not the alphabet, which would put three before
  // two. The extra parentheses keep the commas of the braced list from splitting the macro's
  // arguments.
  EXPECT_EQ((std::vector<std::string>{ProductOf("one"), ProductOf("two"), ProductOf("three")}), Lines(c.out));
  // Listing an empty folder succeeds with no output, whereas scanning from one fails with
  // TWCC_NODS in the next test.
  Scratch empty;
  EnvVar none("ZB_TWAIN_DIR", empty.dir().c_str());
  c = Run("--list");
  EXPECT_EQ(0u, c.exitCode) << c.err;
  EXPECT_EQ("", c.out);
}

TEST_F(Twacquire, FailuresNameTheTripletAndTheCodesInWords) {
  // A null variable means that the case sets none; emptyFolder makes the run look for sources in a
  // folder without any.
  struct Case {
    const char* args;
    const char* expected;
    const char* variable;
    bool emptyFolder;
  } cases[] = {
      {"--source \"No Such Source\"", "DG_CONTROL/DAT_IDENTITY/MSG_OPENDS: TWRC_FAILURE, TWCC_NODS", nullptr, false},
      {"", "DG_CONTROL/DAT_IDENTITY/MSG_GETDEFAULT: TWRC_FAILURE, TWCC_NODS", nullptr, true},
      {"", "DG_CONTROL/DAT_IDENTITY/MSG_OPENDS: TWRC_FAILURE, TWCC_MAXCONNECTIONS",
       testsource::kOpenFailsVariable, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.expected);
    Scratch empty;
    EnvVar folder("ZB_TWAIN_DIR", k.emptyFolder ? empty.dir().c_str() : TestSourceDir().c_str());
    // An EnvVar is built on each pass, so a case without a variable gets a name of its own and a
    // null value.
    EnvVar variable(k.variable ? k.variable : "ZB_DSM_TEST_UNUSED", k.variable ? "1" : nullptr);
    Child c = Run(k.args);
    // A scan that fails ends with 1; wrong arguments end with 2.
    EXPECT_EQ(1u, c.exitCode);
    EXPECT_NE(std::string::npos, c.err.find(k.expected)) << c.err;
    EXPECT_EQ("", c.out);
    // No case passes --out, so an image written in spite of the failure would be scan.bmp.
    EXPECT_FALSE(FileExists(scratch_.Path("scan.bmp")));
  }
}

TEST_F(Twacquire, RefusedOptionalSettingsAreWarningsAndTheScanGoesOn) {
  // The whole bed is 37 x 23 pixels at 100 dpi, about 0.37 x 0.23 inch, so a frame of 50 inches
  // cannot fit. With both settings refused the result must equal a scan without them.
  Child c = Run("--dpi 5000 --frame 0,0,50,50 --out warned.bmp");
  ASSERT_EQ(0u, c.exitCode) << c.err;
  // A resolution the source does not offer: it scans at one of its own,
  // which twacquire names.
  EXPECT_NE(std::string::npos, c.err.find("twacquire: the source does not offer 5000 dpi; it scans at 100 dpi\n"))
      << c.err;
  EXPECT_NE(std::string::npos, c.err.find("warning: DG_IMAGE/DAT_IMAGELAYOUT/MSG_SET: TWRC_FAILURE, TWCC_BADVALUE"))
      << c.err;
  EXPECT_EQ("", CompareWithBed(ReadBmp(scratch_.Path("warned.bmp")), TWPT_RGB, 37, 23, 0, 0));
}

TEST_F(Twacquire, SourceDialogScansOrIsClosed) {
  Child c = Run("--ui --xfer memory --out ui.bmp");
  ASSERT_EQ(0u, c.exitCode) << c.err;
  EXPECT_EQ("", CompareWithBed(ReadBmp(scratch_.Path("ui.bmp")), TWPT_RGB, 37, 23, 0, 0));
  // Set only after the first run, which needs the dialog to go on to a scan. From here the dialog
  // closes without one, and that counts as a failure with code 1 and no file.
  EnvVar cancel(testsource::kUiCancelVariable, "1");
  c = Run("--ui --out cancelled.bmp");
  EXPECT_EQ(1u, c.exitCode);
  EXPECT_NE(std::string::npos, c.err.find("the source was closed before it transferred an image")) << c.err;
  EXPECT_FALSE(FileExists(scratch_.Path("cancelled.bmp")));
}

TEST_F(Twacquire, WrongArgumentsAreRefusedBeforeAnythingRuns) {
  // Besides unknown words and zeros, the list holds a frame whose right and bottom edges lie
  // before its left and top, one with three numbers, and options that lack their value.
  for (const char* args : {"--xfer fax", "--pixel cmyk", "--dpi 0", "--dpi many", "--frame 1,1,0,0",
                           "--frame 1,2,3", "--count 0", "--bogus", "--source", "--out"}) {
    Child c = Run(args);
    EXPECT_EQ(2u, c.exitCode) << args;
    EXPECT_NE(std::string::npos, c.err.find("usage: twacquire")) << args << "\n" << c.err;
  }
}

// An identity holds 33 characters of a product name: a longer name is the
// source whose identity holds its first 33, and no source here has those.
TEST_F(Twacquire, ALongerProductNameIsLookedUpByItsFirst33Characters) {
  // The message must show the cut name: "A name far longer than " has 23 characters and
  // "thirty-thr" the other 10.
  Child c = Run("--source \"A name far longer than thirty-three characters\"");
  EXPECT_EQ(1u, c.exitCode) << c.err;
  EXPECT_NE(std::string::npos, c.err.find("opening the source \"A name far longer than thirty-thr\"")) << c.err;
  EXPECT_NE(std::string::npos, c.err.find("MSG_OPENDS: TWRC_FAILURE, TWCC_NODS")) << c.err;
}

}  // namespace
}  // namespace dsmtest
