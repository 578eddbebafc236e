#pragma once

#include <juce_graphics/juce_graphics.h>

namespace vf::platform
{
/** The pixels of a shown top-level window's client area, the child windows inside it included
    (a hosted plug-in's view), from its native handle (a peer's getNativeHandle()). Windows only
    (also under Wine): a null image elsewhere or when the system gives no pixels. For tools; on
    Linux the window is read through the X server instead. */
juce::Image captureWindow(void* nativeHandle);
} // namespace vf::platform
