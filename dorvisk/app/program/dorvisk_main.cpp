// The send-dialog program Dorvisk: its one application object, started by
// the class library's program start. The person it asks sits at the session's
// display when there is one: its windows are shown there.
#include "classlib/win_app.h"
#include "dorvisk_app.h"
#include "platform/user/display_view.h"

namespace {
dorvisk::CDorviskApp theApp;
}  // namespace

int main() {
  platform::user::UseDisplayWhenShown();
  const int result = AfxWinMain();
  platform::user::EndDisplayView();
  return result;
}
