#include "linebuffer.h"

#include <algorithm>
#include <cstring>

CMicrotekLineBuffer::CMicrotekLineBuffer()
    : m_pOutput(nullptr),
      m_dwOutputSize(0),
      m_wOutputLineBytes(0),
      m_dwCapacity(0),
      m_dwRawLines(0),
      m_wRawLineSize(2),
      m_wWidth(0),
      m_wFrameWidth(0),
      m_wCopyWidth(0),
      m_dwCount{0, 0, 0},
      m_dwConverted(0) {}

CMicrotekLineBuffer::~CMicrotekLineBuffer() { ClearWaiting(); }

void CMicrotekLineBuffer::SetOutput(BYTE* buffer, DWORD size) {
  m_pOutput = buffer;
  m_dwOutputSize = size;
  m_dwCount[0] = m_dwCount[1] = m_dwCount[2] = 0;
}

void CMicrotekLineBuffer::SetLineBytes(DWORD lineBytes) {
  m_wWidth = static_cast<WORD>(lineBytes / 3);
  m_wOutputLineBytes = static_cast<WORD>(3 * m_wWidth);
  m_wRawLineSize = static_cast<WORD>(m_wWidth + 2);
  if (lineBytes != 0) m_dwOutputSize = lineBytes * (m_dwOutputSize / lineBytes);
  m_dwCapacity = m_wWidth ? m_dwOutputSize / (3u * m_wWidth) : 0;
}

void CMicrotekLineBuffer::SetFrameLineBytes(DWORD lineBytes) {
  m_wFrameWidth = static_cast<WORD>(lineBytes / 3);
  m_wCopyWidth = std::min(m_wWidth, m_wFrameWidth);
  // A stride wider than the lines the capacity counted would write past
  // the caller's buffer: count only the output lines that fit at it.
  if (m_wFrameWidth > m_wWidth) m_dwCapacity = m_dwOutputSize / (3u * m_wFrameWidth);
}

void CMicrotekLineBuffer::Reset() {
  m_dwCount[0] = m_dwCount[1] = m_dwCount[2] = 0;
  m_wFrameWidth = m_wWidth;
  m_wCopyWidth = m_wWidth;
}

BYTE* CMicrotekLineBuffer::Position(int colour, DWORD line) const {
  return m_pOutput + static_cast<size_t>(line) * 3u * m_wFrameWidth + static_cast<size_t>(colour) * m_wFrameWidth;
}

void CMicrotekLineBuffer::Place(int colour, const BYTE* data) {
  if (m_dwCount[colour] < m_dwCapacity) {
    std::memcpy(Position(colour, m_dwCount[colour]), data, m_wCopyWidth);
    ++m_dwCount[colour];
  } else {
    m_waiting[colour].emplace_back(data, data + m_wCopyWidth);
  }
}

WORD CMicrotekLineBuffer::AddRawLines(const BYTE* raw, DWORD length) {
  m_dwConverted = 0;
  if (m_wRawLineSize == 0 || length % m_wRawLineSize != 0) return 0;
  m_dwRawLines = length / m_wRawLineSize;
  for (DWORD i = 0; i < m_dwRawLines; ++i) {
    const BYTE* line = raw + static_cast<size_t>(i) * m_wRawLineSize;
    switch (line[1]) {
      case 'B': Place(kBlue, line + 2); break;
      case 'G': Place(kGreen, line + 2); break;
      case 'R': Place(kRed, line + 2); break;
      default: break;
    }
  }
  m_dwConverted = static_cast<DWORD>(m_wWidth) * m_dwRawLines;
  return 1;
}

void CMicrotekLineBuffer::FlushWaiting() {
  for (int colour : {kBlue, kGreen, kRed}) {
    auto& queue = m_waiting[colour];
    while (m_dwCount[colour] < m_dwCapacity && !queue.empty()) {
      const std::vector<BYTE>& line = queue.front();
      std::memcpy(Position(colour, m_dwCount[colour]), line.data(), std::min<size_t>(line.size(), m_wCopyWidth));
      queue.pop_front();
      ++m_dwCount[colour];
    }
  }
}

bool CMicrotekLineBuffer::IsComplete() const {
  return m_dwCount[0] == m_dwCapacity && m_dwCount[1] == m_dwCapacity && m_dwCount[2] == m_dwCapacity;
}

DWORD CMicrotekLineBuffer::GetCompleteLines() const {
  return std::min({m_dwCount[0], m_dwCount[1], m_dwCount[2]});
}

void CMicrotekLineBuffer::ClearWaiting() {
  for (auto& queue : m_waiting) queue.clear();
}
