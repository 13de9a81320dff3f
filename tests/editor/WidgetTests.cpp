/*
 * Checks the editor's widgets without opening a window: each is painted into a cleared image,
 * sampled at chosen pixels, and compared on bounds and child order. Painting calls paint() alone,
 * so child components do not appear in the image. For RotaryKnob, painting is also a setup step,
 * since that is when the scope display is attached and the slider gets the name by which the
 * display finds it. Mouse tests therefore either paint the knob first or build the sibling
 * arrangement by hand, then send hand-made events to the display and read the slider's value.
 */
#include "PixelTestHelpers.h"
#include "editor/Container.h"
#include "editor/LookAndFeel.h"
#include "editor/RotaryKnob.h"
#include "editor/ToggleButton.h"
#include "editor/VerticalSlider.h"
#include "editor/WaveformDisplay.h"

#include <gtest/gtest.h>

namespace
{
// Expected for both the frame line and the title strip of a Container.
const juce::Colour frameGrey (0xff808080);

// The size is raised to at least 1 by 1 because a JUCE image cannot be empty. Pixels that paint()
// leaves alone keep alpha 0, which the clear checks rely on.
juce::Image paintInto (juce::Component& component)
{
    auto image = PixelTest::blankImage (juce::jmax (1, component.getWidth()), juce::jmax (1, component.getHeight()));
    juce::Graphics g (image);
    component.paint (g);
    return image;
}

// Looks at alpha alone, so black or faint ink counts as drawing too.
bool isBlank (const juce::Image& image)
{
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (! PixelTest::isClear (image.getPixelAt (x, y)))
                return false;
    return true;
}

// Alpha-weighted centre of the ink in one pixel column, or -1 when the column is empty.
float inkCentreInColumn (const juce::Image& image, int x)
{
    double weight = 0.0, sum = 0.0;
    for (int y = 0; y < image.getHeight(); ++y)
    {
        const auto alpha = (double) image.getPixelAt (x, y).getAlpha();
        weight += alpha;
        sum += alpha * (y + 0.5);
    }
    return weight > 0.0 ? (float) (sum / weight) : -1.0f;
}

// Positions are relative to the component, which is both the receiver and the originator. The last
// argument marks the event as a drag as soon as the position differs from the press.
juce::MouseEvent mouseEvent (juce::Component& component, juce::Point<float> position, juce::Point<float> downPosition,
                             juce::ModifierKeys modifiers)
{
    const auto now = juce::Time::getCurrentTime();
    return {juce::Desktop::getInstance().getMainMouseSource(),
            position,
            modifiers,
            juce::MouseInputSource::defaultPressure,
            juce::MouseInputSource::defaultOrientation,
            juce::MouseInputSource::defaultRotation,
            juce::MouseInputSource::defaultTiltX,
            juce::MouseInputSource::defaultTiltY,
            &component,
            &component,
            now,
            downPosition,
            now,
            1,
            position != downPosition};
}

// Presses at `from`, drags to `to` and releases, all sent to `component`.
void dragOver (juce::Component& component, juce::Point<float> from, juce::Point<float> to)
{
    // Each event carries the same press position, so a slider can measure the drag from where it
    // began. For a drag from y = 60 to y = 10 the events come at 60, 35, 10 and 10.
    const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);
    component.mouseDown (mouseEvent (component, from, from, left));
    component.mouseDrag (mouseEvent (component, (from + to) / 2.0f, from, left));
    component.mouseDrag (mouseEvent (component, to, from, left));
    component.mouseUp (mouseEvent (component, to, from, {}));
}
} // namespace

// The frame needs showFrame, and the strip needs both showFrame and a title, so the states are
// built up one at a time.
TEST (ContainerDrawing, FrameAndTitleStrip)
{
    Container box;
    EXPECT_EQ (box.getBounds(), juce::Rectangle<int> (0, 0, 0, 15));

    box.setBounds (0, 0, 100, 50);
    EXPECT_TRUE (isBlank (paintInto (box))) << "nothing without a frame";

    box.title = "ENV";
    EXPECT_TRUE (isBlank (paintInto (box))) << "a title alone is not drawn";

    box.showFrame = true;
    const auto framed = paintInto (box);
    // The edge pixels are grey while row 2 is already clear, so the top line is at most two pixels
    // thick. The strip starts at 50 - 15 = 35, which puts row 36 inside it and rows 30 and 33
    // above it.
    EXPECT_TRUE (PixelTest::isOpaque (framed.getPixelAt (50, 0), frameGrey));
    EXPECT_TRUE (PixelTest::isOpaque (framed.getPixelAt (0, 25), frameGrey));
    EXPECT_TRUE (PixelTest::isClear (framed.getPixelAt (50, 2)));
    EXPECT_TRUE (PixelTest::isClear (framed.getPixelAt (50, 30)));
    EXPECT_TRUE (PixelTest::isOpaque (framed.getPixelAt (20, 36), frameGrey)) << "strip starts at h - 15";
    EXPECT_TRUE (PixelTest::isClear (framed.getPixelAt (20, 33)));

    box.title.clear();
    const auto frameOnly = paintInto (box);
    EXPECT_TRUE (PixelTest::isOpaque (frameOnly.getPixelAt (50, 0), frameGrey));
    EXPECT_TRUE (PixelTest::isClear (frameOnly.getPixelAt (20, 40))) << "no strip without a title";

    box.title = "FILTER";
    // At height 10 the strip would start at -5 and end at 10, so it covers the whole box and row 5
    // is grey.
    box.setSize (100, 10);
    EXPECT_TRUE (PixelTest::isOpaque (paintInto (box).getPixelAt (20, 5), frameGrey)) << "strip above a low box";
}

// The picture covers x from 10 to 329 and y from 45 to 94 whatever its own size. The strip of this
// box starts at 100 - 15 = 85, so the samples at rows 90 and 94 show that the picture is painted
// last.
TEST (ContainerDrawing, PictureIsStretchedTo320By50OverTheFrame)
{
    Container box;
    box.setBounds (0, 0, 400, 100);
    box.showFrame = true;
    box.title = "GLIDE";

    juce::Image red (juce::Image::ARGB, 4, 4, true);
    // One solid colour keeps the samples independent of how the scaling blends neighbouring
    // pixels.
    red.clear (red.getBounds(), juce::Colours::red);
    box.image = red;
    box.imagePosition = {10, 45};

    const auto image = paintInto (box);
    EXPECT_TRUE (PixelTest::isOpaque (image.getPixelAt (11, 46), juce::Colours::red));
    EXPECT_TRUE (PixelTest::isOpaque (image.getPixelAt (328, 94), juce::Colours::red)) << "over the title strip";
    EXPECT_TRUE (PixelTest::isOpaque (image.getPixelAt (200, 90), juce::Colours::red)) << "over the title";
    EXPECT_TRUE (PixelTest::isClear (image.getPixelAt (331, 60)));
    EXPECT_TRUE (PixelTest::isClear (image.getPixelAt (8, 60)));
    EXPECT_TRUE (PixelTest::isClear (image.getPixelAt (100, 43)));
}

// The image is four times 320 by 50 in both directions, so stretching it to that size keeps its
// proportions.
TEST (ContainerDrawing, LogoIsTheEmbedded1280By200ImageAtTheLowerLeft)
{
    Container box;
    box.loadLogo();
    ASSERT_TRUE (box.image.isValid());
    EXPECT_EQ (box.image.getWidth(), 1280);
    EXPECT_EQ (box.image.getHeight(), 200);
    EXPECT_TRUE (box.image.hasAlphaChannel());
    EXPECT_EQ (box.imagePosition, juce::Point<int> (0, 555));
}

TEST (WaveformDisplayDrawing, TraceMapsClampedSamplesIntoTheInnerArea)
{
    WaveformDisplay display;
    EXPECT_EQ (display.getBounds(), juce::Rectangle<int> (0, 0, 100, 100));
    ASSERT_EQ (display.numSamples, 256);
    for (int i = 0; i < display.numSamples; ++i)
        ASSERT_EQ (display.samples[i], 0.0f);

    struct Case
    {
        float sample, expectedY;
    };

    for (const auto c : {Case{0.0f, 50.0f}, Case{1.0f, 24.0f}, Case{3.0f, 24.0f}, Case{-1.0f, 76.0f},
                         Case{-7.5f, 76.0f}, Case{0.5f, 37.0f}})
    {
        SCOPED_TRACE (c.sample);
        std::fill (display.samples.get(), display.samples.get() + display.numSamples, c.sample);
        const auto image = paintInto (display);

        // The 256 points start at x = 10 and advance by 80 / 256 = 0.3125, so the last is at about
        // 89.69. Column 89 therefore has ink and column 90 has none.
        for (const auto x : {10, 50, 89})
            EXPECT_NEAR (inkCentreInColumn (image, x), c.expectedY, 0.3f) << x;
        EXPECT_EQ (inkCentreInColumn (image, 9), -1.0f);
        EXPECT_EQ (inkCentreInColumn (image, 90), -1.0f) << "the last point is one step short of 90";

        // Half-transparent black: a 1.5 px line never reaches more than alpha 128.
        for (int y = 0; y < 100; ++y)
        {
            const auto pixel = image.getPixelAt (50, y);
            EXPECT_LE (pixel.getAlpha(), 128);
            if (pixel.getAlpha() > 0)
            {
                EXPECT_EQ (pixel.getRed() + pixel.getGreen() + pixel.getBlue(), 0);
            }
        }
    }
}

TEST (WaveformDisplayDrawing, FlatInnerAreasCollapseTheTrace)
{
    WaveformDisplay display;
    // A ramp over the full range is needed here: equal samples would give a flat line even if the
    // height did not collapse.
    for (int i = 0; i < display.numSamples; ++i)
        display.samples[i] = -1.0f + 2.0f * (float) i / (float) (display.numSamples - 1);

    // H = 0: every point at y = 24.
    display.setSize (100, 48);
    const auto low = paintInto (display);
    for (const auto x : {10, 50, 89})
        EXPECT_NEAR (inkCentreInColumn (low, x), 24.0f, 0.3f) << x;

    // W = 0: every point at x = 10, one vertical line from the lowest to the highest sample.
    display.setSize (20, 100);
    const auto narrow = paintInto (display);
    // A 1.5 px line centred on x = 10 straddles columns 9 and 10, so their alphas are added. Rows
    // 30 and 70 are near the ends of the span from 24 to 76.
    EXPECT_GT (narrow.getPixelAt (9, 30).getAlpha() + narrow.getPixelAt (10, 30).getAlpha(), 0);
    EXPECT_GT (narrow.getPixelAt (9, 70).getAlpha() + narrow.getPixelAt (10, 70).getAlpha(), 0);
    EXPECT_EQ (inkCentreInColumn (narrow, 12), -1.0f);
    EXPECT_EQ (inkCentreInColumn (narrow, 7), -1.0f);
}

// The name must match exactly, including case, and child order decides between equals.
// "Target:slider" matches nothing, so neither slider moves.
TEST (WaveformDisplayMouse, EventsReachOnlyTheFirstSiblingNamedTargetSlider)
{
    struct Case
    {
        const char* firstName;
        const char* secondName;
        double expectedFirst, expectedSecond;
    };

    // Dragging 50 px up over the display moves a rotary drag of 250 px per full range by 20 %.
    for (const auto c : {Case{"target:slider", "target:slider", 70.0, 50.0},
                         Case{"slider", "target:slider", 50.0, 70.0}, Case{"Target:slider", "", 50.0, 50.0}})
    {
        SCOPED_TRACE (juce::String (c.firstName) + " / " + c.secondName);
        juce::Component parent;
        juce::Slider first (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
        juce::Slider second (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
        WaveformDisplay display;

        parent.setBounds (0, 0, 200, 240);
        // The order of this loop is the sibling order the display searches, so `first` has to be
        // added before `second`.
        for (auto* slider : {&first, &second})
        {
            slider->setRange (0.0, 100.0);
            slider->setValue (50.0);
            slider->setBounds (0, 15, 200, 225);
            parent.addAndMakeVisible (*slider);
        }
        first.setName (c.firstName);
        second.setName (c.secondName);
        display.setTopLeftPosition (50, 61);
        parent.addAndMakeVisible (display);

        // The coordinates are the display's own, and y falls from 60 to 10, which is the upward
        // drag of 50 px.
        dragOver (display, {50.0f, 60.0f}, {50.0f, 10.0f});
        EXPECT_NEAR (first.getValue(), c.expectedFirst, 0.5);
        EXPECT_NEAR (second.getValue(), c.expectedSecond, 0.5);

        parent.removeAllChildren();
    }
}

TEST (WaveformDisplayMouse, WheelAndDoubleClickAreForwarded)
{
    RotaryKnob knob;
    knob.knobBounds = {0, 0, 200, 240};
    knob.setBounds (knob.knobBounds);
    knob.showScope = true;
    knob.slider.setRange (0.0, 100.0);
    knob.slider.setValue (50.0);
    knob.slider.setDoubleClickReturnValue (true, 10.0);
    // Without this paint the display has no parent and the slider no target name, so the events
    // below would find nothing to act on.
    paintInto (knob);

    juce::MouseWheelDetails wheel{};
    wheel.deltaY = 0.5f;
    knob.waveformDisplay.mouseWheelMove (mouseEvent (knob.waveformDisplay, {50, 50}, {50, 50}, {}), wheel);
    // Only the direction is checked, since the size of a wheel step is up to JUCE's slider.
    EXPECT_GT (knob.slider.getValue(), 50.0);

    // The return value 10 differs from both the start value and anything the upward wheel could
    // leave, so reaching it proves that the double click arrived.
    knob.waveformDisplay.mouseDoubleClick (mouseEvent (knob.waveformDisplay, {50, 50}, {50, 50}, {}));
    EXPECT_EQ (knob.slider.getValue(), 10.0);
}

// The caption takes the top 15 pixels and the slider the rest, so a height of 120 leaves it 105.
TEST (RotaryKnobLayout, CaptionBandSliderAndScopePlacement)
{
    RotaryKnob knob;
    EXPECT_EQ (knob.getBounds(), juce::Rectangle<int> (0, 0, 100, 120));
    EXPECT_EQ (knob.slider.getBounds(), juce::Rectangle<int> (0, 15, 100, 105));
    EXPECT_EQ (knob.slider.getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
    EXPECT_EQ (knob.slider.getTextBoxPosition(), juce::Slider::TextBoxBelow);
    EXPECT_EQ (knob.slider.getTextBoxWidth(), 100);
    EXPECT_EQ (knob.slider.getTextBoxHeight(), 20);
    EXPECT_FALSE (knob.slider.isTextBoxEditable());

    paintInto (knob);
    EXPECT_EQ (knob.getNumChildComponents(), 1) << "the display stays out without showScope";
    EXPECT_TRUE (knob.slider.getName().isEmpty());
    const auto rotary = knob.slider.getRotaryParameters();
    // JUCE measures these angles clockwise from 12 o'clock. The sweep runs from 225 degrees at the
    // lower left, over the top, to 495 degrees at the lower right, 270 degrees in all.
    EXPECT_FLOAT_EQ (rotary.startAngleRadians, 1.25f * juce::MathConstants<float>::pi);
    EXPECT_FLOAT_EQ (rotary.endAngleRadians, 2.75f * juce::MathConstants<float>::pi);
    EXPECT_TRUE (rotary.stopAtEnd);

    struct Case
    {
        int width, height;
        juce::Point<int> displayPosition;
    };

    knob.showScope = true;
    // The expected positions fit halving the size, rounding down, then subtracting 50 across and
    // 59 down. Size 201 by 241 gives 100 - 50 = 50 and 120 - 59 = 61, while 99 by 99 gives 49 - 50
    // = -1 and 49 - 59 = -10, so a small knob lets the display stick out.
    for (const auto c : {Case{200, 240, {50, 61}}, Case{201, 241, {50, 61}}, Case{99, 99, {-1, -10}}})
    {
        knob.setSize (c.width, c.height);
        EXPECT_EQ (knob.slider.getBounds(), juce::Rectangle<int> (0, 15, c.width, c.height - 15));
        // Painting repeatedly must not attach the display again, so the child count below has to
        // stay at 2.
        for (int i = 0; i < 3; ++i)
            paintInto (knob);

        EXPECT_EQ (knob.waveformDisplay.getBounds(),
                   juce::Rectangle<int> (c.displayPosition.x, c.displayPosition.y, 100, 100));
        ASSERT_EQ (knob.getNumChildComponents(), 2);
        EXPECT_EQ (knob.getChildComponent (0), &knob.slider);
        EXPECT_EQ (knob.getChildComponent (1), &knob.waveformDisplay);
        EXPECT_TRUE (knob.waveformDisplay.isAlwaysOnTop());
        EXPECT_TRUE (knob.waveformDisplay.isVisible());
        EXPECT_EQ (knob.slider.getName(), "target:slider");
    }
}

TEST (VerticalSliderLayout, CaptionBandFaderAndBackground)
{
    // Declared before the fader so that it outlives the component that refers to it.
    LookAndFeel lookAndFeel;
    VerticalSlider fader;
    EXPECT_EQ (fader.getBounds(), juce::Rectangle<int> (0, 0, 40, 300));
    EXPECT_EQ (fader.slider.getBounds(), juce::Rectangle<int> (0, 15, 40, 285));
    EXPECT_EQ (fader.slider.getSliderStyle(), juce::Slider::LinearVertical);
    EXPECT_EQ (fader.slider.getTextBoxWidth(), 30);
    EXPECT_FALSE (fader.slider.isTextBoxEditable());

    fader.setLookAndFeel (&lookAndFeel);
    // The slider is a child and is not painted here, so the pixel in the middle shows the fader's
    // own background.
    EXPECT_TRUE (PixelTest::isOpaque (paintInto (fader).getPixelAt (20, 150), juce::Colour (0xff1b4659)));
    fader.setLookAndFeel (nullptr);
}

// The button is centred across the default width, 15 + 10 + 15 = 40, and ends at the bottom, 25 +
// 10 = 35. It does not follow a resize: at 5 by 5 it lies wholly outside its parent.
TEST (ToggleButtonLayout, ButtonKeepsItsPlaceAtAnySize)
{
    ToggleButton toggle;
    EXPECT_EQ (toggle.getBounds(), juce::Rectangle<int> (0, 0, 40, 35));
    EXPECT_EQ (toggle.button.getBounds(), juce::Rectangle<int> (15, 25, 10, 10));

    for (const auto size : {juce::Point<int> (200, 100), juce::Point<int> (5, 5)})
    {
        toggle.setSize (size.x, size.y);
        EXPECT_EQ (toggle.button.getBounds(), juce::Rectangle<int> (15, 25, 10, 10));
    }
}
