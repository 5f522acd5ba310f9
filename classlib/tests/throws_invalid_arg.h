// Whether a call throws the class library's invalid-argument exception.
#pragma once

#include "classlib/exceptions.h"

template <class Call>
bool ThrowsInvalidArg(Call call) {
  try {
    call();
  } catch (CException* e) {
    const bool invalid = e->IsKindOf(RUNTIME_CLASS(CInvalidArgException));
    e->Delete();
    return invalid;
  }
  return false;
}
