#include "alloc_failure.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<int> g_failAfter{-1};
}

FailAllocation::FailAllocation(int after) { g_failAfter = after; }
FailAllocation::~FailAllocation() { g_failAfter = -1; }

void* operator new(std::size_t size) {
  if (g_failAfter.load() >= 0 && g_failAfter.fetch_sub(1) == 0) throw std::bad_alloc();
  void* p = std::malloc(size ? size : 1);
  if (!p) throw std::bad_alloc();
  return p;
}
void* operator new[](std::size_t size) { return ::operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
