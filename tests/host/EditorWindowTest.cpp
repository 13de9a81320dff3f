#include "HostedPlugin.h"
#include "XWindowGrabber.h"

#include <gtest/gtest.h>

namespace
{
constexpr int designWidth = 1064;
constexpr int designHeight = 604;

bool haveDisplay()
{
    return juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty();
}

// The host's window around the plug-in's editor, shown on the desktop like a host's plug-in window.
class EditorWindow : public testing::Test
{
protected:
    void SetUp() override
    {
        if (! haveDisplay())
            GTEST_SKIP() << "needs an X server (CTest runs this under xvfb-run)";

        instance = HostedPlugin::create();
        ASSERT_NE (instance, nullptr);
        instance->prepareToPlay (HostedPlugin::sampleRate, HostedPlugin::blockSize);

        juce::MidiBuffer chord;

        for (const auto note : {60, 64, 67})
            chord.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);

        HostedPlugin::render (*instance, 8, chord);

        ASSERT_TRUE (instance->hasEditor());
        openEditor();
    }

    // Opens the host's window at the screen's top-left corner, as a host shows a plug-in window.
    void openEditor()
    {
        editor.reset (instance->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        showOnDesktop (*editor);
        keepPlaying (500);
    }

    static void showOnDesktop (juce::AudioProcessorEditor& window)
    {
        window.setTopLeftPosition (0, 0);
        window.addToDesktop (0);
        window.setVisible (true);
    }

    void TearDown() override
    {
        editor = nullptr;
        HostedPlugin::pumpMessages (100);
        instance = nullptr;
    }

    // Keeps audio flowing (for the oscilloscope) while the message loop runs the plug-in's drawing.
    void keepPlaying (int milliseconds)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;

        while (juce::Time::getMillisecondCounter() < end)
        {
            HostedPlugin::render (*instance, 1);
            HostedPlugin::pumpMessages (10);
        }
    }

    juce::Rectangle<int> resizeThroughHost (int width, int height)
    {
        editor->setSize (width, height);
        keepPlaying (300);
        return editor->getLocalBounds();
    }

    std::unique_ptr<juce::AudioPluginInstance> instance;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

void writeSnapshot (const juce::Image& image)
{
    const juce::File snapshot (PYXO_SNAPSHOT_FILE);
    snapshot.deleteFile();
    juce::FileOutputStream stream (snapshot);
    ASSERT_TRUE (stream.openedOk());
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, stream));
    std::cout << "editor snapshot: " << snapshot.getFullPathName() << std::endl;
}

// The oscilloscope inside the Drive knob draws its trace in half-transparent black over the knob's
// light disc, in an 80 x 52 area whose top-left corner lies at (746, 95) of the design. A held chord
// makes the trace cross many rows; silence would draw a flat line two or three rows thick across the
// middle. Only the middle 60 columns are looked at, where the disc lies under the whole height.
int rowsCrossedByTheScopeTrace (const juce::Image& designSizeImage)
{
    int rows = 0;

    for (int y = 95; y < 95 + 52; ++y)
    {
        for (int x = 756; x < 816; ++x)
        {
            if (designSizeImage.getPixelAt (x, y).getBrightness() < 0.8f)
            {
                ++rows;
                break;
            }
        }
    }

    return rows;
}

testing::AssertionResult colourNear (juce::Colour actual, juce::Colour expected)
{
    const auto close = [] (juce::uint8 a, juce::uint8 b) { return std::abs ((int) a - (int) b) <= 2; };

    if (close (actual.getRed(), expected.getRed()) && close (actual.getGreen(), expected.getGreen()) &&
        close (actual.getBlue(), expected.getBlue()))
        return testing::AssertionSuccess();

    return testing::AssertionFailure() << "colour " << actual.toDisplayString (false) << ", expected "
                                       << expected.toDisplayString (false);
}
} // namespace

TEST_F (EditorWindow, OpensAtTheDesignSizeAndResizesWithinItsLimitsAtAFixedAspectRatio)
{
    EXPECT_EQ (editor->getWidth(), designWidth);
    EXPECT_EQ (editor->getHeight(), designHeight);

    struct Case
    {
        int requestedWidth, requestedHeight, width, height;
    };

    const Case cases[] = {
        {300, 200, 532, 302},     // below the minimum
        {5000, 3000, 4256, 2416}, // above the maximum
        {1596, 906, 1596, 906},   // one and a half times the design
        {798, 453, 798, 453},     // three quarters
    };

    for (const auto& c : cases)
    {
        const auto bounds = resizeThroughHost (c.requestedWidth, c.requestedHeight);
        EXPECT_NEAR (bounds.getWidth(), c.width, 1) << c.requestedWidth << " x " << c.requestedHeight;
        EXPECT_NEAR (bounds.getHeight(), c.height, 1) << c.requestedWidth << " x " << c.requestedHeight;
    }

    // A request off the design's proportions keeps them.
    const auto squarish = resizeThroughHost (900, 900);
    EXPECT_GE (squarish.getWidth(), 532);
    EXPECT_LE (squarish.getWidth(), 4256);
    EXPECT_NEAR ((double) squarish.getWidth() / squarish.getHeight(), (double) designWidth / designHeight, 0.01);
}

TEST_F (EditorWindow, DrawsTheScaledDesignAndWritesASnapshot)
{
    const XWindowGrabber grabber;
    ASSERT_TRUE (grabber.isAvailable());

    struct Sample
    {
        juce::Point<int> designPoint;
        juce::Colour colour;
    };

    // Corners of the design where only the window background lies, and a point in the ENV box's
    // title strip away from its caption. The bottom-right one shows that the design fills the window.
    const Sample samples[] = {
        {{2, 2}, juce::Colour (0xff1b4659)},
        {{1061, 602}, juce::Colour (0xff1b4659)},
        {{345, 593}, juce::Colour (0xff808080)},
    };

    for (const auto width : {798, designWidth})
    {
        SCOPED_TRACE (testing::Message() << "window width " << width);
        resizeThroughHost (width, juce::roundToInt (width * (double) designHeight / designWidth));

        const auto scale = (float) editor->getWidth() / (float) designWidth;
        juce::Image image;

        const auto colourAt = [&] (const Sample& sample)
        {
            const auto p = (sample.designPoint.toFloat() * scale).toInt();
            return image.getPixelAt (p.x, p.y);
        };

        const auto allSamplesMatch = [&]
        {
            return std::all_of (std::begin (samples), std::end (samples),
                                [&] (const Sample& sample) { return colourNear (colourAt (sample), sample.colour); });
        };

        // The plug-in draws asynchronously: give it a few seconds at most.
        for (int attempt = 0; attempt < 30; ++attempt)
        {
            image = grabber.grab (editor->getWindowHandle());

            if (image.isValid() && allSamplesMatch())
                break;

            keepPlaying (100);
        }

        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), editor->getWidth());
        EXPECT_EQ (image.getHeight(), editor->getHeight());

        for (const auto& sample : samples)
            EXPECT_TRUE (colourNear (colourAt (sample), sample.colour))
                << "at design point " << sample.designPoint.toString();

        if (width == designWidth)
        {
            EXPECT_GE (rowsCrossedByTheScopeTrace (image), 10) << "the oscilloscope shows no waveform";
            writeSnapshot (image);
        }
    }
}

namespace
{
// The preset box: the panel sits at (5, 5) of the design, its box 20 pixels below the panel's top.
const juce::Rectangle<int> presetBoxArea (5, 25, 531, 56);

// The host's saved state with another preset name and modified flag, as a project would hold it.
// JUCE's host keeps the component's state in base64 inside its own XML; the component's state starts
// with the plug-in's chunk, which the wrapper may follow with data of its own.
juce::MemoryBlock stateNamed (juce::AudioPluginInstance& instance, const juce::String& name, bool modified)
{
    juce::MemoryBlock hostChunk;
    instance.getStateInformation (hostChunk);

    const auto host = juce::AudioProcessor::getXmlFromBinary (hostChunk.getData(), (int) hostChunk.getSize());
    auto* component = host != nullptr ? host->getChildByName ("IComponent") : nullptr;
    juce::MemoryBlock componentState;
    if (component == nullptr || ! componentState.fromBase64Encoding (component->getAllSubText()) ||
        componentState.getSize() < 8)
    {
        ADD_FAILURE() << "the host's state holds no component state";
        return hostChunk;
    }

    const auto pluginChunkSize = 8 + (size_t) juce::ByteOrder::littleEndianInt (componentState.begin() + 4) + 1;
    auto plugin = juce::AudioProcessor::getXmlFromBinary (componentState.getData(), (int) componentState.getSize());
    auto* parameters = plugin != nullptr ? plugin->getChildByName ("Parameters") : nullptr;
    if (parameters == nullptr || pluginChunkSize > componentState.getSize())
    {
        ADD_FAILURE() << "the plug-in's state holds no parameter tree";
        return hostChunk;
    }

    parameters->setAttribute ("presetName", name);
    parameters->setAttribute ("presetParamsDidChange", modified ? 1 : 0);

    juce::MemoryBlock newState;
    juce::AudioProcessor::copyXmlToBinary (*plugin, newState);
    newState.append (componentState.begin() + pluginChunkSize, componentState.getSize() - pluginChunkSize);

    component->deleteAllTextElements();
    component->addTextElement (newState.toBase64Encoding());

    juce::MemoryBlock result;
    juce::AudioProcessor::copyXmlToBinary (*host, result);
    return result;
}

bool samePixels (const juce::Image& a, const juce::Image& b)
{
    if (! a.isValid() || ! b.isValid() || a.getBounds() != b.getBounds())
        return false;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;

    return true;
}
} // namespace

TEST_F (EditorWindow, PresetBoxShowsEachRestoredStatesNameAndMarker)
{
    const XWindowGrabber grabber;
    ASSERT_TRUE (grabber.isAvailable());

    const auto boxOf = [&] (juce::AudioProcessorEditor& window)
    {
        const auto image = grabber.grab (window.getWindowHandle());
        return image.isValid() ? image.getClippedImage (presetBoxArea).createCopy() : juce::Image();
    };

    // What a newly opened editor shows for a state: the panel reads the name while it is built. A new
    // panel shows an unmarked name only when a menu item carries it, so the unmarked state here takes
    // a factory preset's name; the marked ones show any name.
    const auto boxOfAFreshEditor = [&] (const juce::MemoryBlock& chunk)
    {
        auto other = HostedPlugin::create();
        juce::Image box;

        if (other != nullptr)
        {
            other->setStateInformation (chunk.getData(), (int) chunk.getSize());
            std::unique_ptr<juce::AudioProcessorEditor> window (other->createEditorIfNeeded());
            if (window == nullptr)
                return box;

            showOnDesktop (*window);

            // Drawn once two grabs in a row agree.
            for (int attempt = 0; attempt < 30; ++attempt)
            {
                HostedPlugin::pumpMessages (100);
                auto next = boxOf (*window);
                if (samePixels (next, box))
                    break;
                box = next;
            }

            window = nullptr;
            HostedPlugin::pumpMessages (100);
        }

        return box;
    };

    struct Case
    {
        const char* name;
        bool modified;
    };

    const Case restores[] = {{"Song A", true}, {"Brassy", false}, {"Song B", true}};
    std::vector<juce::Image> expected;

    // The host's window is closed meanwhile, so that two windows never overlap; then it opens again.
    editor = nullptr;
    HostedPlugin::pumpMessages (100);

    for (const auto& c : restores)
        expected.push_back (boxOfAFreshEditor (stateNamed (*instance, c.name, c.modified)));

    openEditor();
    ASSERT_NE (editor, nullptr);

    const auto atInit = boxOf (*editor);
    ASSERT_TRUE (atInit.isValid());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        ASSERT_FALSE (samePixels (atInit, expected[i])) << restores[i].name << " looks like Init";
        ASSERT_FALSE (samePixels (expected[i], expected[(i + 1) % expected.size()])) << restores[i].name;
    }

    for (size_t i = 0; i < std::size (restores); ++i)
    {
        SCOPED_TRACE (testing::Message() << "restore " << i + 1 << ": " << restores[i].name
                                         << (restores[i].modified ? " (modified)" : ""));

        // The host restores the state on its message thread, with the editor open.
        const auto chunk = stateNamed (*instance, restores[i].name, restores[i].modified);
        instance->setStateInformation (chunk.getData(), (int) chunk.getSize());

        auto shown = boxOf (*editor);
        for (int attempt = 0; attempt < 30 && ! samePixels (shown, expected[i]); ++attempt)
        {
            keepPlaying (100);
            shown = boxOf (*editor);
        }

        EXPECT_TRUE (samePixels (shown, expected[i]));

        // It stays so once JUCE has copied the restored values into the plug-in's state on its timer.
        keepPlaying (500);
        EXPECT_TRUE (samePixels (boxOf (*editor), expected[i])) << "later";
    }
}
