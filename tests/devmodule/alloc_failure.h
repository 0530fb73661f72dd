// Allocation failures on demand in a test program: the program replaces the
// global operator new, so every allocation of the code it links (the
// framework included) can be made to fail.
#pragma once

// While it lives, the allocation `after` allocations from now fails once
// (0: the next one).
class FailAllocation {
 public:
  explicit FailAllocation(int after);
  ~FailAllocation();
  FailAllocation(const FailAllocation&) = delete;
  FailAllocation& operator=(const FailAllocation&) = delete;
};
