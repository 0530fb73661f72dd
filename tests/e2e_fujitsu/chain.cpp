/*
 * Builds a scratch folder with a Fujitsu source stub, its module, the bus DLL, the Source Manager
 * and twacquire.exe, then scans from a simulated scanner in it. Scanner or Bus writes the bus
 * description, Engine and Module write profile settings, and Run or Scan starts the child, so the
 * settings go first. The calls share nothing but the files of that folder: image, message boxes,
 * trace and temporary files are read back from there. ChartImage computes the image a scan must
 * deliver, and the two Expect functions put these parts together into whole tests.
 */
#include "chain.h"

#include <algorithm>
#include <sstream>

#include <gtest/gtest.h>

#include "sim.h"
#include "twacquire_child.h"
#include "twain.h"
#include "zbtest/child.h"

namespace fujitsu {

// The last field is the scanner's place on the simulated bus as adapter, device and LUN. It
// becomes the [Device ...] section name in Scanner and is taken apart digit by digit in
// ExpectCancelFromProgress.
const Family kM309x = {"dssuda.ds", "devsuda.DLL", "Zembra Fujitsu devsuda (16)", "M309x", "0:6:0"};
const Family kScanPartner = {"dspaxi.ds", "devpaxi.dll", "Zembra Fujitsu ScanPartner (16)", "ScanPartner", "1:2:0"};

Chain::Chain(const Family& f) : family(f) {
  const std::string bin = devtest::BinDir();
  s.folder().Copy(bin + family.stub, family.stub);
  s.folder().Copy(bin + family.module, family.module);
  s.folder().Copy(bin + "ZQJASP16.DLL", "ZQJASP16.DLL");
  s.folder().Copy(bin + "twain_32.dll", "twain_32.dll");
  s.folder().Copy(bin + "twacquire.exe", "twacquire.exe");
}

// Runs before the member s is destroyed, so the folder's paths are still valid. A file that no run
// made is simply not deleted, as the results are ignored. The module's profile has its name with
// the extension replaced: devpaxi.dll leaves devpaxi.INI.
Chain::~Chain() {
  DeleteFileA(s.folder().Path("boxes.txt").c_str());
  DeleteFileA(s.folder().Path("bus.trc").c_str());
  std::string profile = s.folder().Path(family.module);
  profile = profile.substr(0, profile.rfind('.')) + ".INI";
  DeleteFileA(profile.c_str());
  for (int k = 1; k <= 3; ++k) DeleteFileA(Out(k).c_str());
}

// The devices text is appended as it stands, so it must bring its own section headers and CR LF
// line ends. Without trace no TraceFile is named, and Trace has no commands to return.
void Chain::Bus(const std::string& devices, bool trace) {
  std::string ini = "[ZQJASP16]\r\nAdapters=2\r\nTransferBuffer=65536\r\n";
  if (trace) ini += "Trace=On\r\nTraceData=72\r\nTraceFile=" + s.folder().Path("bus.trc") + "\r\n";
  s.folder().WriteFile("ZQJASP16.INI", ini + devices);
}

// The text in more follows the Model line and so belongs to this scanner's section; each of its
// lines must end with CR LF.
void Chain::Scanner(const std::string& model, const std::string& more, bool trace) {
  Bus(std::string("[Device ") + family.address + "]\r\nFamily=" + family.simFamily + "\r\nModel=" + model + "\r\n" +
          more,
      trace);
}

// The section is the full path of the module's copy in this folder, not its bare name as in
// Module's file argument.
void Chain::Engine(const std::string& key, const std::string& value) {
  s.folder().WriteProfile("dscore.DLL", s.folder().Path(family.module), key, value);
}

void Chain::Module(const std::string& section, const std::string& key, const std::string& value) {
  s.folder().WriteProfile(family.module, section, key, value);
}

std::string Chain::ModuleProfile(const std::string& section, const std::string& key) {
  return s.folder().ReadProfile(family.module, section, key);
}

Child Chain::Run(const std::string& args, int boxAnswer, const std::function<void(DWORD)>& whileRunning,
                 bool virtualClock) {
  // Pages left by an earlier run would pass for pages of this one, so the numbered ones go first.
  // A test that scans more than three pages needs this loop and the destructor's extended.
  for (int k = 2; k <= 3; ++k) DeleteFileA(Out(k).c_str());
  return acqtest::RunTwacquire(s.folder().dir(), family.product, Out(), s.folder().Path("boxes.txt"), args,
                               whileRunning, virtualClock, boxAnswer);
}

Child Chain::Scan(const char* pixel, unsigned res, const Frame& frame, const char* xfer, const std::string& more,
                  int boxAnswer) {
  return Run(std::string("--xfer ") + xfer + " --pixel " + pixel + " --dpi " + std::to_string(res) + " --frame " +
                 FrameArg(frame) + " " + more,
             boxAnswer);
}

// Follows the names twacquire gives with --count: out.bmp, then out-2.bmp and out-3.bmp. The cast
// is there because s is const in this method while folder() is called on a non-const Source.
std::string Chain::Out(int k) const {
  return const_cast<acqtest::Source&>(s).folder().Path(k == 1 ? "out.bmp" : "out-" + std::to_string(k) + ".bmp");
}

// Empty when no temporary file is left; otherwise the names, so that a failed comparison with ""
// prints them.
std::string Chain::Temp() {
  std::string all;
  for (const std::string& name : s.TempFiles()) all += name + " ";
  return all;
}

// Matching " CDB=" together with the opcode finds it only as the first byte of a command, not
// among its later bytes or data. Lines of all devices are returned, in bus order.
std::vector<std::string> Chain::Trace(const std::string& opcode) {
  std::vector<std::string> lines;
  std::istringstream in(s.folder().ReadFile("bus.trc"));
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.find(" CDB=" + opcode + " ") != std::string::npos) lines.push_back(line);
  }
  return lines;
}

void Chain::ClearTrace() { DeleteFileA(s.folder().Path("bus.trc").c_str()); }

// One Chain serves all the scans, so each also shows that the one before left the folder usable. A
// failed ASSERT leaves only this function, not the test that called it.
void ExpectEveryTransfer(const Family& family, const char* model, const char* pixel, int pixelType,
                         std::initializer_list<unsigned> resolutions) {
  Chain chain(family);
  chain.Scanner(model);
  for (unsigned res : resolutions) {
    for (const char* xfer : {"native", "memory", "file"}) {
      SCOPED_TRACE(std::string(xfer) + " at " + std::to_string(res) + " dpi");
      Child child = chain.Scan(pixel, res, kChartFrame, xfer);
      ASSERT_EQ(0u, child.exitCode) << child.out << "\n" << chain.s.Log();
      EXPECT_EQ("", acqtest::ComparePixels(chain.Delivered(), ChartImage(Held(kChartFrame), res, pixelType)))
          << child.out;
      EXPECT_EQ("", chain.Boxes());
      EXPECT_EQ("", chain.Temp());
    }
  }
}

void ExpectCancelFromProgress(Chain& chain, const char* model, const char* pixel, unsigned dpi, const char* xfer) {
  chain.Scanner(model, "Faults=busy 4 28\r\n");
  const std::string address = chain.family.address;
  // Takes single characters out of the address: "1:2:0" gives host "1 " and device "2 ". An id of
  // two digits would be cut wrongly.
  chain.Module("SCSI", "ValidHostIDs", address.substr(0, 1) + " ");
  chain.Module("SCSI", "ValidDeviceIDs", address.substr(2, 1) + " ");
  chain.Module("SCSI", "ValidLuns", "0 ");
  bool clicked = false;
  // In 1/1200 inch, so a square of 2 x 2 inches.
  const Frame square = {0, 0, 2400, 2400};
  Child child = chain.Run(std::string("--xfer ") + xfer + " --pixel " + pixel + " --dpi " + std::to_string(dpi) +
                              " --frame " + FrameArg(square),
                          0, zbtest::ClickingProgressCancel(clicked), false);
  // Without this a run that ended for another reason could be taken for the user's cancel.
  EXPECT_TRUE(clicked);
  acqtest::ExpectCancelledAtTheSource(child, chain.Out());
  EXPECT_EQ("", chain.Boxes());
  EXPECT_EQ("", chain.Temp());
}

acqtest::Image ChartImage(const Frame& f, unsigned res, int pixelType) {
  // The window in pixels, then in 1/1200 inch as the window block holds it
  // (the fewest units that cover the pixels).
  const unsigned left = unsigned(f.left) * res / 1200, top = unsigned(f.top) * res / 1200;
  unsigned width = unsigned(f.width) * res / 1200;
  const unsigned height = unsigned(f.height) * res / 1200;
  // Black and white lines are cut to whole bytes: 150 pixels become 144, which is 18 bytes.
  if (pixelType == TWPT_BW) width -= width % 8;
  // Rounding up makes the way back exact: 3 pixels at 160 dpi are 22.5 units, held as 23, and 23 *
  // 160 / 1200 gives 3 again, where 22 would give 2.
  auto units = [res](unsigned px) { return (px * 1200 + res - 1) / res; };
  const bool bw = pixelType == TWPT_BW, rgb = pixelType == TWPT_RGB;
  // Colour: the chart's B, G, R per pixel, as a DIB holds them.
  const std::vector<BYTE> raw =
      fwscsi::Expected(units(left), units(top), units(width), units(height), res, res, bw ? 0 : rgb ? 5 : 2,
                       bw ? 1 : rgb ? 24 : 8);
  acqtest::Image image = acqtest::BlankImage(width, height, bw ? TWPT_BW : rgb ? TWPT_RGB : TWPT_GRAY);
  const uint32_t rowBytes = image.RowBytes();
  const uint32_t lineBytes = bw ? width / 8 : rgb ? 3 * width : width;
  // Should the chart data be shorter than the image, copying stops at the last full line and the
  // other rows stay blank, so nothing is read past the end of raw.
  for (unsigned j = 0; j < height && (j + 1) * lineBytes <= raw.size(); ++j) {
    uint8_t* row = &image.rows[size_t(height - 1 - j) * rowBytes];
    std::copy(raw.begin() + j * lineBytes, raw.begin() + (j + 1) * lineBytes, row);
    if (rgb)
      for (unsigned i = 0; i < width; ++i) std::swap(row[3 * i], row[3 * i + 2]);
  }
  return image;
}

std::vector<int> DataBytes(const std::string& line) {
  std::vector<int> bytes;
  const size_t at = line.find(" DATA=");
  if (at == std::string::npos) return bytes;
  std::istringstream in(line.substr(at + 6));
  // Reading ends at the first word that is not two characters long or holds a '=', such as a
  // following key. " DATA=52 45 0D" gives 82, 69, 13.
  for (std::string word; in >> word && word.size() == 2 && word.find('=') == std::string::npos;)
    bytes.push_back(std::stoi(word, nullptr, 16));
  return bytes;
}

}  // namespace fujitsu
