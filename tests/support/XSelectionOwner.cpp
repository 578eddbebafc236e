#include "support/XSelectionOwner.h"

// Xlib last: its macros (None, Bool, Status) would clash with names in other headers.
#include <X11/Xlib.h>

namespace vf::test
{
unsigned long xSelectionOwner(const char* selection)
{
    auto* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return 0;
    const auto owner = XGetSelectionOwner(display, XInternAtom(display, selection, False));
    XCloseDisplay(display);
    return (unsigned long) owner;
}
} // namespace vf::test
