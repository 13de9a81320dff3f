#pragma once

#include <juce_graphics/juce_graphics.h>

// The one place where the editor bridges JUCE 7 and JUCE 8. JUCE 8 describes fonts with
// juce::FontOptions and deprecates the Font (float, ...) constructors; JUCE 7 has no
// FontOptions, so a small stand-in with the members the editor uses takes its place there.
namespace Compat
{
#if JUCE_MAJOR_VERSION >= 8

using FontOptions = juce::FontOptions;

inline juce::Font makeFont (const FontOptions& options)
{
    return juce::Font (options);
}

#else

class FontOptions
{
public:
    FontOptions() = default;

    explicit FontOptions (float fontHeight) noexcept
        : height (fontHeight)
    {
    }

    FontOptions (const juce::String& typefaceName, float fontHeight, int styleFlags)
        : name (typefaceName)
        , style (styleFlags)
        , height (fontHeight)
    {
    }

    explicit FontOptions (juce::Typeface::Ptr face) noexcept
        : typeface (std::move (face))
    {
    }

    [[nodiscard]] FontOptions withHeight (float newHeight) const
    {
        auto copy = *this;
        copy.height = newHeight;
        return copy;
    }

    [[nodiscard]] float getHeight() const noexcept { return height; }
    [[nodiscard]] juce::Typeface::Ptr getTypeface() const noexcept { return typeface; }

    [[nodiscard]] juce::Font toFont() const
    {
        if (typeface != nullptr)
            return juce::Font (typeface).withHeight (height);

        return {name, height, style};
    }

private:
    juce::String name{juce::Font::getDefaultSansSerifFontName()};
    int style = juce::Font::plain;
    float height = 15.0f;
    juce::Typeface::Ptr typeface;
};

inline juce::Font makeFont (const FontOptions& options)
{
    return options.toFont();
}

#endif
} // namespace Compat
