// The scanner families the simulated bus knows. A family's scanner derives
// from CSimScanner in a file of its own under sim/ and adds one line here.
#include <memory>

#include "coolscan.h"
#include "fujitsu_m309x.h"
#include "scanpartner.h"
#include "microtek.h"
#include "ricoh.h"
#include "scanjet.h"
#include "panasonic.h"
#include "scanner.h"

namespace zqsim {

namespace {

struct Family {
  const char* name;
  std::unique_ptr<CSimTarget> (*create)();
};

template <class T>
std::unique_ptr<CSimTarget> Make() {
  return std::make_unique<T>();
}

const Family kFamilies[] = {
    {"Generic", &Make<CSimScanner>},
    {"Microtek", &Make<CSimMicrotek>},
    {"Ricoh", &Make<CSimRicoh>},
    {"CoolScan", &Make<CSimCoolScan>},
    {"ScanJet", &Make<CSimScanJet>},
    {"M309x", &Make<CSimM309x>},
    {"ScanPartner", &Make<CSimScanPartner>},
    {"Panasonic", &Make<CSimPanasonic>},
};

}  // namespace

std::unique_ptr<CSimTarget> CreateTarget(const std::string& family, const CConfig& config, std::string* error) {
  const std::string name = family.empty() ? std::string("Generic") : family;
  for (const Family& f : kFamilies) {
    if (!EqualsNoCase(name, f.name)) continue;
    std::unique_ptr<CSimTarget> target = f.create();
    std::string why;
    if (!target->Configure(config, &why)) {
      if (error) *error = why;
      return nullptr;
    }
    return target;
  }
  if (error) *error = "unknown family " + name;
  return nullptr;
}

}  // namespace zqsim
