#pragma once

#include <juce_graphics/juce_graphics.h>

// Reads what an X server shows in a window, through libX11 loaded at run time (no link dependency).
class XWindowGrabber
{
public:
    XWindowGrabber();
    ~XWindowGrabber();

    // Replaces Xlib's default error handler, which ends the process on the first error. A bare X
    // server without a window manager answers some of JUCE's requests with errors (BadAtom for
    // WM_STATE), so this must run before any window is created.
    static void installQuietErrorHandler();

    bool isAvailable() const noexcept { return display != nullptr; }

    // The window's pixels as an opaque ARGB image, or a null image when they cannot be read.
    juce::Image grab (void* nativeWindowHandle) const;

private:
    struct Symbols;

    std::unique_ptr<Symbols> symbols;
    void* display = nullptr;

    JUCE_DECLARE_NON_COPYABLE (XWindowGrabber)
};
