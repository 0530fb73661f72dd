/*
 * Turns a model name into settings for the generic scanner, then narrows what that scanner does.
 * Configure fills a copy of the section with the model's defaults and hands it to
 * CSimScanner::Configure; CheckWindow later uses the m_m3097 it stored.
 */
#include "fujitsu_m309x.h"

namespace zqsim {

namespace {

const char* const kModels[] = {"M3093GX", "M3093GXi", "M3093GXm", "M3093GXim", "M3096GX",  "M3096GXi",
                               "M3096GXim", "M3096GXm", "M3096HX", "M3096HXi",  "M3096G",   "M3096Gi",
                               "M3096Gm",  "M3096Gim", "M3096H",  "M3096Hi",   "M3096Hm",  "M3096Him",
                               "M3097G",   "M3097Gi",  "M3097Gm", "M3097Gim"};

bool Contains(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }

}  // namespace

bool CSimM309x::Configure(const CConfig& config, std::string* error) {
  CConfig c = config;
  const std::string model = Trim(config.Get("Model", "M3096Gi"));
  bool known = false;
  for (const char* m : kModels) known = known || model == m;
  if (!known) {
    if (error) *error = "Model=" + model + " is no M3093, M3096 or M3097 model";
    return false;
  }
  const bool m3093 = Contains(model, "M3093");
  // The accepted names hold a small "i" only for the option, so M3093GXim has it and M3093GXm does
  // not.
  const bool option = Contains(model, "i");
  if (!c.Has("Vendor")) c.Set("Vendor", "FUJITSU");
  if (!c.Has("Product")) c.Set("Product", model);
  if (!c.Has("BedWidth")) c.Set("BedWidth", m3093 ? "10199" : "14031");
  if (!c.Has("BedLength")) c.Set("BedLength", m3093 ? "14031" : "20409");
  if (!c.Has("MinResolution")) c.Set("MinResolution", "50");
  // Every model has its document chute.
  if (!c.Has("Feeder")) c.Set("Feeder", "On");
  // M3096G gets 400, M3096GXi 800 and M3096Gi 1600; a value given in the section is kept.
  if (!c.Has("MaxResolution"))
    c.Set("MaxResolution", !option ? "400" : (m3093 || Contains(model, "M3096GX")) ? "800" : "1600");
  if (!CSimScanner::Configure(c, error)) return false;
  m_model = model;
  m_m3097 = Contains(model, "M3097");
  return true;
}

uint8_t CSimM309x::CheckWindow(const Window& w, size_t offset) {
  if (w.composition == 2 && m_m3097) return InvalidParameter((uint16_t)(offset + 26));
  return kGood;
}

// StartsAtOnce is not overridden here, so SET WINDOW has started the image and counted it; SCAN
// has only to succeed.
uint8_t CSimM309x::OnScan(CRequest&) { return Good(); }

}  // namespace zqsim
