#include "classlib/arrays.h"

IMPLEMENT_DYNAMIC(CPtrArray, CObject)
