// The lookup of a dispatch table whose rows name the triplet they serve
// (fields dat and msg) and the TWAIN states it is taken in (firstState,
// lastState).
#pragma once

#include <windows.h>

#include <cstddef>

namespace triplets {

// A row for every message of its DAT that has no row of its own.
constexpr WORD kAnyMsg = 0xFFFF;

// The first row naming the DAT and the message (or kAnyMsg), so a message
// with states of its own comes before its DAT's kAnyMsg row; null when the
// DAT has none.
template <class Row, size_t N>
const Row* FindRow(const Row (&rows)[N], WORD dat, WORD msg) {
  for (const Row& row : rows)
    if (row.dat == dat && (row.msg == msg || row.msg == kAnyMsg)) return &row;
  return nullptr;
}

template <class Row>
bool TakenIn(const Row& row, WORD state) {
  return state >= row.firstState && state <= row.lastState;
}

}  // namespace triplets
