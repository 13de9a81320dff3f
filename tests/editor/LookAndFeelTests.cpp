/*
 * Calls the drawing and font methods of three look-and-feel classes directly and samples the
 * pixels they leave on blank images, without opening the plug-in's editor. The dial tests go
 * through DialFixture, which passes the knob position as a proportion, and compare the result with
 * distances taken from RotaryDial's geometry. The remaining tests cover vertical sliders,
 * typefaces, and the preset list's combo box, tick and menus. Sample points lie a little inside or
 * outside an expected edge, so that antialiased edge pixels don't decide a result.
 */
#include "PixelTestHelpers.h"
#include "editor/JuceCompat.h"
#include "editor/LookAndFeel.h"
#include "editor/LookAndFeelDetent.h"
#include "editor/LookAndFeelPresetList.h"
#include "editor/RotaryDial.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

namespace
{
const juce::Colour outlineColour (0xff000000);
const juce::Colour fillColour (0xffec782f);
const juce::Colour thumbColour (0xfff2f7f8);

// JUCE measures these angles clockwise from the top. The sweep runs from 225 degrees, lower left,
// over the top to 495, which is lower right; half way is 2 pi, straight up. The quarter around the
// bottom stays open.
constexpr float startAngle = 1.25f * juce::MathConstants<float>::pi;
constexpr float endAngle = 2.75f * juce::MathConstants<float>::pi;
constexpr float pi = juce::MathConstants<float>::pi;

// A slider drawn by a given look-and-feel, detached again before the look-and-feel goes.
struct DialFixture
{
    explicit DialFixture (juce::LookAndFeel& lookAndFeel)
    {
        // The slider needs the look-and-feel as its own because colours are looked up through the
        // slider while drawing.
        slider.setLookAndFeel (&lookAndFeel);
        slider.setRange (0.0, 100.0);
    }

    // JUCE expects no component to use a look-and-feel that is being destroyed. Tests therefore
    // declare the look-and-feel before the fixture, so that this runs first.
    ~DialFixture() { slider.setLookAndFeel (nullptr); }

    juce::Image draw (juce::LookAndFeel& lookAndFeel, int width, int height, float proportion)
    {
        // The image's size depends on the width alone, not on the height under test. Drawings made
        // with different heights can thus be compared pixel by pixel.
        auto image = PixelTest::blankImage (width, width + 40);
        juce::Graphics g (image);
        // The proportion is passed in directly, so the slider's own value plays no part in where
        // the pointer stands.
        lookAndFeel.drawRotarySlider (g, 0, 0, width, height, proportion, startAngle, endAngle, slider);
        return image;
    }

    juce::Slider slider;
};

struct DialCase
{
    int width;
    float radius, centreX, centreY, discDiameter, pointerLength, pointerThickness;
};

// In both rows the radius is half the width less 16, centreY is half the width less 4, the pointer
// is 9 shorter than the radius, and its thickness is 3 % of the width. For 200: 84, 96, 75 and 6.
const DialCase dialCases[] = {
    {100, 34.0f, 50.0f, 46.0f, 36.0f, 25.0f, 3.0f},
    {200, 84.0f, 100.0f, 96.0f, 88.0f, 75.0f, 6.0f},
};
} // namespace

TEST (DialDrawing, GeometryOfArcsDiscAndPointerFollowsTheWidth)
{
    LookAndFeel lookAndFeel;
    DialFixture fixture (lookAndFeel);

    for (const auto& c : dialCases)
    {
        SCOPED_TRACE (c.width);
        // The numbers are checked first and the pixels after them, so a failure shows whether the
        // layout or the drawing is off.
        const auto dial = RotaryDial::layout (0, 0, c.width, 0.5f, startAngle, endAngle);
        EXPECT_FLOAT_EQ (dial.radius, c.radius);
        EXPECT_FLOAT_EQ (dial.centreX, c.centreX);
        EXPECT_FLOAT_EQ (dial.centreY, c.centreY);

        // Half way: the pointer stands straight up, the value arc covers the left half.
        const auto image = fixture.draw (lookAndFeel, c.width, c.width + 20, 0.5f);
        const auto at = [&] (float angle, float distance)
        { return PixelTest::pixelAtPolar (image, c.centreX, c.centreY, angle, distance); };

        // The middle of the arc's stroke lies 3 px inside the radius. For width 100 that is 31:
        // distances 32.5 and 29 must be covered, 35.5 and 26.5 must be clear.
        const auto arcRadius = c.radius - 3.0f;
        // 1.5 pi points left, where the value arc has already passed at half way; 0.5 pi points
        // right, where only the outline arc is left.
        EXPECT_TRUE (PixelTest::isOpaque (at (1.5f * pi, arcRadius), fillColour));
        EXPECT_TRUE (PixelTest::isOpaque (at (0.5f * pi, arcRadius), outlineColour));
        EXPECT_TRUE (PixelTest::isOpaque (at (0.5f * pi, arcRadius + 1.5f), outlineColour));
        EXPECT_TRUE (PixelTest::isOpaque (at (0.5f * pi, arcRadius - 2.0f), outlineColour));
        EXPECT_TRUE (PixelTest::isClear (at (0.5f * pi, c.radius + 1.5f)));
        EXPECT_TRUE (PixelTest::isClear (at (0.5f * pi, c.radius - 7.5f)));
        EXPECT_TRUE (PixelTest::isClear (at (pi, arcRadius))) << "the bottom of the dial is open";

        const auto discRadius = c.discDiameter / 2.0f;
        // Measured to the right, where the upright pointer can't cover the edge of the disc.
        EXPECT_TRUE (PixelTest::isOpaque (at (0.5f * pi, discRadius - 1.5f), thumbColour));
        EXPECT_TRUE (PixelTest::isClear (at (0.5f * pi, discRadius + 1.5f)));

        EXPECT_TRUE (PixelTest::isOpaque (at (0.0f, c.pointerLength - 1.5f), thumbColour));
        EXPECT_TRUE (PixelTest::isClear (at (0.0f, c.pointerLength + 2.0f)));

        // A row midway between the disc's edge and the pointer's tip, where only the pointer is
        // drawn. For width 100: 46 - (18 + 25) / 2 = 24.5, so row 24.
        const auto alongPointer = (int) (c.centreY - (discRadius + c.pointerLength) / 2.0f);
        const auto halfThickness = c.pointerThickness / 2.0f;
        // One pixel inside and one outside the pointer's right edge. For width 100 the half
        // thickness is 1.5, giving columns 50 and 52.
        EXPECT_TRUE (PixelTest::isOpaque (image.getPixelAt ((int) (c.centreX + halfThickness - 1.0f), alongPointer),
                                          thumbColour));
        EXPECT_TRUE (PixelTest::isClear (image.getPixelAt ((int) (c.centreX + halfThickness + 1.0f), alongPointer)));
    }
}

TEST (DialDrawing, HeightNeverChangesTheDrawing)
{
    LookAndFeel lookAndFeel;
    DialFixture fixture (lookAndFeel);

    const auto reference = fixture.draw (lookAndFeel, 100, 120, 0.3f);

    // The heights lie on both sides of the reference's 120, and 20 is far less than the dial
    // needs. Even then nothing may shrink, move or be clipped.
    for (const auto height : {20, 100, 400})
    {
        const auto image = fixture.draw (lookAndFeel, 100, height, 0.3f);
        // Counting the differences gives one message per height instead of one for each pixel.
        auto differing = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                differing += image.getPixelAt (x, y) != reference.getPixelAt (x, y) ? 1 : 0;
        EXPECT_EQ (differing, 0) << "height " << height;
    }
}

TEST (DialDrawing, NarrowDialsCollapseToZeroRadius)
{
    // Half the width less 16 would be -16, -8 and 0 here, so the radius must stop at zero instead
    // of going negative. The first width with something to draw is just above 32: 34 gives 1.
    for (const auto width : {0, 16, 32})
        EXPECT_EQ (RotaryDial::layout (0, 0, width, 0.0f, startAngle, endAngle).radius, 0.0f) << width;

    EXPECT_FLOAT_EQ (RotaryDial::layout (0, 0, 34, 0.0f, startAngle, endAngle).radius, 1.0f);
}

TEST (DialDrawing, DisabledSliderLosesOnlyTheValueArc)
{
    LookAndFeel lookAndFeel;
    DialFixture fixture (lookAndFeel);
    fixture.slider.setEnabled (false);

    const auto image = fixture.draw (lookAndFeel, 100, 120, 0.5f);
    // The point to the left at distance 31 has the fill colour when the slider is enabled, as the
    // geometry test shows. Outline colour here means that the value arc is gone while the disc and
    // the pointer stay.
    EXPECT_TRUE (PixelTest::isOpaque (PixelTest::pixelAtPolar (image, 50, 46, 1.5f * pi, 31), outlineColour));
    EXPECT_TRUE (PixelTest::isOpaque (PixelTest::pixelAtPolar (image, 50, 46, 0.5f * pi, 16), thumbColour));
    EXPECT_TRUE (PixelTest::isOpaque (PixelTest::pixelAtPolar (image, 50, 46, 0.0f, 23), thumbColour));
}

TEST (DialDrawing, SliderColourOverridesTheLookAndFeel)
{
    LookAndFeel lookAndFeel;
    DialFixture fixture (lookAndFeel);
    // A colour set on the component itself comes before that of its look-and-feel, but only if the
    // drawing code asks the slider for it.
    fixture.slider.setColour (juce::Slider::thumbColourId, juce::Colours::red);

    const auto image = fixture.draw (lookAndFeel, 100, 120, 0.5f);
    EXPECT_TRUE (PixelTest::isOpaque (PixelTest::pixelAtPolar (image, 50, 46, 0.5f * pi, 16), juce::Colours::red));
}

TEST (DialDrawing, DetentMarkerSitsOnThePointerAndOverhangsTheEnds)
{
    LookAndFeelDetent lookAndFeel;
    DialFixture fixture (lookAndFeel);
    // The middle of the arc for width 200: radius 84 less 3.
    const auto arcRadius = 81.0f;

    struct Case
    {
        float proportion, pointer;
    };

    // Both ends and the middle of the sweep. At the ends one side of the marker lies beyond the
    // arc, where it must still be drawn.
    for (const auto c : {Case{0.0f, startAngle}, Case{0.5f, 2.0f * pi}, Case{1.0f, endAngle}})
    {
        SCOPED_TRACE (c.proportion);
        const auto image = fixture.draw (lookAndFeel, 200, 240, c.proportion);
        const auto at = [&] (float angle) { return PixelTest::pixelAtPolar (image, 100, 96, angle, arcRadius); };

        // At radius 81, 0.04 rad is about 3 px to either side of the pointer and 0.15 rad about 12
        // px, so the marker is a short piece centred on the pointer.
        EXPECT_TRUE (PixelTest::isOpaque (at (c.pointer - 0.04f), fillColour));
        EXPECT_TRUE (PixelTest::isOpaque (at (c.pointer + 0.04f), fillColour));
        // Only the fill colour is ruled out, because beyond the ends of the arc these points are
        // clear while elsewhere they show the outline.
        EXPECT_FALSE (PixelTest::isOpaque (at (c.pointer - 0.15f), fillColour));
        EXPECT_FALSE (PixelTest::isOpaque (at (c.pointer + 0.15f), fillColour));
    }

    // The rest of the arc keeps the outline colour.
    const auto image = fixture.draw (lookAndFeel, 200, 240, 0.0f);
    EXPECT_TRUE (PixelTest::isOpaque (PixelTest::pixelAtPolar (image, 100, 96, 1.5f * pi, arcRadius), outlineColour));
    // The overhang is short: 0.15 rad before the start nothing is drawn any more.
    EXPECT_TRUE (PixelTest::isClear (PixelTest::pixelAtPolar (image, 100, 96, startAngle - 0.15f, arcRadius)));
}

TEST (LinearSliderDrawing, VerticalSliderAtMinimumAndMaximum)
{
    LookAndFeel lookAndFeel;
    juce::Slider slider (juce::Slider::LinearVertical, juce::Slider::NoTextBox);
    slider.setLookAndFeel (&lookAndFeel);

    // Read after the look-and-feel is set, so that these are the colours the drawing should use.
    // The track colour is the empty part and the background colour the value bar, as the checks
    // below show.
    const auto track = slider.findColour (juce::Slider::trackColourId);
    const auto background = slider.findColour (juce::Slider::backgroundColourId);

    const auto draw = [&] (float sliderPos)
    {
        // The image is 30 px taller than the 200 px area, which leaves room to see what hangs out
        // below it.
        auto image = PixelTest::blankImage (40, 230);
        juce::Graphics g (image);
        // The position is a y coordinate, so 200 at the bottom is the minimum and 0 at the top the
        // maximum.
        lookAndFeel.drawLinearSlider (g, 0, 0, 40, 200, sliderPos, 200.0f, 200.0f, juce::Slider::LinearVertical,
                                      slider);
        return image;
    };

    // Minimum: no value bar, the thumb block hangs in the 10 px below the area.
    const auto atMinimum = draw (200.0f);
    EXPECT_TRUE (PixelTest::isOpaque (atMinimum.getPixelAt (20, 100), track));
    EXPECT_TRUE (PixelTest::isOpaque (atMinimum.getPixelAt (20, 199), track));
    EXPECT_TRUE (PixelTest::isOpaque (atMinimum.getPixelAt (20, 206), thumbColour));
    EXPECT_TRUE (PixelTest::isClear (atMinimum.getPixelAt (20, 212)));
    // Columns 5 and 31 are clear while 20 is drawn: the track is a narrow strip in the middle of
    // the 40 px.
    EXPECT_TRUE (PixelTest::isClear (atMinimum.getPixelAt (5, 100)));
    EXPECT_TRUE (PixelTest::isClear (atMinimum.getPixelAt (31, 100)));

    // Maximum: the value bar covers the track and the block its top 10 px, crossed by the grip line.
    const auto atMaximum = draw (0.0f);
    EXPECT_TRUE (PixelTest::isOpaque (atMaximum.getPixelAt (20, 100), background));
    EXPECT_TRUE (PixelTest::isOpaque (atMaximum.getPixelAt (20, 199), background));
    EXPECT_TRUE (PixelTest::isOpaque (atMaximum.getPixelAt (20, 6), thumbColour));
    // This is the grip line, which has another colour than the block around it.
    EXPECT_FALSE (PixelTest::isOpaque (atMaximum.getPixelAt (20, 2), thumbColour));
    // The space below the area is empty again, as the block has moved up with the value.
    EXPECT_TRUE (PixelTest::isClear (atMaximum.getPixelAt (20, 205)));

    slider.setLookAndFeel (nullptr);
}

TEST (LinearSliderDrawing, OtherStylesAndNarrowAreasGetOnlyTheTrack)
{
    LookAndFeel lookAndFeel;
    juce::Slider slider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    slider.setLookAndFeel (&lookAndFeel);
    const auto track = slider.findColour (juce::Slider::trackColourId);

    auto image = PixelTest::blankImage (40, 230);
    {
        juce::Graphics g (image);
        // The style argument says vertical; the slider's own style wins.
        lookAndFeel.drawLinearSlider (g, 0, 0, 40, 200, 0.0f, 200.0f, 200.0f, juce::Slider::LinearVertical, slider);
    }
    // At position 0 a vertical slider would show its thumb block here, in the top 10 px. Plain
    // track colour means that neither the block nor the value bar was drawn.
    EXPECT_TRUE (PixelTest::isOpaque (image.getPixelAt (20, 5), track));
    EXPECT_TRUE (PixelTest::isOpaque (image.getPixelAt (20, 100), track));
    EXPECT_TRUE (PixelTest::isClear (image.getPixelAt (20, 205)));

    slider.setSliderStyle (juce::Slider::LinearVertical);
    // The style is vertical now, so the 20 px wide area is the only reason left for drawing less.
    // Across the row at half height nothing at all may appear, not even the track.
    auto narrow = PixelTest::blankImage (40, 230);
    {
        juce::Graphics g (narrow);
        lookAndFeel.drawLinearSlider (g, 0, 0, 20, 200, 0.0f, 200.0f, 200.0f, juce::Slider::LinearVertical, slider);
    }
    for (int x = 0; x < 40; ++x)
        EXPECT_TRUE (PixelTest::isClear (narrow.getPixelAt (x, 100))) << x;

    slider.setLookAndFeel (nullptr);
}

TEST (LookAndFeelFonts, RubikLightIsTheDefaultSansSerifTypeface)
{
    LookAndFeel lookAndFeel;
    // Asks the look-and-feel directly instead of installing it as JUCE's default, so no other test
    // is affected.
    const auto typeface = lookAndFeel.getTypefaceForFont (Compat::makeFont (Compat::FontOptions (15.0f)));
    ASSERT_NE (typeface, nullptr);
    EXPECT_TRUE (typeface->getName().contains ("Rubik")) << typeface->getName();

    // LookAndFeelDetent does not bring the typeface along.
    LookAndFeelDetent detent;
    EXPECT_FALSE (
        detent.getTypefaceForFont (Compat::makeFont (Compat::FontOptions (15.0f)))->getName().contains ("Rubik"));
}

TEST (PresetListLook, ComboBoxIsAFlatOliveBoxInDotoAtHeight35)
{
    LookAndFeelPresetList lookAndFeel;
    juce::ComboBox box;
    box.setSize (200, 20);

    // Pressing must not change the look. Columns 0 and 199 would show an outline and 185 an arrow,
    // as the button area starts at 170; all have to be the same flat colour.
    for (const auto pressed : {false, true})
    {
        auto image = PixelTest::blankImage (200, 20);
        {
            juce::Graphics g (image);
            lookAndFeel.drawComboBox (g, 200, 20, pressed, 170, 0, 30, 20, box);
        }
        for (const auto x : {0, 100, 185, 199})
            EXPECT_TRUE (PixelTest::isOpaque (image.getPixelAt (x, 10), juce::Colour (0xff918229))) << x;
    }

    const auto font = lookAndFeel.getComboBoxFont (box);
    // The box is only 20 px high here, so the height of 35 is fixed and not derived from the box.
    EXPECT_FLOAT_EQ (font.getHeight(), 35.0f);
    ASSERT_NE (font.getTypefacePtr(), nullptr);
    EXPECT_TRUE (font.getTypefacePtr()->getName().contains ("Doto")) << font.getTypefacePtr()->getName();

    EXPECT_FLOAT_EQ (lookAndFeel.getPopupMenuFont().getHeight(), 18.0f);
    // This is JUCE's placeholder name, not a real typeface. Which one the menu gets is decided by
    // the default look-and-feel at the time of drawing.
    EXPECT_EQ (lookAndFeel.getPopupMenuFont().getTypefaceName(), juce::Font::getDefaultSansSerifFontName());
    EXPECT_EQ (lookAndFeel.findColour (juce::ComboBox::textColourId), juce::Colour (0xff1a1602));
}

TEST (PresetListLook, TickIsTheSameThinRingForEveryHeight)
{
    LookAndFeelPresetList lookAndFeel;
    const auto tick = lookAndFeel.getTickShape (10.0f);

    // The ring is centred on (50, 50) with an outer radius of 53 / 2 = 26.5.
    const auto bounds = tick.getBounds();
    EXPECT_NEAR (bounds.getX(), 23.5f, 0.2f);
    EXPECT_NEAR (bounds.getY(), 23.5f, 0.2f);
    EXPECT_NEAR (bounds.getWidth(), 53.0f, 0.4f);
    EXPECT_NEAR (bounds.getHeight(), 53.0f, 0.4f);

    // This point and the next are 25 from the centre and belong to the ring; (50, 28) is only 22
    // away and already in the hole.
    EXPECT_TRUE (tick.contains (50.0f, 25.0f));
    EXPECT_TRUE (tick.contains (75.0f, 50.0f));
    EXPECT_FALSE (tick.contains (50.0f, 50.0f)) << "a ring, not a disc";
    EXPECT_FALSE (tick.contains (50.0f, 28.0f));

    // The height is ignored: whoever draws the tick scales the path to the space it has.
    for (const auto height : {1.0f, 35.0f, 500.0f})
        EXPECT_EQ (lookAndFeel.getTickShape (height), tick);
}

TEST (PresetListLook, MenusOpenInTheGivenParentElseInTheEditor)
{
    // The smallest processor that an editor can be built on.
    struct Processor : juce::AudioProcessor
    {
        const juce::String getName() const override { return "stub"; }
        void prepareToPlay (double, int) override {}
        void releaseResources() override {}
        void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
        using juce::AudioProcessor::processBlock;
        double getTailLengthSeconds() const override { return 0.0; }
        bool acceptsMidi() const override { return false; }
        bool producesMidi() const override { return false; }
        juce::AudioProcessorEditor* createEditor() override { return nullptr; }
        bool hasEditor() const override { return false; }
        int getNumPrograms() override { return 1; }
        int getCurrentProgram() override { return 0; }
        void setCurrentProgram (int) override {}
        const juce::String getProgramName (int) override { return {}; }
        void changeProgramName (int, const juce::String&) override {}
        void getStateInformation (juce::MemoryBlock&) override {}
        void setStateInformation (const void*, int) override {}
    };

    struct Editor : juce::AudioProcessorEditor
    {
        explicit Editor (juce::AudioProcessor& p)
            : juce::AudioProcessorEditor (p)
        {
        }
    };

    LookAndFeelPresetList lookAndFeel;
    juce::Component other, outside, holder;
    juce::ComboBox inEditor;
    // Declared before the editor so that it outlives it; the editor reports to its processor when
    // it is destroyed.
    Processor processor;
    Editor editor (processor);
    // The combo box sits two levels below the editor, so the search has to climb past the holder
    // to find it.
    editor.addChildComponent (holder);
    holder.addChildComponent (inEditor);

    using Options = juce::PopupMenu::Options;
    // A parent named in the options wins, even though the target component does lie inside an
    // editor.
    EXPECT_EQ (lookAndFeel.getParentComponentForMenuOptions (
                   Options().withTargetComponent (&inEditor).withParentComponent (&other)),
               &other);
    EXPECT_EQ (lookAndFeel.getParentComponentForMenuOptions (Options().withTargetComponent (&inEditor)), &editor);
    // Without an editor above the target, or without a target, the answer is null and no parent
    // component is imposed on the menu.
    EXPECT_EQ (lookAndFeel.getParentComponentForMenuOptions (Options().withTargetComponent (&outside)), nullptr);
    EXPECT_EQ (lookAndFeel.getParentComponentForMenuOptions (Options()), nullptr);

    // The editor was declared last and is destroyed first, so the tree is taken apart before that,
    // from the inside out.
    holder.removeChildComponent (&inEditor);
    editor.removeChildComponent (&holder);
}

TEST (PresetListLook, TickedMenuItemShowsAThinRing)
{
    LookAndFeelPresetList lookAndFeel;
    const auto text = juce::Colours::white;

    // JUCE fits the tick into a 17.4 x 38 area at the left of a 200 x 40 item: a ring of 17.4 px
    // about (20.5, 20), about one pixel thick.
    auto image = PixelTest::blankImage (200, 40);
    {
        juce::Graphics g (image);
        // Active and ticked, but not highlighted and with empty texts, so that the ring is the
        // only thing that leaves ink.
        lookAndFeel.drawPopupMenuItem (g, {0, 0, 200, 40}, false, true, false, true, false, {}, {}, nullptr, &text);
    }

    EXPECT_TRUE (PixelTest::isClear (image.getPixelAt (20, 20))) << "hollow centre";
    EXPECT_TRUE (PixelTest::isClear (image.getPixelAt (16, 20)));

    // Finds the strongest alpha within a few columns. A line one pixel thick may straddle two
    // columns and be weaker in each, so a single fixed pixel would be too strict.
    const auto inkAlong = [&] (int x0, int x1, int y)
    {
        auto ink = 0;
        for (int x = x0; x <= x1; ++x)
            ink = juce::jmax (ink, (int) image.getPixelAt (x, y).getAlpha());
        return ink;
    };
    // The ring's edges are expected at 20.5 - 8.7 = 11.8 and 20.5 + 8.7 = 29.2, about the middle
    // of the two ranges searched.
    EXPECT_GT (inkAlong (10, 14, 20), 100) << "left of the ring";
    EXPECT_GT (inkAlong (27, 31, 20), 100) << "right of the ring";
    EXPECT_EQ (inkAlong (0, 8, 20), 0);
}
