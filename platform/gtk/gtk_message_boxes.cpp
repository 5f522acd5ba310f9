// Message boxes as GTK dialogs (gtk_message_boxes.h).
#include "gtk_message_boxes.h"

#include "gtk_headers.h"

#include <algorithm>
#include <future>
#include <map>
#include <memory>

#include "gtk_thread.h"
#include "gtk_window_view.h"
#include "platform/base/unicode.h"
#include "platform/user/window.h"
#include "widget_tree.h"

namespace platform::gtk {
namespace {

// The Yes, No and other labels get underscore mnemonics; OK and Cancel have none. Any answer not
// listed is labelled "_Continue".
const char* ButtonLabel(int answer) {
  switch (answer) {
    case IDOK:
      return "OK";
    case IDCANCEL:
      return "Cancel";
    case IDABORT:
      return "_Abort";
    case IDRETRY:
      return "_Retry";
    case IDIGNORE:
      return "_Ignore";
    case IDYES:
      return "_Yes";
    case IDNO:
      return "_No";
    case IDTRYAGAIN:
      return "_Try Again";
    default:
      return "_Continue";
  }
}

GtkMessageType TypeOfIcon(UINT type) {
  // Only the icon bits pick the dialog's message type. A box with no icon, or one not listed here,
  // gets GTK_MESSAGE_OTHER.
  switch (type & MB_ICONMASK) {
    case MB_ICONERROR:
      return GTK_MESSAGE_ERROR;
    case MB_ICONQUESTION:
      return GTK_MESSAGE_QUESTION;
    case MB_ICONWARNING:
      return GTK_MESSAGE_WARNING;
    case MB_ICONINFORMATION:
      return GTK_MESSAGE_INFO;
    default:
      return GTK_MESSAGE_OTHER;
  }
}

// What closing the box answers, or 0 when it cannot be closed.
int CloseAnswer(const std::vector<int>& buttons) {
  // A box with Cancel closes as Cancel, and a lone OK closes as OK. Any other set, Yes/No for
  // instance, can't be closed.
  if (std::find(buttons.begin(), buttons.end(), IDCANCEL) != buttons.end()) return IDCANCEL;
  if (buttons.size() == 1 && buttons.front() == IDOK) return IDOK;
  return 0;
}

// Made on the calling thread and deleted in Answer on the GTK thread. The promise carries the
// answer back to the caller waiting in Show.
struct OpenBox {
  user::MessageBoxRequest request;
  std::promise<int> answer;
  int close_answer = 0;
};

// The boxes on the screen and their dialogs (GTK thread only).
std::map<OpenBox*, GtkWidget*>& OpenBoxes() {
  // Allocated and never destroyed, so the map is still there however late at exit a box is
  // answered.
  static auto* open = new std::map<OpenBox*, GtkWidget*>;
  return *open;
}

void Answer(OpenBox* box, int answer) {
  // The dialog is looked up before the entry is erased. Erasing it is what lets AnswerOpenBoxes'
  // loop move on to the next box.
  GtkWidget* dialog = OpenBoxes()[box];
  OpenBoxes().erase(box);
  // The waiting caller wakes here. The box is deleted last, after nothing else reads it.
  box->answer.set_value(answer);
  gtk_widget_destroy(dialog);
  delete box;
}

void OnResponse(GtkDialog*, gint response, gpointer data) {
  auto* box = static_cast<OpenBox*>(data);
  int answer = response;
  if (response == GTK_RESPONSE_DELETE_EVENT) {
    if (!box->close_answer) return;  // the box stays up
    answer = box->close_answer;
  }
  Answer(box, answer);
}

gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer data) {
  // Returning TRUE keeps a box that can't be closed on the screen; OnResponse's check covers the
  // same case.
  return static_cast<OpenBox*>(data)->close_answer == 0;
}

void ShowBox(OpenBox* box) {
  const user::MessageBoxRequest& request = box->request;
  // The dialog is made modal over the owner's top-level GTK window; a box with no owner, or whose
  // owner has none, is left without a parent.
  HWND owner_top = request.owner ? GetAncestor(request.owner, GA_ROOT) : nullptr;
  GtkWindow* owner = owner_top ? WidgetTree::Get().TopLevelOf(owner_top) : nullptr;
  GtkWidget* dialog = gtk_message_dialog_new(owner, GTK_DIALOG_MODAL, TypeOfIcon(request.type), GTK_BUTTONS_NONE, "%s",
                                             Utf16ToUtf8(request.text).c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), Utf16ToUtf8(request.caption).c_str());
  for (int button : request.buttons) gtk_dialog_add_button(GTK_DIALOG(dialog), ButtonLabel(button), button);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), request.default_button);
  // Focus goes to the default button's widget, if it exists.
  if (GtkWidget* preferred = gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), request.default_button)) {
    gtk_widget_grab_focus(preferred);
  }
  box->close_answer = CloseAnswer(request.buttons);
  // The close button is offered only when closing has an answer.
  gtk_window_set_deletable(GTK_WINDOW(dialog), box->close_answer != 0);
  g_signal_connect(dialog, "response", G_CALLBACK(OnResponse), box);
  g_signal_connect(dialog, "delete-event", G_CALLBACK(OnDelete), box);
  // Registered before it is shown, so AnswerOpenBoxes can reach every box on the screen.
  OpenBoxes()[box] = dialog;
  gtk_widget_show_all(dialog);
  gtk_window_present(GTK_WINDOW(dialog));
}

}  // namespace

void AnswerOpenBoxes() {
  // Answers every open box with its default button; each Answer erases its entry, so the loop ends
  // once the map is empty.
  while (!OpenBoxes().empty()) {
    OpenBox* box = OpenBoxes().begin()->first;
    Answer(box, box->request.default_button);
  }
}

std::optional<int> GtkMessageBoxes::Show(const user::MessageBoxRequest& request) {
  // The windows behind the box show their state (the owner disabled) first.
  GtkWindowView::ShowCallingThread();
  auto* box = new OpenBox;
  box->request = request;
  std::future<int> answer = box->answer.get_future();
  // When the GTK thread won't run the task, the box never reaches OpenBoxes, and this caller is
  // its only owner.
  if (!RunOnGtkThread([box] { ShowBox(box); })) {
    // The view is ending: nobody sees a box any more.
    delete box;
    return std::nullopt;
  }
  // Blocks the calling thread until the box is answered on the GTK thread.
  return answer.get();
}

}  // namespace platform::gtk
