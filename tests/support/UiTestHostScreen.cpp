// UiTestHost::screenImage: the window's pixels as the X server holds them, read over a connection
// of its own (JUCE 7.0.5's createSnapshotOfNativeWindow leaves a flag of the image it returns
// unset, and its destructor then detaches a shared-memory segment that was never attached).

#include "support/UiTestHost.h"

#include <gtest/gtest.h>

// Xlib last: its macros (None, Bool, Status) would clash with the names above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace vf::test
{
namespace
{
int lowestBit(unsigned long mask)
{
    int shift = 0;
    while (mask != 0 && (mask & 1) == 0)
    {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

juce::uint8 channel(unsigned long pixel, unsigned long mask)
{
    return (juce::uint8) ((pixel & mask) >> lowestBit(mask));
}
} // namespace

juce::Image UiTestHost::screenImage()
{
    // A repaint waits while the window's last one is still on its way to the server: a short pump
    // lets that land, then the pending ones are drawn and sent, and land in turn.
    pump(5);
    peer().performAnyPendingRepaintsNow();
    pump(20);

    auto* display = XOpenDisplay(nullptr);
    if (display == nullptr)
    {
        ADD_FAILURE() << "no X display";
        return {};
    }
    const auto window = (::Window) (juce::pointer_sized_uint) peer().getNativeHandle();
    XWindowAttributes attributes{};
    XImage* pixels = nullptr;
    if (XGetWindowAttributes(display, window, &attributes) != 0)
        pixels = XGetImage(display, window, 0, 0, (unsigned) attributes.width, (unsigned) attributes.height, AllPlanes, ZPixmap);
    juce::Image image;
    if (pixels == nullptr)
        ADD_FAILURE() << "cannot read the window from the X server";
    else
    {
        image = juce::Image(juce::Image::RGB, attributes.width, attributes.height, false);
        juce::Image::BitmapData data(image, juce::Image::BitmapData::writeOnly);
        // 32-bit pixels, least significant byte first, are read straight; others through Xlib.
        const bool direct = pixels->bits_per_pixel == 32 && pixels->byte_order == LSBFirst;
        for (int y = 0; y < attributes.height; ++y)
            for (int x = 0; x < attributes.width; ++x)
            {
                const auto* row = pixels->data + (size_t) y * (size_t) pixels->bytes_per_line;
                const unsigned long p = direct ? juce::ByteOrder::littleEndianInt(row + 4 * x) : XGetPixel(pixels, x, y);
                data.getPixelPointer(x, y)[juce::PixelRGB::indexR] = channel(p, pixels->red_mask);
                data.getPixelPointer(x, y)[juce::PixelRGB::indexG] = channel(p, pixels->green_mask);
                data.getPixelPointer(x, y)[juce::PixelRGB::indexB] = channel(p, pixels->blue_mask);
            }
        XDestroyImage(pixels);
    }
    XCloseDisplay(display);
    return image;
}
} // namespace vf::test
