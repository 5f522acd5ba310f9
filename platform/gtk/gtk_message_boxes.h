// Message boxes as GTK dialogs.
#pragma once

#include "platform/user/message_box.h"

namespace platform::gtk {

// Shows each box as a GtkMessageDialog over its owner's window, modal, with
// the box's buttons left to right and its default button focused, on the
// GTK thread; Show waits on the caller's thread for the person's answer
// (closing the box answers as Win32 does: Cancel where the box has one,
// else OK where it is the only button; a box with neither cannot be closed).
class GtkMessageBoxes final : public user::MessageBoxProvider {
 public:
  std::optional<int> Show(const user::MessageBoxRequest& request) override;
};

// At the view's end (GTK thread): every box still on the screen goes, each
// answered with its default button, as a box nobody can see is answered.
void AnswerOpenBoxes();

}  // namespace platform::gtk
