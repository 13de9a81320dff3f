/*
 * Copies an X11 window's pixels into a JUCE image, calling Xlib through pointers looked up at run
 * time. The constructor opens a display connection only if each needed symbol was found, so a
 * non-null display also means that the symbols can be called. A grab checks the window, fetches
 * its image from the server and converts it pixel by pixel.
 */
#include "XWindowGrabber.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>

namespace
{
void* openX11() noexcept
{
    return dlopen ("libX11.so.6", RTLD_NOW | RTLD_GLOBAL);
}

template <typename Function>
Function findSymbol (void* library, const char* name) noexcept
{
    // On Linux dlsym takes a null handle as RTLD_DEFAULT and would search the whole process, so a
    // library that failed to load is caught first.
    return library != nullptr ? reinterpret_cast<Function> (dlsym (library, name)) : nullptr;
}

int ignoreXError (Display*, XErrorEvent*)
{
    // Xlib ignores this value. Because the handler returns, the failing call goes on to report the
    // error through its own result.
    return 0;
}
} // namespace

struct XWindowGrabber::Symbols
{
    // Must stay the first member: members are initialised in declaration order, and each lookup
    // below uses this handle.
    void* library = openX11();
    decltype (&XOpenDisplay) openDisplay = findSymbol<decltype (&XOpenDisplay)> (library, "XOpenDisplay");
    decltype (&XCloseDisplay) closeDisplay = findSymbol<decltype (&XCloseDisplay)> (library, "XCloseDisplay");
    decltype (&XGetImage) getImage = findSymbol<decltype (&XGetImage)> (library, "XGetImage");
    decltype (&XSync) sync = findSymbol<decltype (&XSync)> (library, "XSync");
    decltype (&XGetWindowAttributes) getWindowAttributes =
        findSymbol<decltype (&XGetWindowAttributes)> (library, "XGetWindowAttributes");

    bool isComplete() const noexcept
    {
        return openDisplay != nullptr && closeDisplay != nullptr && getImage != nullptr && sync != nullptr &&
               getWindowAttributes != nullptr;
    }
};

void XWindowGrabber::installQuietErrorHandler()
{
    // dlopen keeps the library loaded, so the handler stays installed for the whole process.
    if (auto setHandler = findSymbol<decltype (&XSetErrorHandler)> (openX11(), "XSetErrorHandler"))
        setHandler (ignoreXError);
}

XWindowGrabber::XWindowGrabber()
    : symbols (std::make_unique<Symbols>())
{
    // A null name makes Xlib use the DISPLAY environment variable; the result is null when no
    // server can be reached.
    if (symbols->isComplete())
        display = symbols->openDisplay (nullptr);
}

XWindowGrabber::~XWindowGrabber()
{
    if (display != nullptr)
        symbols->closeDisplay (static_cast<Display*> (display));
}

juce::Image XWindowGrabber::grab (void* nativeWindowHandle) const
{
    if (display == nullptr || nativeWindowHandle == nullptr)
        return {};

    auto* xDisplay = static_cast<Display*> (display);
    // The handle is a window ID carried in a pointer, not an address, so it is converted by way of
    // an integer.
    const auto window = static_cast<Window> (reinterpret_cast<juce::pointer_sized_uint> (nativeWindowHandle));

    symbols->sync (xDisplay, False);

    XWindowAttributes attributes{};

    // XGetImage raises an X error for a window that is not viewable, so such a window gives a null
    // image here.
    if (symbols->getWindowAttributes (xDisplay, window, &attributes) == 0 || attributes.map_state != IsViewable)
        return {};

    auto* xImage = symbols->getImage (xDisplay, window, 0, 0, (unsigned int) attributes.width,
                                      (unsigned int) attributes.height, AllPlanes, ZPixmap);

    if (xImage == nullptr)
        return {};

    const auto channel = [] (unsigned long pixel, unsigned long mask) -> juce::uint8
    {
        // Without a set bit the loop below would never find an end.
        if (mask == 0)
            return 0;

        int shift = 0;

        while (((mask >> shift) & 1) == 0)
            ++shift;

        // With mask 0xf800 the shift is 11 and the maximum 31, so a field value of 16 becomes 16 *
        // 255 / 31 = 131.
        const auto maximum = mask >> shift;
        return (juce::uint8) (((pixel & mask) >> shift) * 255 / maximum);
    };

    // The image is left uncleared because the loops below write each pixel.
    juce::Image image (juce::Image::ARGB, attributes.width, attributes.height, false);

    {
        juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);

        for (int y = 0; y < attributes.height; ++y)
        {
            for (int x = 0; x < attributes.width; ++x)
            {
                // XGetPixel and XDestroyImage are macros that call through the image's own
                // function pointers, so neither needs an entry in Symbols.
                const auto pixel = XGetPixel (xImage, x, y);
                pixels.setPixelColour (x, y,
                                       juce::Colour (channel (pixel, xImage->red_mask),
                                                     channel (pixel, xImage->green_mask),
                                                     channel (pixel, xImage->blue_mask)));
            }
        }
    }

    XDestroyImage (xImage);
    return image;
}
