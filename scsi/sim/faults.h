// Faults injected into one simulated device. The grammar is the one the
// shared header documents for the profile key "Faults" and SimSetFault.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zqsim {

struct SenseCode {
  uint8_t key = 0, asc = 0, ascq = 0;
};

class CFaultSet {
 public:
  static constexpr uint32_t kEvery = 0xFFFFFFFFu;  // no limit of count
  static constexpr int kAnyOpcode = -1;

  // Adds every fault of spec (items separated by ',' or ';'); "none" clears them
  // all. On a syntax error nothing of spec is added and false is answered.
  bool Add(const std::string& spec, std::string* error);
  void Clear() { m_faults.clear(); }
  bool Empty() const { return m_faults.empty(); }

  // The selection of a command: true when it times out.
  bool SelectionTimesOut();
  // The library is handed a CDB with this opcode: false when it is rejected.
  bool AcceptCdb(uint8_t opcode);
  // A cancel request: false when it is refused.
  bool AcceptAbort();

  // The stages of one command the device receives, in this order; each
  // answers true when a fault takes the command over.
  bool AnswerBusy(uint8_t opcode);
  bool AnswerNotReady(uint8_t opcode);  // TEST UNIT READY only
  bool AnswerRefused(uint8_t opcode);
  // Counts the command as taken up (it was not answered BUSY or NOT READY) and
  // tells the check condition and the short transfer that apply to it.
  void TakeUp(uint8_t opcode, bool& check, SenseCode& sense, bool& shortened, uint32_t& limit);

 private:
  enum class Kind { Busy, NotReady, Check, Timeout, Short, Refuse, Reject, AbortAccept, AbortRefuse };
  struct Fault {
    Kind kind;
    int opcode = kAnyOpcode;
    uint32_t first = 1;      // the K-th command
    uint32_t count = 1;      // N commands, or kEvery
    SenseCode sense;
    uint32_t bytes = 0;
    uint32_t seen = 0;       // matching commands so far
    bool Matches(uint8_t op) const { return opcode == kAnyOpcode || opcode == op; }
    bool InWindow() const {  // after seen was increased
      return seen >= first && (count == kEvery || seen - first < count);
    }
  };
  static bool ParseOne(const std::vector<std::string>& words, Fault& fault, std::string* error);

  std::vector<Fault> m_faults;
};

}  // namespace zqsim
