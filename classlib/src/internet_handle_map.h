// Which session each open handle belongs to, so that the one status callback
// the class library gives the layer can hand a notification to the session
// object whose handle (or connection or request) it is about. The layer
// never hands out a closed handle again, so an entry left behind can never
// route a notification to the wrong session.
#pragma once

#include "platform/inet/wininet_constants.h"

class CInternetSession;

namespace classlib_internal {

void MapInternetHandle(HINTERNET handle, CInternetSession* session);
void UnmapInternetHandle(HINTERNET handle);
// Forgets every handle of the session.
void UnmapInternetSession(CInternetSession* session);

// The callback InternetSetStatusCallback is given: looks the handle up and
// calls the session's OnStatusCallback, outside the map's lock.
void CALLBACK InternetStatusCallback(HINTERNET handle, DWORD_PTR context, DWORD status, LPVOID information,
                                     DWORD length);

}  // namespace classlib_internal
