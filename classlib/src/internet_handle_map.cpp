#include "internet_handle_map.h"

#include <mutex>
#include <unordered_map>

#include "classlib/internet_session.h"

namespace classlib_internal {
namespace {

struct HandleMap {
  std::mutex lock;
  std::unordered_map<HINTERNET, CInternetSession*> sessions;
};

HandleMap& Map() {
  static HandleMap map;
  return map;
}

}  // namespace

void MapInternetHandle(HINTERNET handle, CInternetSession* session) {
  if (handle == nullptr) return;
  HandleMap& map = Map();
  std::lock_guard<std::mutex> hold(map.lock);
  map.sessions[handle] = session;
}

void UnmapInternetHandle(HINTERNET handle) {
  HandleMap& map = Map();
  std::lock_guard<std::mutex> hold(map.lock);
  map.sessions.erase(handle);
}

void UnmapInternetSession(CInternetSession* session) {
  HandleMap& map = Map();
  std::lock_guard<std::mutex> hold(map.lock);
  std::erase_if(map.sessions, [session](const auto& entry) { return entry.second == session; });
}

void CALLBACK InternetStatusCallback(HINTERNET handle, DWORD_PTR context, DWORD status, LPVOID information,
                                     DWORD length) {
  CInternetSession* session = nullptr;
  {
    HandleMap& map = Map();
    std::lock_guard<std::mutex> hold(map.lock);
    const auto found = map.sessions.find(handle);
    if (found != map.sessions.end()) session = found->second;
  }
  if (session == nullptr) return;
  // The map's lock is not held here, so that the session may call into the
  // layer (closing a handle sends notifications of its own). Nothing thrown
  // may unwind into the layer, which called from its own code.
  try {
    session->OnStatusCallback(context, status, information, length);
  } catch (CException* e) {
    e->Delete();
  } catch (...) {
  }
}

}  // namespace classlib_internal
