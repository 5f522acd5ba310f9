// CArray and CPtrArray: ordered arrays indexed from 0, with MFC's semantics
// for the members the modules call.
//
//   * Add appends and returns the new element's index; InsertAt(i, v, n)
//     puts n copies before index i (i == GetSize() appends, a larger i grows
//     the array to hold it, as SetAtGrow does); RemoveAt(i, n) removes n
//     elements from i; SetSize(n) grows with value-initialized elements or
//     cuts; RemoveAll empties.
//   * GetAt, SetAt, ElementAt and operator[] outside 0..GetSize()-1,
//     RemoveAt of a range that is not inside the array, and a negative size
//     or count throw CInvalidArgException*, as MFC's ENSURE checks do.
//   * Memory that cannot be had throws CMemoryException*.
//   * The array destroys its elements, never what pointer elements point to.
#pragma once

#include <cstddef>
#include <vector>

#include "classlib/afx_allocator.h"
#include "classlib/object.h"

[[noreturn]] void AfxThrowInvalidArgException();

template <class TYPE, class ARG_TYPE = const TYPE&>
class CArray : public CObject {
 public:
  CArray() = default;

  INT_PTR GetSize() const { return static_cast<INT_PTR>(m_data.size()); }
  INT_PTR GetCount() const { return GetSize(); }
  BOOL IsEmpty() const { return m_data.empty(); }
  INT_PTR GetUpperBound() const { return GetSize() - 1; }

  void SetSize(INT_PTR nNewSize) {
    if (nNewSize < 0) AfxThrowInvalidArgException();
    m_data.resize(static_cast<std::size_t>(nNewSize));
  }
  void RemoveAll() { m_data.clear(); }

  const TYPE& GetAt(INT_PTR nIndex) const { return m_data[Checked(nIndex)]; }
  TYPE& ElementAt(INT_PTR nIndex) { return m_data[Checked(nIndex)]; }
  void SetAt(INT_PTR nIndex, ARG_TYPE newElement) { m_data[Checked(nIndex)] = newElement; }
  const TYPE& operator[](INT_PTR nIndex) const { return GetAt(nIndex); }
  TYPE& operator[](INT_PTR nIndex) { return ElementAt(nIndex); }

  const TYPE* GetData() const { return m_data.data(); }
  TYPE* GetData() { return m_data.data(); }

  INT_PTR Add(ARG_TYPE newElement) {
    m_data.push_back(newElement);
    return GetSize() - 1;
  }
  void SetAtGrow(INT_PTR nIndex, ARG_TYPE newElement) {
    if (nIndex < 0) AfxThrowInvalidArgException();
    if (nIndex >= GetSize()) SetSize(nIndex + 1);
    m_data[static_cast<std::size_t>(nIndex)] = newElement;
  }
  void InsertAt(INT_PTR nIndex, ARG_TYPE newElement, INT_PTR nCount = 1) {
    if (nIndex < 0 || nCount < 0) AfxThrowInvalidArgException();
    // The copy first: newElement may be an element of this array.
    TYPE value(newElement);
    if (nIndex > GetSize()) SetSize(nIndex);
    m_data.insert(m_data.begin() + nIndex, static_cast<std::size_t>(nCount), value);
  }
  void RemoveAt(INT_PTR nIndex, INT_PTR nCount = 1) {
    if (nIndex < 0 || nCount < 0 || nCount > GetSize() - nIndex) AfxThrowInvalidArgException();
    m_data.erase(m_data.begin() + nIndex, m_data.begin() + nIndex + nCount);
  }

 private:
  std::size_t Checked(INT_PTR nIndex) const {
    if (nIndex < 0 || nIndex >= GetSize()) AfxThrowInvalidArgException();
    return static_cast<std::size_t>(nIndex);
  }

  std::vector<TYPE, AfxAllocator<TYPE>> m_data;
};

class CPtrArray : public CArray<void*, void*> {
  DECLARE_DYNAMIC(CPtrArray)
};
