#include "XWindowGrabber.h"

// Where there is no X server to read windows from (Windows): nothing to install, nothing to read.
struct XWindowGrabber::Symbols
{
};

void XWindowGrabber::installQuietErrorHandler() {}

XWindowGrabber::XWindowGrabber() = default;

XWindowGrabber::~XWindowGrabber() = default;

juce::Image XWindowGrabber::grab (void*) const
{
    return {};
}
