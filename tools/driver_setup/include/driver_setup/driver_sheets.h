// The driver's property sheets as the printer folder and an application's
// Properties button open them: the queue's configuration plug-in loaded, its
// sheet entry run through the common property-sheet UI, and what the user
// applied kept.
//
// Each call runs a modal sheet on the calling thread: a view in force shows
// it to a person; headless, the dialog user in force acts on it (without
// one the sheet is given up, which cancels it).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/base/types.h"

namespace driver_setup {

enum class SheetOutcome { kApplied, kCancelled, kFailed };

// The document sheet on `devmode` (the driver's DEVMODE, in and out: it
// holds what the user applied when the answer is kApplied). With
// `user_defaults` the sheet edits the printing preferences (DM_USER_DEFAULT).
SheetOutcome RunDocumentSheet(std::u16string_view queue, std::vector<BYTE>& devmode, bool user_defaults,
                              std::string& error);

// The queue's document defaults: the document sheet on the queue's default
// DEVMODE, written back as the queue's default when applied.
SheetOutcome RunDocumentDefaultsSheet(std::u16string_view queue, std::string& error);

// The queue's device sheet; its settings reach the queue's printer data when
// applied.
SheetOutcome RunDeviceSheet(std::u16string_view queue, std::string& error);

// The queue's default DEVMODE (dmSize + dmDriverExtra bytes), as the driver
// gives it when the queue has none; empty with `error` set when neither can
// be had.
std::vector<BYTE> QueueDefaultDevMode(std::u16string_view queue, std::string& error);

}  // namespace driver_setup
