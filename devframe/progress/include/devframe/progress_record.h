// The progress object as a device module sees it.
//
// An operation hands a device module a pointer to a progress dialog's record
// together with the address of a CHECKPROGRESSSTATUS export. The device
// reports (bytes done, bytes total, record) through that address and reads
// the 16-bit abort word at byte 40 of the record between its reads; the
// dialog's own checks read the whole 90 bytes. Both sides include this
// header; the record is the part of the dialog object that the pointer
// addresses, and it stays valid until the dialog is deleted.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "afx/pointers.h"

static_assert(sizeof(void*) == 4, "the record holds 32-bit addresses");

// dwSignature of a record whose dialog is alive ("ZbPg"); 0 once it is gone.
#define PROGRESS_SIGNATURE 0x6750625AUL

#pragma pack(push, 2)
struct ProgressObjectRecord {
  uint32_t dwSignature;    // PROGRESS_SIGNATURE while the dialog lives
  uint32_t dwOwner;        // address of the dialog object holding the record
  uint8_t reserved[32];    // what stood before the abort word in the original layout
  int16_t m_bAbort;        // 40: non-zero after Cancel
  int32_t m_dwPos;         // 42: the value last shown
  uint32_t m_dwTotal;      // 46: the bar's total (100 after initialisation)
  int32_t m_dwPassCount;   // 50: passes of the operation, at least 1
  int32_t m_dwPass;        // 54: current pass, counted from 1 by NextPass (0 before)
  uint8_t tail[32];        // 58: up to the 90 bytes a reader may check
};
#pragma pack(pop)

static_assert(offsetof(ProgressObjectRecord, m_bAbort) == 40, "abort word at byte 40");
static_assert(offsetof(ProgressObjectRecord, m_dwPos) == 42, "fields follow the abort word");
static_assert(offsetof(ProgressObjectRecord, m_dwPass) == 54, "fields follow the abort word");
static_assert(sizeof(ProgressObjectRecord) == 90, "a progress object is 90 bytes");

// The progress callback a device object holds (m_pfnCheckProgress): bytes
// done and bytes total of the current pass, and the progress object.
typedef int16_t(WINAPI* PFNCHECKPROGRESSSTATUS)(int32_t done, int32_t total, ProgressObjectRecord* progress);

// The abort word of a progress object, 0 for a null or unreadable one.
inline int16_t ProgressAbortWord(const ProgressObjectRecord* progress) {
  if (!afx::IsReadable(progress)) return 0;
  return progress->m_bAbort;
}
