/*
 * Prepares the tick path and the box font once in the constructor, so that the overrides JUCE
 * calls while drawing the box and its menu only hand them out.
 */
#include "editor/LookAndFeelPresetList.h"

#include "editor/EmbeddedFonts.h"

#include <BinaryData.h>
#include <juce_audio_processors/juce_audio_processors.h>

LookAndFeelPresetList::LookAndFeelPresetList()
{
    setColour (juce::ResizableWindow::backgroundColourId, juce::Colour (0xff1b4659));
    setColour (juce::ComboBox::textColourId, juce::Colour (0xff1a1602));

    // The circle has a visible stroke, so its outline is the stroke's: a thin ring.
    if (auto dot = juce::Drawable::createFromImageData (BinaryData::dot_svg, (size_t) BinaryData::dot_svgSize))
        tickShape = dot->getOutlineAsPath();

    // Without withHeight the font would keep the default height of its options.
    comboBoxFont = Compat::FontOptions (EmbeddedFonts::dotoSemiBold()).withHeight (35.0f);
}

LookAndFeelPresetList::~LookAndFeelPresetList() = default;

juce::Path LookAndFeelPresetList::getTickShape (float /*height*/)
{
    // The height can be ignored because LookAndFeel_V4 scales the path to fit when it draws a menu
    // item.
    return tickShape;
}

juce::Font LookAndFeelPresetList::getPopupMenuFont()
{
    // JUCE resolves this name through the default look-and-feel, so the menu follows the typeface
    // set there and not the box's font.
    return Compat::makeFont (Compat::FontOptions (juce::Font::getDefaultSansSerifFontName(), 18.0f, juce::Font::plain));
}

juce::Component* LookAndFeelPresetList::getParentComponentForMenuOptions (const juce::PopupMenu::Options& options)
{
    if (auto* parent = options.getParentComponent())
        return parent;

    // With no explicit parent, the editor around the target becomes the parent, which makes the
    // menu its child and not a separate desktop window.
    if (auto* target = options.getTargetComponent())
        if (auto* editor = target->findParentComponentOfClass<juce::AudioProcessorEditor>())
            return editor;

    return juce::LookAndFeel_V4::getParentComponentForMenuOptions (options);
}

void LookAndFeelPresetList::drawComboBox (juce::Graphics& g, int width, int height, bool /*isButtonDown*/,
                                          int /*buttonX*/, int /*buttonY*/, int /*buttonW*/, int /*buttonH*/,
                                          juce::ComboBox& /*box*/)
{
    // Paints neither arrow nor outline; the box's text is a separate label drawn on top.
    g.setColour (juce::Colour (0xff918229));
    g.fillRect (0, 0, width, height);
}

juce::Font LookAndFeelPresetList::getComboBoxFont (juce::ComboBox& /*box*/)
{
    return Compat::makeFont (comboBoxFont);
}
