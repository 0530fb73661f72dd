#include "fixture.h"

#include "afx/seams.h"
#include "devframe/driverapp.h"
#include "support/profile.h"

namespace fwscsi {

namespace {

DWORD VirtualTick() {
  Seams& s = TheSeams();
  ++s.readings;
  s.now += 250;
  return s.now;
}

int RecordBox(HWND, const char* text, const char* caption, UINT type) {
  Seams& s = TheSeams();
  s.boxes.push_back({caption ? caption : "", text ? text : "", type});
  if (!s.answers.empty()) {
    const int answer = s.answers.front();
    s.answers.pop_front();
    return answer;
  }
  return afx::DefaultAnswer(type);
}

// The program's seams and profile, set once before the first test.
class Environment : public ::testing::Environment {
 public:
  void SetUp() override {
    TheSim();
    DriverApp();  // names the profile after the program; moved to the scratch folder here
    zb::SetProfileFile(ProfilePath());
    afx::SetTickHook(&VirtualTick);
    afx::SetMessageBoxHook(&RecordBox);
  }
  void TearDown() override {
    afx::SetTickHook(nullptr);
    afx::SetMessageBoxHook(nullptr);
  }
};
[[maybe_unused]] ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new Environment);

}  // namespace

int RecordingLog::Find(const std::string& line, size_t from) const {
  for (size_t i = from; i < lines.size(); ++i)
    if (lines[i] == line) return static_cast<int>(i);
  return -1;
}

Seams& TheSeams() {
  static Seams seams;
  return seams;
}

std::string HostPath() { return devtest::ModuleDir() + "devhost.dll"; }

devtest::ScratchFolder& Scratch() {
  static devtest::ScratchFolder folder("fwscsi");
  return folder;
}

std::string ProfilePath() { return Scratch().Path("fwscsi.INI"); }

void WriteLists(const char* hosts, const char* devices, const char* luns) {
  const std::string path = ProfilePath();
  WritePrivateProfileStringA("SCSI", "ValidHostIDs", hosts, path.c_str());
  WritePrivateProfileStringA("SCSI", "ValidDeviceIDs", devices, path.c_str());
  WritePrivateProfileStringA("SCSI", "ValidLuns", luns, path.c_str());
}

std::string ReadList(const char* key) {
  char buf[512];
  const DWORD n = GetPrivateProfileStringA("SCSI", key, "", buf, sizeof buf, ProfilePath().c_str());
  return std::string(buf, n);
}

BusTest::BusTest() : m_tracePath(Scratch().Path("bus.TRC")) {
  Sim& sim = TheSim();
  sim.SimReset();
  WriteLists(nullptr, nullptr, nullptr);
  ClearSeams();
  TheSeams().answers.clear();
  m_trace.reset(new Trace(m_tracePath));
}

BusTest::~BusTest() {
  m_trace.reset();
  WriteLists(nullptr, nullptr, nullptr);
}

void BusTest::AddScanner(WORD host, WORD target, WORD lun, const std::string& settings) {
  ASSERT_TRUE(TheSim().SimAddTarget(host, target, lun, kGeneric, settings.c_str()));
}

void BusTest::Fault(WORD host, WORD target, WORD lun, const std::string& spec) {
  ASSERT_TRUE(TheSim().SimSetFault(host, target, lun, spec.c_str())) << spec;
}

void BusTest::ClearSeams() {
  TheSeams().readings = 0;
  TheSeams().boxes.clear();
}

}  // namespace fwscsi
