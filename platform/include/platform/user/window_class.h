// Window classes: the procedure, extra bytes and defaults that windows of a
// class share.
//
// A class is registered for a module (hInstance; NULL is the main program).
// A local class is found only for the module it was registered with; a class
// with CS_GLOBALCLASS is found for every module. CreateWindowExW, GetClassInfo
// and UnregisterClassW look for the local class of the given module first and
// for a global class of that name second. Class names are compared without
// regard to case. Registering returns the class atom, which names the class
// as well (MAKEINTATOM) and comes from the same table as
// RegisterWindowMessageW's numbers (0xC000 to 0xFFFF).
#pragma once

#include "platform/base/types.h"
#include "platform/user/window_styles.h"
#include "platform/user/window_types.h"

extern "C" {

// RegisterClassExW registers a class and returns its atom, or 0 with:
// ERROR_INVALID_PARAMETER for a null record, a cbSize other than
// sizeof(WNDCLASSEXW), no procedure, a missing or empty class name, or
// negative extra-byte counts; ERROR_CLASS_ALREADY_EXISTS when the module (or,
// for a global class, any module) already has a class of that name.
// Class extra bytes start at zero, and so do the window extra bytes of every
// window of the class.
ATOM WINAPI RegisterClassExW(const WNDCLASSEXW* lpwcx);
// RegisterClassW: the same without cbSize and the small icon.
ATOM WINAPI RegisterClassW(const WNDCLASSW* lpWndClass);

// UnregisterClassW removes a class (by name or atom) of hInstance. FALSE with
// ERROR_CLASS_DOES_NOT_EXIST when there is none, ERROR_CLASS_HAS_WINDOWS while
// windows of the class exist. A class that is not removed stays registered
// until the process ends.
BOOL WINAPI UnregisterClassW(LPCWSTR lpClassName, HINSTANCE hInstance);

// GetClassInfoExW fills *lpwcx (its cbSize kept) with the class that
// CreateWindowExW would use for hInstance and returns its atom; 0 with
// ERROR_CLASS_DOES_NOT_EXIST when there is none. The class name in the
// record points to the class's own copy, valid while the class exists.
BOOL WINAPI GetClassInfoExW(HINSTANCE hInstance, LPCWSTR lpszClass, WNDCLASSEXW* lpwcx);
BOOL WINAPI GetClassInfoW(HINSTANCE hInstance, LPCWSTR lpClassName, WNDCLASSW* lpWndClass);

// GetClassNameW copies the class name of a window: at most nMaxCount - 1
// characters and a terminator; returns the number copied (0 with
// ERROR_INVALID_WINDOW_HANDLE for a handle that is no window, or with
// ERROR_INSUFFICIENT_BUFFER for nMaxCount < 1).
int WINAPI GetClassNameW(HWND hWnd, LPWSTR lpClassName, int nMaxCount);

}  // extern "C"
