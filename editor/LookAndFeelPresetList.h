#pragma once

#include "editor/JuceCompat.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The look of the preset box and its menu: a flat olive box with Doto SemiBold text, a ring as
// the tick of the selected item, and menus that open inside the plug-in window.
class LookAndFeelPresetList : public juce::LookAndFeel_V4
{
public:
    LookAndFeelPresetList();
    ~LookAndFeelPresetList() override;

    juce::Path getTickShape (float height) override;

    juce::Font getPopupMenuFont() override;
    juce::Component* getParentComponentForMenuOptions (const juce::PopupMenu::Options& options) override;

    void drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox& box) override;
    juce::Font getComboBoxFont (juce::ComboBox& box) override;

private:
    juce::Path tickShape;
    Compat::FontOptions comboBoxFont;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LookAndFeelPresetList)
};
