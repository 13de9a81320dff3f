/*
 * Draws a group box in layers: frame, title strip, then picture, so a valid picture covers
 * whatever lies beneath it. The frame and title depend on showFrame, while the picture needs only
 * a valid image.
 */
#include "editor/Container.h"

#include <BinaryData.h>

namespace
{
constexpr float stripHeight = 15.0f;
constexpr float pictureWidth = 320.0f;
constexpr float pictureHeight = 50.0f;
} // namespace

Container::Container()
{
    // A new component is 0 x 0, so this makes it 0 x 15 until its owner sets the real bounds.
    setBounds (0, 0, getWidth(), getHeight() + 15);
}

Container::~Container() = default;

void Container::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    if (showFrame)
    {
        // The line is centred on the edge: its outer half is clipped, a 1-px border remains.
        g.setColour (juce::Colour (0xff808080));
        g.drawRoundedRectangle (0.0f, 0.0f, w, h, 8.0f, 2.0f);

        if (title.isNotEmpty())
        {
            // Filled in the frame's grey, which is still the current colour. At a height of 145
            // the strip covers y = 130 to 145.
            const juce::Rectangle<float> strip (0.0f, h - stripHeight, w, stripHeight);
            g.fillRect (strip);
            g.setFont (15.0f);
            g.setColour (juce::Colour (0xff000000));
            g.drawText (title, strip, juce::Justification::centred, true);
        }
    }

    if (image.isValid())
        g.drawImage (
            image,
            juce::Rectangle<float> ((float) imagePosition.x, (float) imagePosition.y, pictureWidth, pictureHeight),
            juce::RectanglePlacement::stretchToFit, false);
}

void Container::resized() {}

void Container::loadLogo()
{
    // The cache shares one decoded image between calls for the same data.
    image = juce::ImageCache::getFromMemory (BinaryData::logo_png, BinaryData::logo_pngSize);
    imagePosition = {0, 555};
}
