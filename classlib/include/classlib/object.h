// CObject and its run-time class information, as the modules written on the
// class library use them.
//
// Run-time class information. A class that says DECLARE_DYNAMIC(CName) in its
// body and IMPLEMENT_DYNAMIC(CName, CBase) in one source file has a
// CRuntimeClass record whose m_lpszClassName is "CName" and whose base is
// CBase's record; RUNTIME_CLASS(CName) is the record, GetRuntimeClass() the
// record of the object's most derived class that declares one, IsKindOf()
// tells whether that class is the given one or derives from it, and
// DYNAMIC_DOWNCAST(CName, p) is p when p->IsKindOf(RUNTIME_CLASS(CName)),
// else null. A class without DECLARE_DYNAMIC answers its nearest base's
// record, as in MFC.
//
// Dynamic creation. A class that says DECLARE_DYNCREATE(CName) and
// IMPLEMENT_DYNCREATE(CName, CBase) can be made from its record alone:
// RUNTIME_CLASS(CName)->CreateObject() answers a new object made with its
// default constructor, as the document templates make documents, frames and
// views; a class without it answers null.
//
// Allocation. `new` of any CObject-derived class that cannot get memory
// throws a CMemoryException* (see exceptions.h), as MFC's operator new does,
// never std::bad_alloc.
//
// Copies. CObject is neither copyable nor assignable, as in MFC; classes that
// want copies say so themselves.
#pragma once

#include <cstddef>

#include "platform/base/types.h"

class CObject;
class CArchive;  // the serializer's archive; no module written on this library archives yet

struct CRuntimeClass {
  LPCSTR m_lpszClassName;
  int m_nObjectSize;
  UINT m_wSchema;  // 0xFFFF: not serializable
  const CRuntimeClass* m_pBaseClass;
  CObject* (*m_pfnCreateObject)();  // null: not dynamically creatable

  // TRUE when this class is `pBaseClass` or derives from it.
  BOOL IsDerivedFrom(const CRuntimeClass* pBaseClass) const;
  // A new object of the class; null when the class cannot be made so. A
  // failed allocation throws CMemoryException*, as `new` does.
  CObject* CreateObject() const;
};

#define RUNTIME_CLASS(class_name) (&class_name::class##class_name)

#define DECLARE_DYNAMIC(class_name)                     \
 public:                                                \
  static const CRuntimeClass class##class_name;         \
  const CRuntimeClass* GetRuntimeClass() const override;

#define AFX_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, create)                                       \
  const CRuntimeClass class_name::class##class_name = {#class_name, static_cast<int>(sizeof(class_name)), 0xFFFF, \
                                                       RUNTIME_CLASS(base_class_name), (create)};             \
  const CRuntimeClass* class_name::GetRuntimeClass() const { return RUNTIME_CLASS(class_name); }

#define IMPLEMENT_DYNAMIC(class_name, base_class_name) AFX_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, nullptr)

#define DECLARE_DYNCREATE(class_name) \
  DECLARE_DYNAMIC(class_name)         \
  static CObject* CreateObject();

#define IMPLEMENT_DYNCREATE(class_name, base_class_name)            \
  CObject* class_name::CreateObject() { return new class_name; }    \
  AFX_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, &class_name::CreateObject)

class CObject {
 public:
  static const CRuntimeClass classCObject;

  // The virtual operations, in MFC's order: the run-time class getter, the
  // destructor and the serializer, which does nothing of its own.
  virtual const CRuntimeClass* GetRuntimeClass() const;
  virtual ~CObject() = default;
  virtual void Serialize(CArchive& ar);

  BOOL IsKindOf(const CRuntimeClass* pClass) const;

  static void* operator new(std::size_t size);
  static void* operator new(std::size_t, void* place) noexcept { return place; }
  static void operator delete(void* block) noexcept;
  static void operator delete(void*, void*) noexcept {}

  CObject(const CObject&) = delete;
  CObject& operator=(const CObject&) = delete;

 protected:
  CObject() = default;
};

// `object` when it is of class `pClass` or derives from it; null otherwise
// (and for a null object).
CObject* AfxDynamicDownCast(const CRuntimeClass* pClass, CObject* object);
const CObject* AfxDynamicDownCast(const CRuntimeClass* pClass, const CObject* object);

#define DYNAMIC_DOWNCAST(class_name, object) \
  (static_cast<class_name*>(AfxDynamicDownCast(RUNTIME_CLASS(class_name), object)))
