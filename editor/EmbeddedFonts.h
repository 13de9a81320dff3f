#pragma once

#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>

// The two typefaces built into the plug-in, made once and shared by every editor. JUCE 8 keeps the
// fonts of its recent text layouts alive, so typefaces made anew for each editor would pile up there.
// JUCE deletes this holder when it shuts down, before its own font machinery and leak checks go.
class EmbeddedFonts : private juce::DeletedAtShutdown
{
public:
    EmbeddedFonts();
    ~EmbeddedFonts() override;

    // Null when the embedded data fails to load: callers keep JUCE's default then.
    [[nodiscard]] static juce::Typeface::Ptr rubikLight();
    [[nodiscard]] static juce::Typeface::Ptr dotoSemiBold();

    JUCE_DECLARE_SINGLETON (EmbeddedFonts, false)

private:
    const juce::Typeface::Ptr rubik;
    const juce::Typeface::Ptr doto;

    JUCE_DECLARE_NON_COPYABLE (EmbeddedFonts)
};
