#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "afx/module.h"
#include "afx/object.h"
#include "devframe/devicedriver.h"
#include "except/zexception.h"

CPageListNode::CPageListNode() : m_pszName(nullptr), m_pPage(nullptr), m_pNext(nullptr), m_nCount(0) {}

CPageListNode::~CPageListNode() {
  delete m_pNext;  // the rest of the list, last page first
  delete m_pPage;
  delete[] m_pszName;
}

WORD CPageListNode::Add(const char* name, CObject* page) {
  // Find the empty last node first and count the page along the way only
  // once it has been stored, so a failed add leaves every count as it was
  // and the list walkable by its first count.
  CPageListNode* last = this;
  while (last->m_pPage) {
    if (!last->m_pNext) return 0;  // a broken list: nothing to append to
    last = last->m_pNext;
  }
  char* copy = nullptr;
  CPageListNode* next = nullptr;
  try {
    size_t n = name ? std::strlen(name) : 0;
    copy = new char[n + 1];
    if (n) std::memcpy(copy, name, n);
    copy[n] = '\0';
    next = new CPageListNode;
  } catch (const std::bad_alloc&) {
    delete[] copy;
    return 0;
  }
  last->m_pszName = copy;
  last->m_pPage = page;
  last->m_pNext = next;
  for (CPageListNode* node = this; node != next; node = node->m_pNext) ++node->m_nCount;
  return 1;
}

void CDeviceDriver::ClearPages() {
  if (!m_pPageList || m_pPageList->m_nCount == 0) return;
  CPageListNode* fresh = new CPageListNode;
  CPageListNode* old = m_pPageList;
  m_pPageList = fresh;
  delete old;
}

void CDeviceDriver::AddTitledPage(UINT titleId, CObject* page) {
  std::unique_ptr<CObject> owned(page);
  if (!page) zb::ThrowMemoryException();
  const std::string title = zb::GuardMemory([&] { return afx::LoadString(titleId); });
  if (!m_pPageList || !m_pPageList->Add(title.c_str(), page)) zb::ThrowMemoryException();
  owned.release();
}
