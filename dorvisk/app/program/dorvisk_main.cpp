// The send-dialog program Dorvisk: its one application object, started by
// the class library's program start.
#include "classlib/win_app.h"
#include "dorvisk_app.h"

namespace {
dorvisk::CDorviskApp theApp;
}  // namespace

int main() { return AfxWinMain(); }
