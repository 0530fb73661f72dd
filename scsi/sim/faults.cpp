#include "faults.h"

#include <algorithm>
#include <sstream>

#include "config.h"
#include "opcodes.h"

namespace zqsim {

namespace {

bool Opcode(const std::string& word, int& op) {
  if (word == "*") {
    op = CFaultSet::kAnyOpcode;
    return true;
  }
  uint32_t v = 0;
  if (!ParseNumber(word, v, 16) || v > 0xFF) return false;
  op = (int)v;
  return true;
}

bool Byte(const std::string& word, uint8_t& out) {
  uint32_t v = 0;
  if (!ParseNumber(word, v, 16) || v > 0xFF) return false;
  out = (uint8_t)v;
  return true;
}

bool Count(const std::string& word, uint32_t& out, bool allowZero) {
  uint32_t v = 0;
  if (!ParseNumber(word, v, 10) || (!allowZero && v == 0)) return false;
  out = v;
  return true;
}

}  // namespace

bool CFaultSet::ParseOne(const std::vector<std::string>& w, Fault& f, std::string* error) {
  auto fail = [&](const char* why) {
    if (error) {
      std::string text;
      for (const auto& s : w) text += (text.empty() ? "" : " ") + s;
      *error = std::string(why) + ": " + text;
    }
    return false;
  };
  const std::string kind = Upper(w[0]);
  const size_t n = w.size();
  if (kind == "BUSY") {
    f.kind = Kind::Busy;
    if (n < 2 || n > 3 || !Count(w[1], f.count, false)) return fail("busy N [OP]");
    if (n == 3 && !Opcode(w[2], f.opcode)) return fail("busy N [OP]");
  } else if (kind == "NOTREADY") {
    f.kind = Kind::NotReady;
    f.opcode = kOpTestUnitReady;
    if (n != 2 || !Count(w[1], f.count, false)) return fail("notready N");
  } else if (kind == "CHECK") {
    f.kind = Kind::Check;
    if (n < 6 || n > 7 || !Opcode(w[1], f.opcode) || !Count(w[2], f.first, false) || !Byte(w[3], f.sense.key) ||
        f.sense.key > 0x0F || !Byte(w[4], f.sense.asc) || !Byte(w[5], f.sense.ascq))
      return fail("check OP K KEY ASC ASCQ [N]");
    if (n == 7 && !Count(w[6], f.count, false)) return fail("check OP K KEY ASC ASCQ [N]");
  } else if (kind == "TIMEOUT") {
    f.kind = Kind::Timeout;
    f.count = kEvery;
    if (n > 2 || (n == 2 && !Count(w[1], f.count, false))) return fail("timeout [N]");
  } else if (kind == "SHORT") {
    f.kind = Kind::Short;
    if (n < 4 || n > 5 || !Opcode(w[1], f.opcode) || !Count(w[2], f.first, false) || !Count(w[3], f.bytes, true))
      return fail("short OP K BYTES [N]");
    if (n == 5 && !Count(w[4], f.count, false)) return fail("short OP K BYTES [N]");
  } else if (kind == "REFUSE") {
    f.kind = Kind::Refuse;
    f.count = kEvery;
    if (n != 2 || !Opcode(w[1], f.opcode)) return fail("refuse OP");
  } else if (kind == "REJECT") {
    f.kind = Kind::Reject;
    f.count = kEvery;
    if (n < 2 || n > 3 || !Opcode(w[1], f.opcode)) return fail("reject OP [K]");
    if (n == 3) {
      if (!Count(w[2], f.first, false)) return fail("reject OP [K]");
      f.count = 1;
    }
  } else if (kind == "ABORT") {
    if (n >= 2 && Upper(w[1]) == "ACCEPT" && n == 2) {
      f.kind = Kind::AbortAccept;
    } else if (n >= 2 && Upper(w[1]) == "REFUSE" && n <= 3) {
      f.kind = Kind::AbortRefuse;
      f.count = kEvery;
      if (n == 3 && !Count(w[2], f.count, false)) return fail("abort refuse [N]");
    } else {
      return fail("abort accept | abort refuse [N]");
    }
  } else {
    return fail("unknown fault");
  }
  return true;
}

bool CFaultSet::Add(const std::string& spec, std::string* error) {
  std::vector<Fault> added;
  bool clear = false;
  std::string list(spec);
  std::replace(list.begin(), list.end(), ';', ',');
  std::string item;
  std::istringstream items(list);
  while (std::getline(items, item, ',')) {
    std::istringstream in(item);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    if (words.empty()) continue;
    if (words.size() == 1 && Upper(words[0]) == "NONE") {
      clear = true;
      added.clear();
      continue;
    }
    Fault f;
    if (!ParseOne(words, f, error)) return false;
    added.push_back(f);
  }
  if (clear) m_faults.clear();
  for (const Fault& f : added) {
    if (f.kind == Kind::AbortAccept) {
      // Accepting again ends every refusal set before.
      std::vector<Fault> kept;
      for (const Fault& g : m_faults)
        if (g.kind != Kind::AbortRefuse) kept.push_back(g);
      m_faults.swap(kept);
      continue;
    }
    m_faults.push_back(f);
  }
  return true;
}

// Faults that answer "the next N" use count as what is left of them.
static bool UseOne(uint32_t& count) {
  if (count == 0) return false;
  if (count != CFaultSet::kEvery) --count;
  return true;
}

bool CFaultSet::SelectionTimesOut() {
  for (Fault& f : m_faults)
    if (f.kind == Kind::Timeout && UseOne(f.count)) return true;
  return false;
}

bool CFaultSet::AcceptCdb(uint8_t opcode) {
  bool accept = true;
  for (Fault& f : m_faults) {
    if (f.kind != Kind::Reject || !f.Matches(opcode)) continue;
    ++f.seen;
    if (f.InWindow()) accept = false;
  }
  return accept;
}

bool CFaultSet::AcceptAbort() {
  for (Fault& f : m_faults)
    if (f.kind == Kind::AbortRefuse && UseOne(f.count)) return false;
  return true;
}

bool CFaultSet::AnswerBusy(uint8_t opcode) {
  for (Fault& f : m_faults)
    if (f.kind == Kind::Busy && f.Matches(opcode) && UseOne(f.count)) return true;
  return false;
}

bool CFaultSet::AnswerNotReady(uint8_t opcode) {
  for (Fault& f : m_faults)
    if (f.kind == Kind::NotReady && f.Matches(opcode) && UseOne(f.count)) return true;
  return false;
}

bool CFaultSet::AnswerRefused(uint8_t opcode) {
  for (const Fault& f : m_faults)
    if (f.kind == Kind::Refuse && f.Matches(opcode)) return true;
  return false;
}

void CFaultSet::TakeUp(uint8_t opcode, bool& check, SenseCode& sense, bool& shortened, uint32_t& limit) {
  check = false;
  shortened = false;
  for (Fault& f : m_faults) {
    if ((f.kind != Kind::Check && f.kind != Kind::Short) || !f.Matches(opcode)) continue;
    ++f.seen;
    if (!f.InWindow()) continue;
    if (f.kind == Kind::Check && !check) {
      check = true;
      sense = f.sense;
    } else if (f.kind == Kind::Short) {
      limit = shortened ? (f.bytes < limit ? f.bytes : limit) : f.bytes;
      shortened = true;
    }
  }
}

}  // namespace zqsim
