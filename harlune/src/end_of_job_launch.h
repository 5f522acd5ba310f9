// The program the spooler side starts after a job that printed without the
// send dialog: the result notice, or the device's login page in a browser.
#pragma once

#include "pdev.h"
#include "platform/base/types.h"

namespace harlune {

// LaunchResultNotice and LaunchBrowserLogin: each silently skips the launch
// at any step that fails, and delays the caller by Vantor.ini's [SLEEP]
// VALUE before it starts the program. Nothing in Simple Mode.
void LaunchResultNotice(const PDEV& pdev);
void LaunchBrowserLogin(const PDEV& pdev, const WCHAR* digest);

}  // namespace harlune
