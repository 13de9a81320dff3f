#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A group box: an optional rounded frame with a title strip along its bottom edge, and one
// picture drawn into a 320 x 50 area. Its children are placed by the editor.
class Container : public juce::Component
{
public:
    Container();
    ~Container() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // Decodes the embedded logo and puts it into the lower left corner of the 1064 x 604 design.
    void loadLogo();

    bool showFrame = false;
    juce::String title;
    juce::Image image;
    juce::Point<int> imagePosition;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Container)
};
