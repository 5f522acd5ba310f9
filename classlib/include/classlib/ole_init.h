// The class library's OLE start-up, as a program written on it calls it.
//
// This system has no COM: no object of the programs is ever made through it,
// and nothing needs an apartment. AfxOleInit therefore only records that the
// program asked, once per process, and answers TRUE;
// AfxEnableControlContainer records the same for control containment. Both
// stand where a program's start-up calls them, so its order stays as it is.
#pragma once

#include "platform/base/types.h"

BOOL AfxOleInit();
void AfxEnableControlContainer();
// Whether AfxOleInit ran in this process.
BOOL AfxOleIsInitialized();
