#include "classlib/object.h"

#include <cstdlib>

#include "classlib/exceptions.h"

const CRuntimeClass CObject::classCObject = {"CObject", static_cast<int>(sizeof(CObject)), 0xFFFF, nullptr, nullptr};

BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* pBaseClass) const {
  for (const CRuntimeClass* each = this; each != nullptr; each = each->m_pBaseClass) {
    if (each == pBaseClass) return TRUE;
  }
  return FALSE;
}

CObject* CRuntimeClass::CreateObject() const { return m_pfnCreateObject != nullptr ? m_pfnCreateObject() : nullptr; }

const CRuntimeClass* CObject::GetRuntimeClass() const { return RUNTIME_CLASS(CObject); }

void CObject::Serialize(CArchive&) {}

BOOL CObject::IsKindOf(const CRuntimeClass* pClass) const { return GetRuntimeClass()->IsDerivedFrom(pClass); }

void* CObject::operator new(std::size_t size) {
  // malloc(0) may answer null without failing.
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block == nullptr) AfxThrowMemoryException();
  return block;
}

void CObject::operator delete(void* block) noexcept { std::free(block); }

CObject* AfxDynamicDownCast(const CRuntimeClass* pClass, CObject* object) {
  return object != nullptr && object->IsKindOf(pClass) ? object : nullptr;
}

const CObject* AfxDynamicDownCast(const CRuntimeClass* pClass, const CObject* object) {
  return object != nullptr && object->IsKindOf(pClass) ? object : nullptr;
}
