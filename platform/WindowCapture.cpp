/*
 * Copies a window's client area into an RGB image on Windows by drawing it through GDI into a
 * 32-bit top-down DIB section and converting each pixel; other platforms get a null image. Every
 * GDI object created here is released before returning, on the failure paths too.
 */
#include "platform/WindowCapture.h"

#include <cstdint>

#if defined(_WIN32)
#include <windows.h>
#endif

namespace vf::platform
{
juce::Image captureWindow(void* nativeHandle)
{
#if defined(_WIN32)
    const auto window = static_cast<HWND>(nativeHandle);
    RECT area{};
    if (window == nullptr || !::GetClientRect(window, &area))
        return {};
    const int width = area.right - area.left, height = area.bottom - area.top;
    if (width <= 0 || height <= 0)
        return {};

    // The window's own device context reads what the window and its children drew, wherever the
    // window is on the screen.
    const auto source = ::GetDC(window);
    if (source == nullptr)
        return {};
    BITMAPINFO format{};
    format.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    format.bmiHeader.biWidth = width;
    format.bmiHeader.biHeight = -height; // rows top to bottom
    format.bmiHeader.biPlanes = 1;
    // At 32 bits per pixel every row is exactly width * 4 bytes with no padding, which the loop's
    // row step relies on; each pixel is stored blue, green, red, unused, hence the reversed
    // indices below.
    format.bmiHeader.biBitCount = 32;
    format.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    const auto memory = ::CreateCompatibleDC(source);
    const auto bitmap = ::CreateDIBSection(source, &format, DIB_RGB_COLORS, &bits, nullptr, 0);

    juce::Image image;
    if (memory != nullptr && bitmap != nullptr && bits != nullptr)
    {
        const auto previous = ::SelectObject(memory, bitmap);
        // CAPTUREBLT also takes in windows layered over this one.
        if (::BitBlt(memory, 0, 0, width, height, source, 0, 0, SRCCOPY | CAPTUREBLT))
        {
            ::GdiFlush();
            image = juce::Image(juce::Image::RGB, width, height, false);
            const juce::Image::BitmapData pixels(image, juce::Image::BitmapData::writeOnly);
            const auto* row = static_cast<const std::uint8_t*>(bits);
            for (int y = 0; y < height; ++y, row += width * 4)
                for (int x = 0; x < width; ++x)
                    pixels.setPixelColour(x, y, juce::Colour(row[x * 4 + 2], row[x * 4 + 1], row[x * 4]));
        }
        ::SelectObject(memory, previous);
    }
    if (bitmap != nullptr)
        ::DeleteObject(bitmap);
    if (memory != nullptr)
        ::DeleteDC(memory);
    ::ReleaseDC(window, source);
    return image;
#else
    juce::ignoreUnused(nativeHandle);
    return {};
#endif
}
} // namespace vf::platform
