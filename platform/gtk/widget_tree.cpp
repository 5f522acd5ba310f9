// Showing snapshots of the model's windows as GTK widgets (widget_tree.h).
#include "widget_tree.h"

#include <set>
#include <string>

#include "control_drawing.h"
#include "input_messages.h"
#include "platform/user/control_messages.h"
#include "platform/user/control_styles.h"
#include "platform/user/window_styles.h"

namespace platform::gtk {
namespace {

// Win32 marks a mnemonic with '&' ("&&" is the character); GTK with '_'.
std::string MnemonicText(const std::string& text) {
  // For example, "Save && &Quit_now" becomes "Save & _Quit__now". A lone '&' at the very end also
  // becomes '_', and a literal underscore is doubled so that GTK does not take it as a mnemonic.
  std::string shown;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&' && i + 1 < text.size() && text[i + 1] == '&') {
      shown += '&';
      ++i;
    } else if (text[i] == '&') {
      shown += '_';
    } else if (text[i] == '_') {
      shown += "__";
    } else {
      shown += text[i];
    }
  }
  return shown;
}


// A group box's caption marks its access key as a label does (Win32 draws
// it underlined, never the '&').
void ShowGroupBoxText(GtkWidget* frame, const std::string& text) {
  // An empty caption removes the label widget, rather than leaving an empty label in the frame's
  // edge.
  if (text.empty()) {
    gtk_frame_set_label_widget(GTK_FRAME(frame), nullptr);
    return;
  }
  GtkWidget* label = gtk_frame_get_label_widget(GTK_FRAME(frame));
  // The frame's existing label is reused when it is a GtkLabel. A new one is shown here because
  // showing the frame later does not show its children.
  if (label == nullptr || !GTK_IS_LABEL(label)) {
    label = gtk_label_new(nullptr);
    gtk_frame_set_label_widget(GTK_FRAME(frame), label);
    gtk_widget_show(label);
  }
  gtk_label_set_text_with_mnemonic(GTK_LABEL(label), MnemonicText(text).c_str());
}

GtkWidget* MakeLabel(const WindowSnapshot& window) {
  GtkWidget* label = gtk_label_new(nullptr);
  // Only SS_CENTER and SS_RIGHT change the alignment; every other static type, SS_LEFT included,
  // aligns left and top.
  const DWORD align = window.style & SS_TYPEMASK;
  gtk_label_set_xalign(GTK_LABEL(label), align == SS_CENTER ? 0.5f : align == SS_RIGHT ? 1.0f : 0.0f);
  gtk_label_set_yalign(GTK_LABEL(label), 0.0f);
  // Text wraps at word boundaries, and inside a word only when the word alone is wider than the
  // line.
  gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
  gtk_label_set_line_wrap_mode(GTK_LABEL(label), PANGO_WRAP_WORD_CHAR);
  return label;
}

GtkWidget* MakeEdit(const WindowSnapshot& window) {
  // A multiline edit becomes a wrapping text view; any other edit becomes a single-line entry.
  if (window.style & ES_MULTILINE) {
    GtkWidget* text = gtk_text_view_new();
    gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(text), GTK_WRAP_WORD_CHAR);
    return text;
  }
  GtkWidget* entry = gtk_entry_new();
  // One character keeps the entry's natural width small, so the size request set in Place decides
  // how wide it is.
  gtk_entry_set_width_chars(GTK_ENTRY(entry), 1);
  // Any style other than exactly ES_CENTER or exactly ES_RIGHT aligns the text left.
  const DWORD align = window.style & (ES_CENTER | ES_RIGHT);
  gtk_entry_set_alignment(GTK_ENTRY(entry), align == ES_CENTER ? 0.5f : align == ES_RIGHT ? 1.0f : 0.0f);
  return entry;
}

void ShowEditText(GtkWidget* widget, const WindowSnapshot& window) {
  if (GTK_IS_TEXT_VIEW(widget)) {
    GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(widget));
    gtk_text_buffer_set_text(buffer, window.text.c_str(), -1);
    return;
  }
  GtkEntry* entry = GTK_ENTRY(widget);
  // A password character of zero shows the text as typed; any other value becomes the character
  // drawn in place of each typed one.
  gtk_entry_set_visibility(entry, window.password == 0);
  if (window.password) gtk_entry_set_invisible_char(entry, window.password);
  gtk_entry_set_text(entry, window.text.c_str());
  // The text is set before the selection, because replacing the text resets it. An empty selection
  // instead puts the caret at selection_end.
  gtk_editable_select_region(GTK_EDITABLE(entry), window.selection_start, window.selection_end);
  if (window.selection_start == window.selection_end) gtk_editable_set_position(GTK_EDITABLE(entry), window.selection_end);
}

// Children at their places, cut at the container's edge as Win32 clips a
// child window: a GtkLayout asks for its own size only, where a GtkFixed
// would grow to hold children that reach past it (and the window with it).
GtkWidget* NewContainer() { return gtk_layout_new(nullptr, nullptr); }

}  // namespace

WidgetTree& WidgetTree::Get() {
  // The tree is allocated once and never deleted, so no destructor runs during the process's exit.
  static WidgetTree* tree = new WidgetTree;  // lives as long as the GTK thread
  return *tree;
}

// The result points into the tree's own record and dangles once a later Show removes that window.
const WindowSnapshot* WidgetTree::Shown(HWND window) const {
  auto found = entries_.find(window);
  return found == entries_.end() ? nullptr : &found->second.shown;
}

GtkWindow* WidgetTree::TopLevelOf(HWND window) const {
  auto found = entries_.find(window);
  if (found == entries_.end() || found->second.kind != WidgetKind::kTopLevel) return nullptr;
  return GTK_WINDOW(found->second.widget);
}

// Focus is kept per thread, not per window: the answer is the focus last reported by the top
// level's thread, or null when the window or that thread is unknown.
HWND WidgetTree::FocusOf(HWND top_level) const {
  auto found = entries_.find(top_level);
  if (found == entries_.end()) return nullptr;
  auto focus = focus_.find(found->second.thread);
  return focus == focus_.end() ? nullptr : focus->second;
}

WidgetTree::Entry& WidgetTree::Make(const WindowSnapshot& window) {
  // The new record's shown snapshot has a null hwnd, which is how Update knows to apply every
  // field the first time.
  Entry& entry = entries_[window.hwnd];
  entry.kind = window.kind;
  GtkWidget* widget = nullptr;
  switch (window.kind) {
    case WidgetKind::kTopLevel: {
      widget = gtk_window_new(GTK_WINDOW_TOPLEVEL);
      // The window is not resizable; its size comes only from the snapshot, set on its layout in
      // Place.
      gtk_window_set_resizable(GTK_WINDOW(widget), FALSE);
      entry.container = NewContainer();
      gtk_container_add(GTK_CONTAINER(widget), entry.container);
      gtk_widget_show(entry.container);
      FeedKeysAndClose(widget, window.hwnd);
      break;
    }
    case WidgetKind::kPane:
      widget = entry.container = NewContainer();
      break;
    case WidgetKind::kPushButton:
      widget = gtk_button_new_with_mnemonic("");
      break;
    case WidgetKind::kCheckBox:
      widget = gtk_check_button_new_with_mnemonic("");
      break;
    case WidgetKind::kRadioButton:
      // GTK unchecks a radio button only by checking another of its group:
      // each has a partner that is never shown, checked when it is not.
      entry.partner = gtk_radio_button_new(nullptr);
      // The partner is never placed in a container, so the tree owns its reference; Remove drops
      // it.
      g_object_ref_sink(entry.partner);
      widget = gtk_radio_button_new_with_mnemonic_from_widget(GTK_RADIO_BUTTON(entry.partner), "");
      break;
    case WidgetKind::kGroupBox:
      widget = gtk_frame_new(nullptr);
      break;
    case WidgetKind::kLabel:
      widget = MakeLabel(window);
      break;
    case WidgetKind::kEdit:
      widget = MakeEdit(window);
      break;
    case WidgetKind::kComboBox:
      widget = gtk_combo_box_text_new();
      // The handler id is kept so that Update can block it while it refills the list.
      entry.change_handler = FeedComboChoice(widget, window.hwnd);
      break;
    case WidgetKind::kProgressBar:
      widget = gtk_progress_bar_new();
      break;
    case WidgetKind::kTabStrip:
      // A tab control holds its pages (and their lists) as child windows:
      // its drawing lies under them in a container of its own.
      widget = entry.container = NewContainer();
      // The drawing sits at 0,0 beneath the tab strip's child windows and is sized in Place to the
      // strip's whole place.
      entry.drawn = MakeDrawnControl(window.hwnd);
      gtk_layout_put(GTK_LAYOUT(entry.container), entry.drawn, 0, 0);
      gtk_widget_show(entry.drawn);
      break;
    case WidgetKind::kPicture:
    case WidgetKind::kListBox:
    case WidgetKind::kListView:
      widget = MakeDrawnControl(window.hwnd);
      break;
    case WidgetKind::kHidden:
      // A hidden window keeps a record with no widget, so Place and Update return at once for it.
      break;
  }
  entry.widget = widget;
  if (!widget) return entry;
  // The widget is named after the handle's numeric value in decimal, for example "hwnd-4660" for
  // handle 0x1234.
  gtk_widget_set_name(widget, ("hwnd-" + std::to_string(reinterpret_cast<std::uintptr_t>(window.hwnd))).c_str());
  switch (window.kind) {
    case WidgetKind::kPushButton:
    case WidgetKind::kCheckBox:
    case WidgetKind::kRadioButton:
    case WidgetKind::kEdit:
    case WidgetKind::kListBox:
    case WidgetKind::kListView:
      // A tab strip's clicks are fed through its drawing, because its layout also holds its pages.
      FeedMouse(widget, window.hwnd);
      break;
    case WidgetKind::kTabStrip:
      FeedMouse(entry.drawn, window.hwnd);
      break;
    default:
      break;
  }
  // A child is put into its parent only when the parent is already in the tree with a container.
  // Show makes windows in snapshot order, so a parent listed after its child leaves that child
  // unplaced.
  if (window.kind != WidgetKind::kTopLevel) {
    auto parent = entries_.find(window.parent);
    if (parent != entries_.end() && parent->second.container) {
      gtk_layout_put(GTK_LAYOUT(parent->second.container), widget, window.place.left, window.place.top);
    }
  }
  return entry;
}

void WidgetTree::Place(Entry& entry, const WindowSnapshot& window) {
  if (!entry.widget) return;
  if (window.kind == WidgetKind::kTopLevel) {
    // For a top level, the size goes on the inner layout, which the window then wraps, and the
    // move uses the place's left and top.
    gtk_widget_set_size_request(entry.container, window.place.width(), window.place.height());
    gtk_window_move(GTK_WINDOW(entry.widget), window.place.left, window.place.top);
    return;
  }
  GtkWidget* parent = gtk_widget_get_parent(entry.widget);
  // Only a widget already sitting in a GtkLayout is moved; an unplaced widget is only resized.
  if (parent && GTK_IS_LAYOUT(parent)) gtk_layout_move(GTK_LAYOUT(parent), entry.widget, window.place.left, window.place.top);
  // A drop-down combo box's place includes its list; closed, it is one line
  // high, as GTK draws it.
  const int height = window.kind == WidgetKind::kComboBox ? -1 : window.place.height();
  gtk_widget_set_size_request(entry.widget, window.place.width(), height);
  if (entry.drawn) gtk_widget_set_size_request(entry.drawn, window.place.width(), window.place.height());
}

void WidgetTree::Update(Entry& entry, const WindowSnapshot& window) {
  GtkWidget* widget = entry.widget;
  if (!widget) return;
  // After the first Update, each block below reruns only when the fields it reads have changed.
  const bool first = entry.shown.hwnd == nullptr;
  const WindowSnapshot& was = entry.shown;
  if (first || was.place != window.place) Place(entry, window);
  if (first || was.enabled != window.enabled) gtk_widget_set_sensitive(widget, window.enabled);
  // Any change among these fields reapplies the text of every kind, so an edit's caret and
  // selection follow the snapshot.
  if (first || was.text != window.text || was.password != window.password ||
      was.selection_start != window.selection_start || was.selection_end != window.selection_end) {
    switch (window.kind) {
      case WidgetKind::kTopLevel:
        gtk_window_set_title(GTK_WINDOW(widget), window.text.c_str());
        break;
      case WidgetKind::kPushButton:
      case WidgetKind::kCheckBox:
      case WidgetKind::kRadioButton:
        gtk_button_set_label(GTK_BUTTON(widget), MnemonicText(window.text).c_str());
        break;
      case WidgetKind::kGroupBox:
        ShowGroupBoxText(widget, window.text);
        break;
      case WidgetKind::kLabel:
        gtk_label_set_text_with_mnemonic(GTK_LABEL(widget), MnemonicText(window.text).c_str());
        break;
      case WidgetKind::kEdit:
        ShowEditText(widget, window);
        break;
      default:
        break;
    }
  }
  // These settings are applied on every Update, whether or not anything changed.
  switch (window.kind) {
    case WidgetKind::kTopLevel: {
      GtkWindow* owner = window.owner ? TopLevelOf(window.owner) : nullptr;
      gtk_window_set_transient_for(GTK_WINDOW(widget), owner);
      // A window with an owner is a dialog over it: the owner waits.
      gtk_window_set_modal(GTK_WINDOW(widget), owner != nullptr);
      break;
    }
    case WidgetKind::kPushButton: {
      GtkStyleContext* style = gtk_widget_get_style_context(widget);
      if (window.is_default) {
        gtk_style_context_add_class(style, "norvane-default");
      } else {
        gtk_style_context_remove_class(style, "norvane-default");
      }
      break;
    }
    case WidgetKind::kRadioButton:
      // Checked checks the widget itself; unchecked and indeterminate both check the hidden
      // partner, which unchecks the widget.
      gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(window.checked == BST_CHECKED ? widget : entry.partner), TRUE);
      break;
    case WidgetKind::kCheckBox:
      gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(widget), window.checked == BST_CHECKED);
      gtk_toggle_button_set_inconsistent(GTK_TOGGLE_BUTTON(widget), window.checked == BST_INDETERMINATE);
      break;
    case WidgetKind::kComboBox:
      // The handler is blocked so that the refill and set_active do not report a choice. A
      // selected value of -1 leaves no item active, as GTK reads it.
      if (first || was.lines != window.lines || was.selected != window.selected) {
        g_signal_handler_block(widget, entry.change_handler);
        gtk_combo_box_text_remove_all(GTK_COMBO_BOX_TEXT(widget));
        for (const std::string& line : window.lines) gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(widget), line.c_str());
        gtk_combo_box_set_active(GTK_COMBO_BOX(widget), window.selected);
        g_signal_handler_unblock(widget, entry.change_handler);
      }
      break;
    case WidgetKind::kProgressBar: {
      // For example, low 0, high 200 and position 50 give 50/200 = 0.25; a span of 0 or less shows
      // an empty bar.
      const int span = window.high - window.low;
      const double fraction = span > 0 ? static_cast<double>(window.position - window.low) / span : 0.0;
      gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(widget), fraction);
      break;
    }
    case WidgetKind::kTabStrip:
      gtk_widget_queue_draw(entry.drawn);
      break;
    case WidgetKind::kPicture:
    case WidgetKind::kListBox:
    case WidgetKind::kListView:
      gtk_widget_queue_draw(widget);
      break;
    default:
      break;
  }
  if (first || was.visible != window.visible) {
    // A top level that becomes visible is also presented, which raises it. Every other case,
    // including a first Update of a hidden window, goes through set_visible.
    if (window.kind == WidgetKind::kTopLevel && window.visible) {
      gtk_widget_show(widget);
      gtk_window_present(GTK_WINDOW(widget));
    } else {
      gtk_widget_set_visible(widget, window.visible);
    }
  }
}

void WidgetTree::Remove(HWND window) {
  auto found = entries_.find(window);
  if (found == entries_.end()) return;
  // Destroying a container also destroys the widgets inside it, which is why Show clears the
  // widgets of children whose parent is also gone.
  if (found->second.widget) gtk_widget_destroy(found->second.widget);
  if (found->second.partner) g_object_unref(found->second.partner);
  entries_.erase(found);
}

void WidgetTree::Show(const ThreadSnapshot& snapshot) {
  std::set<HWND> present;
  for (const WindowSnapshot& window : snapshot.windows) present.insert(window.hwnd);

  // Gone windows first; a widget inside a gone parent goes with the parent's,
  // so each widget is destroyed once.
  std::vector<HWND> gone;
  // Only records of the snapshot's own thread are compared; windows shown by other threads stay
  // untouched.
  for (const auto& [hwnd, entry] : entries_) {
    if (entry.thread == snapshot.thread && !present.count(hwnd)) gone.push_back(hwnd);
  }
  std::set<HWND> gone_set(gone.begin(), gone.end());
  for (HWND hwnd : gone) {
    const HWND parent = entries_[hwnd].shown.parent;
    // For example, when dialog D and its button B are both gone, B's widget is cleared, so
    // removing B only erases its record and D's destroy takes B's widget with it.
    if (parent && gone_set.count(parent)) entries_[hwnd].widget = nullptr;
  }
  for (HWND hwnd : gone) Remove(hwnd);

  for (const WindowSnapshot& window : snapshot.windows) {
    auto found = entries_.find(window.hwnd);
    // A window whose kind changed gets a new widget, because each kind is built from a different
    // GTK type.
    if (found != entries_.end() && found->second.kind != window.kind) {
      Remove(window.hwnd);
      found = entries_.end();
    }
    Entry& entry = found != entries_.end() ? found->second : Make(window);
    entry.thread = snapshot.thread;
    Update(entry, window);
    // The snapshot is stored after Update, so the next Update compares the new state against this
    // one.
    entry.shown = window;
  }

  // The focus is recorded even when it names no widget; GTK's focus moves only to a known widget
  // that can take it.
  focus_[snapshot.thread] = snapshot.focus;
  auto focus = entries_.find(snapshot.focus);
  if (focus != entries_.end() && focus->second.widget && gtk_widget_get_can_focus(focus->second.widget)) {
    gtk_widget_grab_focus(focus->second.widget);
  }
}

}  // namespace platform::gtk
