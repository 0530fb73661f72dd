// CMicrotekLineBuffer: rebuilds one-pass colour lines. The scanner sends
// each image line as three tagged raw colour lines (byte 1 'R', 'G' or 'B',
// then the samples), and with a line skew the colours of one image line
// arrive in different READ lines. The buffer places every raw line at its
// colour's next output line in the caller's buffer (blue, green, red planes
// one after another per line); raw lines whose colour is already complete
// for this buffer wait for the next one.
#pragma once

#include <windows.h>

#include <deque>
#include <vector>

class CMicrotekLineBuffer {
 public:
  CMicrotekLineBuffer();
  ~CMicrotekLineBuffer();
  CMicrotekLineBuffer(const CMicrotekLineBuffer&) = delete;
  CMicrotekLineBuffer& operator=(const CMicrotekLineBuffer&) = delete;

  // The caller's buffer of this read; counters cleared.
  void SetOutput(BYTE* buffer, DWORD size);
  // Image bytes of one line (3 x width).
  void SetLineBytes(DWORD lineBytes);
  // Line bytes the status poll reported: the output line stride.
  void SetFrameLineBytes(DWORD lineBytes);
  // Counters cleared, frame width = width.
  void Reset();
  // Sorts raw lines; 0 when the length is not a whole number of raw lines.
  WORD AddRawLines(const BYTE* raw, DWORD length);
  // Places waiting lines while their colour has room.
  void FlushWaiting();
  bool IsComplete() const;
  // Image bytes of the last sort (width x raw lines).
  DWORD GetConvertedBytes() const { return m_dwConverted; }
  // Drops every waiting line.
  void ClearWaiting();

  DWORD GetCapacity() const { return m_dwCapacity; }
  DWORD GetRawLineSize() const { return m_wRawLineSize; }
  // Output lines that hold all three colours.
  DWORD GetCompleteLines() const;
  // Bytes of one output line.
  DWORD GetOutputStride() const { return 3u * m_wFrameWidth; }
  DWORD GetWaitingCount(int colour) const { return static_cast<DWORD>(m_waiting[colour].size()); }

 private:
  enum { kBlue = 0, kGreen = 1, kRed = 2 };
  BYTE* Position(int colour, DWORD line) const;
  void Place(int colour, const BYTE* data);

  BYTE* m_pOutput;
  DWORD m_dwOutputSize;
  WORD m_wOutputLineBytes;
  DWORD m_dwCapacity;
  DWORD m_dwRawLines;
  WORD m_wRawLineSize;
  WORD m_wWidth;
  WORD m_wFrameWidth;
  WORD m_wCopyWidth;
  std::deque<std::vector<BYTE>> m_waiting[3];
  DWORD m_dwCount[3];
  DWORD m_dwConverted;
};
