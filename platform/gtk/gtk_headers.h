// GTK's headers, after the platform's types: GLib defines TRUE and FALSE as
// macros only where they are not defined yet, and the platform's own TRUE
// and FALSE constants must be declared before them.
#pragma once

#include "platform/base/types.h"

#include <gtk/gtk.h>
