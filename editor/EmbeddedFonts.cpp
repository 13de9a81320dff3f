/*
 * The first getInstance() call builds both typefaces from embedded data, and the static getters
 * hand out shared pointers to them.
 */
#include "editor/EmbeddedFonts.h"

#include <BinaryData.h>

JUCE_IMPLEMENT_SINGLETON (EmbeddedFonts)

EmbeddedFonts::EmbeddedFonts()
    : rubik (
          juce::Typeface::createSystemTypefaceFor (BinaryData::RubikLight_ttf, (size_t) BinaryData::RubikLight_ttfSize))
    , doto (juce::Typeface::createSystemTypefaceFor (BinaryData::DotoSemiBold_ttf,
                                                     (size_t) BinaryData::DotoSemiBold_ttfSize))
{
}

EmbeddedFonts::~EmbeddedFonts()
{
    // Resets the singleton's pointer, which would otherwise dangle once JUCE deletes this object
    // at shutdown.
    clearSingletonInstance();
}

juce::Typeface::Ptr EmbeddedFonts::rubikLight()
{
    return getInstance()->rubik;
}

juce::Typeface::Ptr EmbeddedFonts::dotoSemiBold()
{
    return getInstance()->doto;
}
