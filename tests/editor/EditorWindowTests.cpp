/*
 * Checks a complete editor against its design: where boxes and controls sit, which parameter each
 * control drives, how the window scales, and which look-and-feel is installed while editors are
 * open. Further tests follow audio from the processor's scope buffer into the display and a mouse
 * drag from the display into the drive parameter, and the last one samples pixels of the rendered
 * window. Most tests build the editor through the fixture's open(), and they find components by
 * index, so the tables here depend on the order in which each box adds its children.
 */
#include "EditorTestHelpers.h"
#include "PixelTestHelpers.h"

using namespace EditorTest;

namespace
{
struct EditorFixture : ::testing::Test
{
    // The editor works on the processor, so it has to go first. Declaring it after the processor
    // gives the same order; the reset makes it explicit.
    ~EditorFixture() override { editor.reset(); }

    PyxoAudioProcessorEditor& open()
    {
        // No editor exists until a test asks for one, so a test can look at the state before the
        // first opening. Calling this with an editor still open builds the new one before the old
        // one is destroyed.
        editor = std::make_unique<PyxoAudioProcessorEditor> (processor);
        return *editor;
    }

    PyxoAudioProcessor processor;
    std::unique_ptr<PyxoAudioProcessorEditor> editor;
};

bool usesDefaultLookAndFeel()
{
    // Looks at the type only: true for any instance of the project's LookAndFeel. Whether two
    // editors share one instance needs a pointer comparison.
    return dynamic_cast<LookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()) != nullptr;
}

enum class Kind
{
    knob,
    fader,
    toggle
};

struct ControlRow
{
    // The box and childIndex together locate the control, and bounds are relative to that box, not
    // to the window. A detent of true means the control must use LookAndFeelDetent; false means it
    // must not.
    Box box;
    int childIndex;
    Kind kind;
    const char* parameter;
    const char* caption;
    juce::Rectangle<int> bounds;
    bool detent;
};

// The control table, by box and by the order in which each box holds its controls.
const ControlRow controlRows[] = {
    {vibratoNoiseBox, 0, Kind::knob, "vibrato", "Vibrato", {50, 5, 100, 120}, false},
    {vibratoNoiseBox, 1, Kind::knob, "noise", "Noise", {152, 5, 100, 120}, false},
    {oscBox, 0, Kind::knob, "oscTune", "Tune", {5, 5, 100, 120}, false},
    {oscBox, 1, Kind::knob, "oscFine", "Fine", {107, 5, 100, 120}, false},
    {oscBox, 2, Kind::knob, "oscMix", "Osc Mix", {209, 5, 100, 120}, false},
    {glideBox, 0, Kind::knob, "glideMode", "Mode", {5, 5, 100, 120}, true},
    {glideBox, 1, Kind::knob, "glideRate", "Rate", {107, 5, 100, 120}, false},
    {glideBox, 2, Kind::knob, "glideBend", "Bend", {209, 5, 100, 120}, false},
    {lfoBox, 0, Kind::knob, "lfoRate", "LFO", {5, 5, 100, 120}, false},
    {lfoBox, 1, Kind::knob, "lfoWaveform", "Waveform", {107, 5, 100, 120}, true},
    {envBox, 0, Kind::fader, "envAttack", "A", {23, 5, 40, 300}, false},
    {envBox, 1, Kind::fader, "envDecay", "D", {65, 5, 40, 300}, false},
    {envBox, 2, Kind::fader, "envSustain", "S", {107, 5, 40, 300}, false},
    {envBox, 3, Kind::fader, "envRelease", "R", {149, 5, 40, 300}, false},
    {masterBox, 0, Kind::toggle, "polyMode", "Poly", {15, 120, 40, 35}, false},
    {masterBox, 1, Kind::knob, "octave", "Octave", {50, 140, 100, 120}, true},
    {masterBox, 2, Kind::knob, "tuning", "Tune", {340, 140, 100, 120}, false},
    {masterBox, 3, Kind::knob, "driveAmount", "Drive", {145, 5, 200, 240}, false},
    {masterBox, 4, Kind::knob, "outputLevel", "Volume", {416, 5, 100, 120}, false},
    {filterBox, 0, Kind::knob, "filterLFO", "LFO Amount", {5, 30, 100, 120}, false},
    {filterBox, 1, Kind::knob, "filterReso", "Resonance", {107, 30, 100, 120}, false},
    {filterBox, 2, Kind::knob, "filterVelocity", "Velocity", {209, 30, 100, 120}, false},
    {filterBox, 3, Kind::knob, "filterFreq", "Filter Amt", {5, 180, 100, 120}, false},
    {filterBox, 4, Kind::knob, "filterType", "Filter Type", {107, 180, 100, 120}, true},
    {filterBox, 5, Kind::knob, "filterEnv", "Env", {209, 180, 100, 120}, false},
    {filterBox, 6, Kind::fader, "filterAttack", "A", {334, 5, 40, 300}, false},
    {filterBox, 7, Kind::fader, "filterDecay", "D", {376, 5, 40, 300}, false},
    {filterBox, 8, Kind::fader, "filterSustain", "S", {418, 5, 40, 300}, false},
    {filterBox, 9, Kind::fader, "filterRelease", "R", {460, 5, 40, 300}, false},
};

juce::Component* controlAt (PyxoAudioProcessorEditor& editor, const ControlRow& row)
{
    // Returns the plain component, or null if the box has too few children, so the test can check
    // separately that the control exists and that it has the right kind.
    return box (editor, row.box).getChildComponent (row.childIndex);
}

juce::Slider* sliderOf (juce::Component* control)
{
    if (auto* knob = dynamic_cast<RotaryKnob*> (control))
        return &knob->slider;
    if (auto* fader = dynamic_cast<VerticalSlider*> (control))
        return &fader->slider;
    // Toggles have no slider. The null result is what sends them into the button branch of the
    // parameter test.
    return nullptr;
}

juce::String labelOf (juce::Component* control)
{
    if (auto* knob = dynamic_cast<RotaryKnob*> (control))
        return knob->label;
    if (auto* fader = dynamic_cast<VerticalSlider*> (control))
        return fader->label;
    if (auto* toggle = dynamic_cast<ToggleButton*> (control))
        return toggle->label;
    return {};
}
} // namespace

TEST_F (EditorFixture, BoxesSitInTheBackgroundBoxAtTheirDesignBounds)
{
    auto& e = open();
    // An assertion rather than an expectation, because background() dereferences child 0 without
    // checking it.
    ASSERT_EQ (e.getNumChildComponents(), 1) << "no corner resizer outside Logic and GarageBand";
    auto& back = background (e);
    EXPECT_EQ (back.getBounds(), juce::Rectangle<int> (0, 0, 1064, 604));
    EXPECT_TRUE (dynamic_cast<Container&> (back).image.isValid());
    // The image starts 555 px down, just below the GLIDE box, which ends at 405 + 145 = 550.
    EXPECT_EQ (dynamic_cast<Container&> (back).imagePosition, juce::Point<int> (0, 555));

    struct Row
    {
        Box box;
        juce::Rectangle<int> bounds;
        const char* title;
        int children;
    };

    // Bounds are in the background box's coordinates. The child counts add up to 30: the preset
    // panel plus the 29 rows of controlRows, so a control added to a box has to be entered in both
    // tables.
    const Row rows[] = {
        {presetBoxIndex, {5, 5, 533, 115}, "", 1}, {vibratoNoiseBox, {5, 125, 314, 130}, "", 2},
        {oscBox, {5, 255, 314, 145}, "OSC 2", 3},  {glideBox, {5, 405, 314, 145}, "GLIDE", 3},
        {lfoBox, {324, 125, 212, 145}, "LFO", 2},  {envBox, {324, 275, 212, 325}, "ENV", 4},
        {masterBox, {541, 5, 518, 265}, "", 5},    {filterBox, {541, 275, 518, 325}, "FILTER", 10},
    };

    // The count must hold before the loop, since box() dereferences the child it looks up.
    ASSERT_EQ (back.getNumChildComponents(), 8);
    for (const auto& row : rows)
    {
        SCOPED_TRACE ((int) row.box);
        auto* container = dynamic_cast<Container*> (&box (e, row.box));
        ASSERT_NE (container, nullptr);
        EXPECT_EQ (container->getBounds(), row.bounds);
        // The frame and the title go together: a box with an empty title must not draw a frame.
        EXPECT_EQ (container->showFrame, juce::String (row.title).isNotEmpty());
        EXPECT_EQ (container->title, row.title);
        EXPECT_EQ (container->getNumChildComponents(), row.children);
        EXPECT_TRUE (container->isVisible());
    }

    // The panel is 2 px smaller than its 533 x 115 box in both directions.
    EXPECT_EQ (panel (e).getBounds(), juce::Rectangle<int> (0, 0, 531, 113));
    EXPECT_NE (dynamic_cast<LookAndFeelPresetList*> (&presetBox (panel (e)).getLookAndFeel()), nullptr);
}

TEST_F (EditorFixture, EveryControlHasItsCaptionBoundsLookAndParameter)
{
    auto& e = open();

    // Resizing again and again lays nothing out anew.
    for (const auto width : {700, 2000, 1064, 1064})
        e.setSize (width, width * 604 / 1064);

    // A normalised value that differs from row to row: 0.1, 0.273, 0.446 and so on up to 0.965,
    // then 1.138 wraps to 0.138. A slider tied to a neighbouring parameter would thus hardly show
    // the expected value by chance.
    auto index = 0.1f;
    for (const auto& row : controlRows)
    {
        SCOPED_TRACE (row.parameter);
        auto* control = controlAt (e, row);
        ASSERT_NE (control, nullptr);
        EXPECT_EQ (dynamic_cast<RotaryKnob*> (control) != nullptr, row.kind == Kind::knob);
        EXPECT_EQ (dynamic_cast<VerticalSlider*> (control) != nullptr, row.kind == Kind::fader);
        EXPECT_EQ (dynamic_cast<ToggleButton*> (control) != nullptr, row.kind == Kind::toggle);
        EXPECT_EQ (labelOf (control), row.caption);
        EXPECT_EQ (control->getBounds(), row.bounds);
        EXPECT_TRUE (control->isVisible());
        EXPECT_EQ (dynamic_cast<LookAndFeelDetent*> (&control->getLookAndFeel()) != nullptr, row.detent);

        // The attachment ties the control to exactly this parameter, both ways.
        auto* parameter = processor.apvts.getParameter (row.parameter);
        ASSERT_NE (parameter, nullptr);
        const auto* value = processor.apvts.getRawParameterValue (row.parameter);

        if (auto* slider = sliderOf (control))
        {
            // The slider must work in the parameter's own units, while setValueNotifyingHost below
            // takes a value from 0 to 1.
            const auto range = processor.apvts.getParameterRange (row.parameter);
            EXPECT_DOUBLE_EQ (slider->getMinimum(), range.start);
            EXPECT_DOUBLE_EQ (slider->getMaximum(), range.end);

            parameter->setValueNotifyingHost (index);
            // No message loop runs between the two lines, so the slider has to follow within the
            // call itself.
            EXPECT_NEAR (slider->getValue(), value->load(), 1e-4);

            // The other direction: the slider is moved to the start of its range, and the
            // synchronous notification must have reached the parameter before the next line reads
            // it.
            slider->setValue (range.start, juce::sendNotificationSync);
            EXPECT_NEAR (value->load(), range.start, 1e-4);
        }
        else
        {
            auto& button = dynamic_cast<ToggleButton*> (control)->button;
            EXPECT_TRUE (button.getClickingTogglesState());
            // Switching the parameter off first makes the later switch to true a real change. JUCE
            // sends no notification when the toggle state stays the same.
            parameter->setValueNotifyingHost (0.0f);
            EXPECT_FALSE (button.getToggleState());
            button.setToggleState (true, juce::sendNotificationSync);
            EXPECT_EQ (value->load(), 1.0f);
        }
        index = std::fmod (index + 0.173f, 1.0f);
    }
}

TEST_F (EditorFixture, TheWholeDesignScalesWithTheWidthWithinLimits)
{
    auto& e = open();
    EXPECT_EQ (e.getWidth(), 1064);
    EXPECT_EQ (e.getHeight(), 604);
    EXPECT_TRUE (background (e).getTransform().isIdentity());
    EXPECT_TRUE (e.isResizable());

    auto* constrainer = e.getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    // The limits are half and four times the 1064 x 604 design, in both directions: 532 x 302 and
    // 4256 x 2416.
    EXPECT_EQ (constrainer->getMinimumWidth(), 532);
    EXPECT_EQ (constrainer->getMinimumHeight(), 302);
    EXPECT_EQ (constrainer->getMaximumWidth(), 4256);
    EXPECT_EQ (constrainer->getMaximumHeight(), 2416);
    EXPECT_DOUBLE_EQ (constrainer->getFixedAspectRatio(), 1064.0 / 604.0);

    struct Case
    {
        int width;
        float scale;
    };

    // Widths outside the limits come from hosts that ignore them.
    for (const auto c :
         {Case{532, 0.5f}, Case{1064, 1.0f}, Case{2128, 2.0f}, Case{4256, 4.0f}, Case{300, 0.5f}, Case{9000, 4.0f}})
    {
        // setSize() does not pass through the constrainer, so the editor must limit the scale
        // itself. A width of 300 would give 0.28 and must give 0.5; 9000 would give 8.46 and must
        // give 4.
        e.setSize (c.width, c.width * 604 / 1064);
        EXPECT_EQ (background (e).getTransform(), juce::AffineTransform::scale (c.scale)) << c.width;
        // Scaling lives in the transform alone. The background box and the controls in it keep
        // their design coordinates at every window size.
        EXPECT_EQ (background (e).getBounds(), juce::Rectangle<int> (0, 0, 1064, 604));
        EXPECT_EQ (child<RotaryKnob> (box (e, masterBox), 4)->getBounds(), juce::Rectangle<int> (416, 5, 100, 120));
    }
}

TEST_F (EditorFixture, SharedLookAndFeelIsJucesDefaultWhileAnyEditorIsOpen)
{
    // The fixture's processor already exists here, so this also shows that a processor without an
    // editor leaves JUCE's default alone.
    ASSERT_FALSE (usesDefaultLookAndFeel());
    // Builds a new font on every call, so that its typeface is looked up under the look-and-feel
    // that is the default at that moment.
    const auto sansName = [] { return Compat::makeFont (Compat::FontOptions (15.0f)).getTypefacePtr()->getName(); };
    const auto jucesOwnSans = sansName();

    open();
    ASSERT_TRUE (usesDefaultLookAndFeel());
    auto* shared = &juce::LookAndFeel::getDefaultLookAndFeel();
    EXPECT_TRUE (sansName().contains ("Rubik")) << sansName();

    // The second editor belongs to another processor, as with two plug-in instances in one host
    // process. The shared look-and-feel must span both and stay until the last editor closes,
    // whichever was opened first.
    PyxoAudioProcessor secondProcessor;
    auto second = std::make_unique<PyxoAudioProcessorEditor> (secondProcessor);
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), shared) << "one instance for all editors";

    editor.reset();
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), shared) << "kept while one editor is open";

    second.reset();
    EXPECT_FALSE (usesDefaultLookAndFeel());
    EXPECT_EQ (sansName(), jucesOwnSans) << "JUCE's own typeface returns too";

    open();
    EXPECT_TRUE (usesDefaultLookAndFeel()) << "a later editor installs it again";
}

TEST_F (EditorFixture, PaintFeedsTheScopeFromTheOutputChannelThatMatters)
{
    struct Case
    {
        juce::AudioChannelSet layout;
        float expected;
    };

    // Channel 0 is filled with 0.25 and channel 1 with 0.75 below, so the value that arrives tells
    // which channel was read: the second one in stereo, the only one in mono.
    for (const auto& c : {Case{juce::AudioChannelSet::stereo(), 0.75f}, Case{juce::AudioChannelSet::mono(), 0.25f}})
    {
        SCOPED_TRACE (c.layout.getDescription());
        // A processor of its own for each layout, because the bus layout is set before the editor
        // is built and before prepareToPlay().
        PyxoAudioProcessor p;
        ASSERT_TRUE (p.setChannelLayoutOfBus (false, 0, c.layout));
        PyxoAudioProcessorEditor e (p);
        auto& samples = driveKnob (e).waveformDisplay.samples;

        auto image = PixelTest::blankImage (10, 10);
        {
            juce::Graphics g (image);
            e.paint (g);
        }
        EXPECT_EQ (samples[0], 0.0f) << "an unprepared processor feeds nothing";

        p.prepareToPlay (44100.0, 512);
        juce::AudioBuffer<float> block (c.layout.size(), 512);
        block.clear();
        // Constant channels make the result independent of which samples of the block the display
        // picks.
        for (int ch = 0; ch < block.getNumChannels(); ++ch)
            juce::FloatVectorOperations::fill (block.getWritePointer (ch), ch == 0 ? 0.25f : 0.75f, 512);
        p.scopeBuffer.write (block);

        {
            juce::Graphics g (image);
            e.paint (g);
        }
        // The paint call pulls the samples across, so all of the display's samples must hold the
        // new value after a single paint.
        for (int i = 0; i < driveKnob (e).waveformDisplay.numSamples; ++i)
            ASSERT_EQ (samples[i], c.expected) << i;
    }
}

TEST_F (EditorFixture, DraggingOverTheScopeTurnsTheDriveKnob)
{
    auto& e = open();
    e.createComponentSnapshot (e.getLocalBounds());

    auto& knob = driveKnob (e);
    ASSERT_EQ (knob.waveformDisplay.getParentComponent(), &knob);
    EXPECT_EQ (knob.waveformDisplay.getBounds(), juce::Rectangle<int> (50, 61, 100, 100));

    const auto* drive = processor.apvts.getRawParameterValue ("driveAmount");
    ASSERT_EQ (drive->load(), 0.0f);

    auto& display = knob.waveformDisplay;
    const auto now = juce::Time::getCurrentTime();
    // Builds an event that claims to have started at (50, 60) on the display. Handing it to the
    // display directly needs no window on a screen, and the fixed start point makes drag distances
    // countable from there.
    const auto event = [&] (juce::Point<float> at, juce::ModifierKeys mods)
    {
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, mods, 1.0f, 0.0f, 0.0f, 0.0f,
                                 0.0f, &display, &display, now, {50.0f, 60.0f}, now, 1, true);
    };
    const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);
    // One gesture in four parts: press, drag up by 30 px, drag on to 50 px, then release with no
    // button held. Up means a smaller y and must raise the value.
    display.mouseDown (event ({50.0f, 60.0f}, left));
    display.mouseDrag (event ({50.0f, 30.0f}, left));
    display.mouseDrag (event ({50.0f, 10.0f}, left));
    display.mouseUp (event ({50.0f, 10.0f}, {}));

    // From y = 60 to y = 10 is 50 px, and 50 / 250 = 0.2 of the travel, which is 20 on a scale of
    // 100.
    EXPECT_NEAR (drive->load(), 20.0f, 0.2f) << "50 px of a 250 px full drag";

    // JUCE copies the new value into the state tree on its timer; the preset box then shows the marker.
    MessageLoop::runFor (300);
    EXPECT_EQ (presetBox (panel (e)).getText(), "Init*");
    EXPECT_EQ ((int) processor.apvts.state["presetParamsDidChange"], 1);
}

TEST_F (EditorFixture, RenderedWindowShowsTheDesign)
{
    auto& e = open();
    const auto snapshot = e.createComponentSnapshot (e.getLocalBounds());
    juce::PNGImageFormat png;
    // JUCE's output stream appends to an existing file, so a picture from an earlier run has to go
    // first. The file is for looking at; the checks below read the image in memory and run even if
    // it can't be written.
    juce::File (PYXO_EDITOR_SNAPSHOT_FILE).deleteFile();
    if (auto stream = juce::File (PYXO_EDITOR_SNAPSHOT_FILE).createOutputStream())
        png.writeImageToStream (snapshot, *stream);

    const juce::Colour background (0xff1b4659), grey (0xff808080), olive (0xff918229);
    // The preset box ends at x = 538 and the master box starts at 541, so 539 falls into the gap
    // between them.
    EXPECT_TRUE (PixelTest::isOpaque (snapshot.getPixelAt (539, 60), background)) << "between the boxes";
    EXPECT_TRUE (PixelTest::isOpaque (snapshot.getPixelAt (160, 255), grey)) << "top of the OSC 2 frame";
    EXPECT_TRUE (PixelTest::isOpaque (snapshot.getPixelAt (330, 593), grey)) << "ENV title strip";
    EXPECT_TRUE (PixelTest::isOpaque (snapshot.getPixelAt (520, 60), olive)) << "the preset box";
    // In the master box this is (459, 195): right of the Tune knob, which ends at 440, and below
    // the Volume knob, which ends at 125.
    EXPECT_TRUE (PixelTest::isOpaque (snapshot.getPixelAt (1000, 200), background)) << "master box, empty corner";

    // At half size the same points land at half the coordinates.
    e.setSize (532, 302);
    const auto half = e.createComponentSnapshot (e.getLocalBounds());
    // (520, 60) becomes (260, 30), and (330, 593) on the next line becomes (165, 296.5), rounded
    // down to 296.
    EXPECT_TRUE (PixelTest::isOpaque (half.getPixelAt (260, 30), olive));
    EXPECT_TRUE (PixelTest::isOpaque (half.getPixelAt (165, 296), grey));
}
