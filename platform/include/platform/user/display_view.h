// Showing the windows on a display.
//
// A program that shows windows to a person calls UseDisplayWhenShown once, at
// its start. When the environment names an X display (DISPLAY), the first
// top-level window made visible, or the first top-level dialog made (whose
// dialog units are measured in the display's font), loads
// libplatform_gtk.so, the GTK 3 view,
// from this library's own folder, and puts it in force together with its
// message boxes (unless a message-box provider is in force already, as a
// test's script is). The view is loaded never to be unloaded: GTK keeps
// thread-local storage and threads of its own. Without a display, or when
// the view cannot start (no such library, a display that does not open), the
// run stays headless and a line on standard error says why. Without a
// display, a test can name a script that plays the person at the screen
// (NORVANE_USER_SCRIPT, user_script_parser.h). A module that
// never calls it (the rendering plug-in in the spooler's process) never maps
// a toolkit.
#pragma once

namespace platform::user {

// Asks for the display's view at the first visible window; answers whether a
// display is named (the view itself starts later, or not at all).
bool UseDisplayWhenShown();

// Whether the display's view is in force.
bool DisplayViewStarted();

// Starts the display's view now rather than at the first window, when a
// display is named: answers whether it is in force, so that a program can
// tell before it shows a window whether anybody will see it.
bool StartDisplayViewNow();

// Whether UseDisplayWhenShown found a display named: the windows will be
// shown to a person there (unless the view then cannot start).
bool DisplayViewWanted();

// Ends the display's view, at the program's end before main returns: what
// the windows last did is shown (a window destroyed leaves the display), the
// view's thread ends, and the run goes on headless. Nothing draws then while
// the process's exit handlers free what drawing uses (the libraries under
// GTK free their caches at exit). Answers whether a view was in force and
// ended; without one it does nothing.
bool EndDisplayView();

// The name of the entry libplatform_gtk.so exports: a function of type
// StartDisplayViewFunction that opens the display and answers its view and
// its message boxes, both living as long as the process, or false.
inline constexpr char kStartDisplayViewEntry[] = "NorvaneStartGtkView";

class WindowView;
class MessageBoxProvider;
using StartDisplayViewFunction = bool (*)(const char* display, WindowView** view, MessageBoxProvider** boxes);

// The entry that ends it (EndDisplayView): true once the view's thread has
// ended.
inline constexpr char kEndDisplayViewEntry[] = "NorvaneEndGtkView";
using EndDisplayViewFunction = bool (*)();

}  // namespace platform::user
