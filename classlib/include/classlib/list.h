// CList: a doubly linked list of values, with MFC's semantics for the members
// the modules call.
//
//   * Values are held by copy; AddHead and AddTail return the new node's
//     POSITION. A POSITION stays valid until its node is removed.
//   * GetNext(pos) and GetPrev(pos) return the element at pos and move pos to
//     the next (previous) node, or to NULL past the end, so a walk reads
//     `for (POSITION p = l.GetHeadPosition(); p;) use(l.GetNext(p));`.
//   * FindIndex(n) answers NULL for an index outside 0..GetCount()-1.
//   * GetHead, GetTail, RemoveHead and RemoveTail of an empty list, and a null
//     POSITION given to GetAt, SetAt, GetNext, GetPrev or RemoveAt, throw
//     CInvalidArgException*, as MFC's ENSURE checks do; a POSITION of another
//     list is the caller's fault, as in MFC.
//   * Nodes come in blocks of nBlockSize (10 by default). A removed node goes
//     back to the list's free chain; RemoveAll and the destructor destroy every
//     element and free every block. Memory that cannot be had throws
//     CMemoryException*.
//   * A list is not copyable (CObject is not).
#pragma once

#include <cstddef>
#include <cstdlib>
#include <new>
#include <utility>

#include "classlib/afx_allocator.h"
#include "classlib/object.h"

[[noreturn]] void AfxThrowInvalidArgException();

struct __POSITION {};
using POSITION = __POSITION*;

template <class TYPE, class ARG_TYPE = const TYPE&>
class CList : public CObject {
 public:
  explicit CList(INT_PTR nBlockSize = 10) : m_nBlockSize(nBlockSize > 0 ? nBlockSize : 10) {}
  ~CList() override { RemoveAll(); }
  CList(const CList&) = delete;
  CList& operator=(const CList&) = delete;

  INT_PTR GetCount() const { return m_nCount; }
  INT_PTR GetSize() const { return m_nCount; }
  BOOL IsEmpty() const { return m_nCount == 0; }

  TYPE& GetHead() { return Checked(m_pNodeHead)->value(); }
  const TYPE& GetHead() const { return Checked(m_pNodeHead)->value(); }
  TYPE& GetTail() { return Checked(m_pNodeTail)->value(); }
  const TYPE& GetTail() const { return Checked(m_pNodeTail)->value(); }

  POSITION AddHead(ARG_TYPE newElement) {
    Node* node = NewNode(newElement, nullptr, m_pNodeHead);
    if (m_pNodeHead) m_pNodeHead->prev = node; else m_pNodeTail = node;
    m_pNodeHead = node;
    return ToPosition(node);
  }
  POSITION AddTail(ARG_TYPE newElement) {
    Node* node = NewNode(newElement, m_pNodeTail, nullptr);
    if (m_pNodeTail) m_pNodeTail->next = node; else m_pNodeHead = node;
    m_pNodeTail = node;
    return ToPosition(node);
  }

  TYPE RemoveHead() {
    Node* node = Checked(m_pNodeHead);
    TYPE value(std::move(node->value()));
    RemoveAt(ToPosition(node));
    return value;
  }
  TYPE RemoveTail() {
    Node* node = Checked(m_pNodeTail);
    TYPE value(std::move(node->value()));
    RemoveAt(ToPosition(node));
    return value;
  }

  void RemoveAll() {
    for (Node* node = m_pNodeHead; node;) {
      Node* next = node->next;
      node->value().~TYPE();
      node = next;
    }
    for (Block* block = m_pBlocks; block;) {
      Block* next = block->next;
      std::free(block);
      block = next;
    }
    m_pNodeHead = m_pNodeTail = m_pNodeFree = nullptr;
    m_pBlocks = nullptr;
    m_nCount = 0;
  }

  POSITION GetHeadPosition() const { return ToPosition(m_pNodeHead); }
  POSITION GetTailPosition() const { return ToPosition(m_pNodeTail); }

  TYPE& GetNext(POSITION& rPosition) {
    Node* node = Checked(FromPosition(rPosition));
    rPosition = ToPosition(node->next);
    return node->value();
  }
  const TYPE& GetNext(POSITION& rPosition) const {
    Node* node = Checked(FromPosition(rPosition));
    rPosition = ToPosition(node->next);
    return node->value();
  }
  TYPE& GetPrev(POSITION& rPosition) {
    Node* node = Checked(FromPosition(rPosition));
    rPosition = ToPosition(node->prev);
    return node->value();
  }
  const TYPE& GetPrev(POSITION& rPosition) const {
    Node* node = Checked(FromPosition(rPosition));
    rPosition = ToPosition(node->prev);
    return node->value();
  }

  TYPE& GetAt(POSITION position) { return Checked(FromPosition(position))->value(); }
  const TYPE& GetAt(POSITION position) const { return Checked(FromPosition(position))->value(); }
  void SetAt(POSITION position, ARG_TYPE newElement) { Checked(FromPosition(position))->value() = newElement; }

  void RemoveAt(POSITION position) {
    Node* node = Checked(FromPosition(position));
    if (node->prev) node->prev->next = node->next; else m_pNodeHead = node->next;
    if (node->next) node->next->prev = node->prev; else m_pNodeTail = node->prev;
    node->value().~TYPE();
    node->next = m_pNodeFree;
    m_pNodeFree = node;
    --m_nCount;
  }

  POSITION FindIndex(INT_PTR nIndex) const {
    if (nIndex < 0 || nIndex >= m_nCount) return nullptr;
    Node* node = m_pNodeHead;
    while (nIndex-- > 0) node = node->next;
    return ToPosition(node);
  }

 private:
  // The value lives in raw storage, so a free node holds no value.
  struct Node : __POSITION {
    Node* next;
    Node* prev;
    alignas(TYPE) std::byte storage[sizeof(TYPE)];
    TYPE& value() { return *std::launder(reinterpret_cast<TYPE*>(storage)); }
  };
  // One allocation of m_nBlockSize nodes; the nodes follow the header.
  struct Block {
    Block* next;
  };

  static POSITION ToPosition(Node* node) { return node; }
  static Node* FromPosition(POSITION position) { return static_cast<Node*>(position); }
  static Node* Checked(Node* node) {
    if (node == nullptr) AfxThrowInvalidArgException();
    return node;
  }

  Node* NewNode(ARG_TYPE value, Node* prev, Node* next) {
    if (m_pNodeFree == nullptr) AddBlock();
    Node* node = m_pNodeFree;
    // Construct the value before taking the node off the free chain, so a
    // copy that throws leaves the list as it was.
    ::new (static_cast<void*>(node->storage)) TYPE(value);
    m_pNodeFree = node->next;
    node->prev = prev;
    node->next = next;
    ++m_nCount;
    return node;
  }

  void AddBlock() {
    constexpr std::size_t kHeader = (sizeof(Block) + alignof(Node) - 1) / alignof(Node) * alignof(Node);
    const std::size_t count = static_cast<std::size_t>(m_nBlockSize);
    void* memory = std::malloc(kHeader + count * sizeof(Node));
    if (memory == nullptr) AfxThrowMemoryException();
    Block* block = static_cast<Block*>(memory);
    block->next = m_pBlocks;
    m_pBlocks = block;
    Node* nodes = reinterpret_cast<Node*>(static_cast<char*>(memory) + kHeader);
    // Chained in reverse, so the first node of the block is handed out first.
    for (std::size_t i = count; i-- > 0;) {
      Node* node = ::new (static_cast<void*>(&nodes[i])) Node;
      node->next = m_pNodeFree;
      node->prev = nullptr;
      m_pNodeFree = node;
    }
  }

  Node* m_pNodeHead = nullptr;
  Node* m_pNodeTail = nullptr;
  Node* m_pNodeFree = nullptr;
  Block* m_pBlocks = nullptr;
  INT_PTR m_nCount = 0;
  INT_PTR m_nBlockSize;
};
