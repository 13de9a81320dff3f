/*
 * Drives a PresetPanel against a real processor and checks what its combo box and buttons show and
 * what they write to the state tree. The fixture owns the processor and at most one open panel;
 * tests act through the box, buttonClicked or the tree, then read back the text, the selected id
 * and the presetName property. User preset files are written before the panel opens and outlive
 * it, so they are removed separately. Work posted from another thread shows only after
 * MessageLoop::runFor has delivered it.
 */
#include "EditorTestHelpers.h"

#include <thread>

using namespace EditorTest;

namespace
{
// Both are properties of the state tree's root, whereas a parameter's value sits in a child tree
// found by its id.
const juce::Identifier presetName ("presetName");
const juce::Identifier presetParamsDidChange ("presetParamsDidChange");

// The order matters: the entry at index i has menu id i + 1, so "Brassy" at index 5 is item 6.
const char* const factoryNames[] = {"Init",   "Bright Lead", "Fun-key",       "Gentle Lead",    "Sounds Mono",
                                    "Brassy", "Growlly PWM", "Analog Baasss", "Fifth Pad-like", "Formant"};

struct PanelFixture : ::testing::Test
{
    ~PanelFixture() override
    {
        // Closes the panel first, so that none is open while the files go.
        panel.reset();
        removeUserPresets();
    }

    // The returned reference holds until the next open() or panel.reset(). If a panel is still
    // open, the new one is built before the assignment destroys the old one, so tests that need a
    // clean start reset it first. The layout test's coordinates depend on the size set here.
    PresetPanel& open()
    {
        panel = std::make_unique<PresetPanel> (*processor.presetManager, processor.apvts);
        panel->setBounds (0, 0, 531, 113);
        return *panel;
    }

    // Dereferences the panel, so open() must have run.
    juce::ComboBox& box() { return presetBox (*panel); }

    // A ValueTree is a handle to shared data: setting a property on the returned tree changes the
    // processor's state and calls its listeners. Fetch it again after replaceState, as an older
    // handle stays with the old tree.
    juce::ValueTree paramTree (const juce::String& id) { return processor.apvts.state.getChildWithProperty ("id", id); }

    // Declared before the panel, and so destroyed after it, because the panel is built from this
    // processor's preset manager and state.
    PyxoAudioProcessor processor;
    std::unique_ptr<PresetPanel> panel;
};

struct MenuItemView
{
    juce::String text;
    int id;
    bool isHeading, breaksAfter;
    // Not owned: points into the menu the item was read from, and is null for an item without a
    // submenu.
    juce::PopupMenu* subMenu;
};

// Lists one level only, since the iterator does not descend by default; a submenu is read by
// passing its own pointer back in.
std::vector<MenuItemView> itemsOf (juce::PopupMenu& menu)
{
    std::vector<MenuItemView> items;
    juce::PopupMenu::MenuItemIterator iterator (menu);
    while (iterator.next())
    {
        auto& item = iterator.getItem();
        items.push_back ({item.text, item.itemID, item.isSectionHeader, item.shouldBreakAfter, item.subMenu.get()});
    }
    return items;
}
} // namespace

TEST_F (PanelFixture, MenuHasHeadingTenFactoryItemsInOneColumnAndAnEmptyUserSubmenu)
{
    // The file exists before the panel is built, so the empty submenu below cannot be put down to
    // a file that came too late.
    writeUserPreset ("My Lead");
    open();

    const auto root = itemsOf (*box().getRootMenu());
    ASSERT_EQ (root.size(), 3u);
    EXPECT_TRUE (root[0].isHeading);
    EXPECT_EQ (root[0].text, "Presets");
    EXPECT_EQ (root[1].text, "Factory");
    EXPECT_EQ (root[2].text, "User");
    ASSERT_NE (root[1].subMenu, nullptr);
    ASSERT_NE (root[2].subMenu, nullptr);

    const auto factory = itemsOf (*root[1].subMenu);
    ASSERT_EQ (factory.size(), 10u);
    for (int i = 0; i < 10; ++i)
    {
        EXPECT_EQ (factory[(size_t) i].id, i + 1);
        EXPECT_EQ (factory[(size_t) i].text, factoryNames[i]);
        EXPECT_FALSE (factory[(size_t) i].breaksAfter);
    }

    EXPECT_TRUE (itemsOf (*root[2].subMenu).empty()) << "user files never appear in the menu";
    // Counts items with a non-zero id, submenus included, so the heading and the two submenu
    // entries add nothing to the ten.
    EXPECT_EQ (box().getNumItems(), 10);
}

TEST_F (PanelFixture, LongFactoryListsBreakIntoColumnsOf17)
{
    // 35 is 2 * 17 + 1: two full columns and a third with a single item, which gives breaks after
    // ids 17 and 34 and none after 35.
    std::vector<FactoryPreset> table;
    for (int i = 0; i < 35; ++i)
        table.emplace_back (("Preset " + juce::String (i)).toRawUTF8(), std::array<float, FactoryPreset::numValues>{},
                            true);

    Service::PresetManager manager (processor.apvts, table);
    {
        PresetPanel longPanel (manager, processor.apvts);
        // The list of views is a temporary, but the submenu belongs to the box's root menu, so the
        // reference stays good.
        auto& menu = *itemsOf (*presetBox (longPanel).getRootMenu())[1].subMenu;

        std::vector<int> breaksAfter;
        for (const auto& item : itemsOf (menu))
            if (item.breaksAfter)
                breaksAfter.push_back (item.id);

        EXPECT_EQ (breaksAfter, (std::vector<int>{17, 34}));
    }
}

TEST_F (PanelFixture, EmptyPresetListSelectsAndAppliesNothing)
{
    Service::PresetManager manager (processor.apvts, {});
    PresetPanel emptyPanel (manager, processor.apvts);
    auto& emptyBox = presetBox (emptyPanel);

    const auto root = itemsOf (*emptyBox.getRootMenu());
    ASSERT_EQ (root.size(), 3u);
    EXPECT_TRUE (root[0].isHeading);
    for (const auto index : {1, 2})
    {
        ASSERT_NE (root[(size_t) index].subMenu, nullptr);
        EXPECT_TRUE (itemsOf (*root[(size_t) index].subMenu).empty());
    }
    // Id 0 is how a ComboBox says that nothing is selected.
    EXPECT_EQ (emptyBox.getSelectedId(), 0);
    EXPECT_EQ (emptyBox.getText(), "");

    // Comparing the whole state as XML catches a change to any parameter or property, not just to
    // the preset name.
    const auto before = processor.apvts.copyState().toXmlString();
    emptyPanel.buttonClicked (&panelButton (emptyPanel, ">"));
    emptyPanel.buttonClicked (&panelButton (emptyPanel, "<"));
    emptyPanel.comboBoxChanged (&emptyBox);
    EXPECT_EQ (emptyBox.getSelectedId(), 0);
    EXPECT_EQ (processor.apvts.copyState().toXmlString(), before);
}

// A name that matches neither a file nor a factory preset falls back to "Init" in the box, while
// the state keeps the unknown name. A user file of that name leaves the box empty, even where a
// factory preset shares it, as with the second "Brassy".
TEST_F (PanelFixture, SelectsTheItemOfTheCurrentName)
{
    struct Case
    {
        const char* current;
        const char* userFile;
        int expectedId;
        const char* expectedText;
    };

    for (const auto c : {Case{"Init", nullptr, 1, "Init"}, Case{"Brassy", nullptr, 6, "Brassy"},
                         Case{"Nothing Like It", nullptr, 1, "Init"}, Case{"My Lead", "My Lead", 0, ""},
                         Case{"Brassy", "Brassy", 0, ""}})
    {
        SCOPED_TRACE (c.current);
        if (c.userFile != nullptr)
            writeUserPreset (c.userFile);

        // Set before open(), so the panel meets the name while it is being built.
        processor.apvts.state.setProperty (presetName, c.current, nullptr);
        open();
        EXPECT_EQ (box().getSelectedId(), c.expectedId);
        EXPECT_EQ (box().getText(), c.expectedText);
        EXPECT_EQ (processor.apvts.state[presetName].toString(), c.current) << "selecting loads nothing";

        panel.reset();
        removeUserPresets();
    }
}

TEST_F (PanelFixture, NewPanelShowsTheMarkerOnlyWhenTheStateReadsOne)
{
    struct Case
    {
        // A var, so that a case can hold a number or a string; a tree read back from XML holds its
        // properties as strings.
        juce::var flag;
        const char* expectedText;
    };

    // The flag has to read as exactly one: " 1" counts despite the space, while "2" is non-zero
    // and still shows no marker.
    for (const auto& c : {Case{1, "Init*"}, Case{"1", "Init*"}, Case{" 1", "Init*"}, Case{0, "Init"}, Case{"", "Init"},
                          Case{"2", "Init"}, Case{"one", "Init"}})
    {
        SCOPED_TRACE (c.flag.toString());
        processor.apvts.state.setProperty (presetParamsDidChange, c.flag, nullptr);
        open();
        EXPECT_EQ (box().getText(), c.expectedText);
        // Closed before the next flag is set, so that each case tests a new panel's first reading
        // and not its reaction to a change.
        panel.reset();
    }
}

TEST_F (PanelFixture, MarkerFollowsDepartureFromTheLoadedPresetAndALoadClearsIt)
{
    open();

    // Pick "Brassy" from the menu.
    box().setSelectedItemIndex (5, juce::sendNotificationSync);
    // The synchronous notification has run the box's listeners by now, so the load can be checked
    // without running the message loop.
    EXPECT_EQ (processor.apvts.state[presetName].toString(), "Brassy");
    EXPECT_EQ (box().getText(), "Brassy");
    EXPECT_EQ (box().getSelectedId(), 6);

    // JUCE copies the loaded values into the tree on its timer: that must not count as a change.
    MessageLoop::runFor (300);
    EXPECT_EQ (box().getText(), "Brassy");
    EXPECT_EQ ((int) processor.apvts.state[presetParamsDidChange], 0);

    auto oscMix = paramTree ("oscMix");
    // The loaded preset keeps its values as text. The steps below are measured from this 43.00:
    // 0.000005 away still counts as unchanged, 0.00002 away does not.
    ASSERT_EQ (processor.presetManager->loadedPresetState.getChildWithProperty ("id", "oscMix")["value"].toString(),
               "43.00");

    oscMix.setProperty ("value", 43.000005, nullptr);
    EXPECT_EQ (box().getText(), "Brassy") << "within the tolerance";

    oscMix.setProperty ("value", 43.00002, nullptr);
    EXPECT_EQ (box().getText(), "Brassy*");
    EXPECT_TRUE (processor.apvts.state[presetParamsDidChange].isInt());
    EXPECT_EQ ((int) processor.apvts.state[presetParamsDidChange], 1);

    // While the marker is on, changes do nothing.
    processor.apvts.state.setProperty (presetParamsDidChange, 0, nullptr);
    // The property was put back to 0 directly while the box still shows the marker. 80 is far from
    // 43, so a 0 that stays shows that a marked panel does not write the flag again.
    oscMix.setProperty ("value", 80.0, nullptr);
    EXPECT_EQ ((int) processor.apvts.state[presetParamsDidChange], 0);

    box().setSelectedItemIndex (2, juce::sendNotificationSync);
    EXPECT_EQ (box().getText(), "Fun-key");
    EXPECT_EQ (processor.apvts.state[presetParamsDidChange].toString(), "0");

    // A panel opened later picks the marker up from the state.
    paramTree ("noise").setProperty ("value", 55.0, nullptr);
    EXPECT_EQ (box().getText(), "Fun-key*");
    panel.reset();
    open();
    EXPECT_EQ (box().getText(), "Fun-key*");
}

TEST_F (PanelFixture, BeforeAnyPresetLoadTheFirstChangeSetsTheMarker)
{
    open();
    // Without a loaded preset there is no value to compare with, so any real change counts as a
    // departure.
    ASSERT_FALSE (processor.presetManager->loadedPresetState.isValid());

    paramTree ("driveAmount").setProperty ("value", 0.0, nullptr);
    EXPECT_EQ (box().getText(), "Init") << "an unchanged value notifies nobody";

    paramTree ("driveAmount").setProperty ("value", 12.5, nullptr);
    EXPECT_EQ (box().getText(), "Init*");
    EXPECT_EQ ((int) processor.apvts.state[presetParamsDidChange], 1);
}

// The steps go round eleven entries: the ten factory presets, then "Zed". Stepping back from the
// first therefore lands on "Zed", which has no menu item and so shows as id 0.
TEST_F (PanelFixture, StepButtonsWrapAroundAndReachUserFiles)
{
    writeUserPreset ("Zed");
    auto& p = open();
    auto& previous = panelButton (p, "<");
    auto& next = panelButton (p, ">");

    const auto step = [&] (juce::Button& button)
    {
        p.buttonClicked (&button);
        return processor.apvts.state[presetName].toString();
    };

    EXPECT_EQ (step (next), "Bright Lead");
    EXPECT_EQ (box().getSelectedId(), 2);
    EXPECT_EQ (step (previous), "Init");
    EXPECT_EQ (box().getSelectedId(), 1);

    // Back from the first entry: the user file that follows the factory presets.
    EXPECT_EQ (step (previous), "Zed");
    EXPECT_EQ (box().getSelectedId(), 0);
    EXPECT_EQ (step (previous), "Formant");
    EXPECT_EQ (box().getSelectedId(), 10);
    EXPECT_EQ (step (next), "Zed");
    EXPECT_EQ (step (next), "Init");
    EXPECT_EQ (box().getSelectedId(), 1);

    // "Save" and "Delete" do nothing.
    p.buttonClicked (&panelButton (p, "Save"));
    p.buttonClicked (&panelButton (p, "Delete"));
    EXPECT_EQ (processor.apvts.state[presetName].toString(), "Init");
}

TEST_F (PanelFixture, LayoutKeepsStepButtonsUsableAndSaveDeleteDisabled)
{
    auto& p = open();
    EXPECT_EQ (box().getBounds(), juce::Rectangle<int> (0, 20, 531, 56));

    const auto captionStrip = juce::Rectangle<int> (0, 0, 531, 20);
    for (const auto* text : {"<", ">"})
    {
        auto& button = panelButton (p, text);
        EXPECT_TRUE (button.isEnabled()) << text;
        EXPECT_TRUE (button.isVisible()) << text;
        EXPECT_FALSE (button.getBounds().isEmpty()) << text;
        EXPECT_TRUE (p.getLocalBounds().contains (button.getBounds())) << text;
        EXPECT_FALSE (button.getBounds().intersects (box().getBounds())) << text;
        EXPECT_FALSE (button.getBounds().intersects (captionStrip)) << text;
        EXPECT_FALSE (button.getBounds().intersects (panelButton (p, "Delete").getBounds())) << text;
    }

    // Save ends at the right edge, 481 + 50 = 531; Delete ends at 476, five pixels short of Save.
    EXPECT_EQ (panelButton (p, "Save").getBounds(), juce::Rectangle<int> (481, 83, 50, 20));
    EXPECT_EQ (panelButton (p, "Delete").getBounds(), juce::Rectangle<int> (426, 83, 50, 20));
    EXPECT_FALSE (panelButton (p, "Save").isEnabled());
    EXPECT_FALSE (panelButton (p, "Delete").isEnabled());
}

TEST_F (PanelFixture, StateReplacedOnAnotherThreadReachesTheBoxOnTheMessageThread)
{
    open();
    // A deep copy, so renaming it leaves the live state alone until replaceState.
    auto replacement = processor.apvts.copyState();
    replacement.setProperty (presetName, "From The Host", nullptr);

    std::thread hostThread ([&] { processor.apvts.replaceState (replacement); });
    // Once joined, the replacement is complete but no message has been delivered, which makes the
    // next check independent of timing.
    hostThread.join();
    EXPECT_EQ (box().getText(), "Init") << "not touched off the message thread";

    MessageLoop::runFor (50);
    EXPECT_EQ (box().getText(), "From The Host");

    // A panel that is gone by the time the work arrives is left alone.
    auto another = processor.apvts.copyState();
    another.setProperty (presetName, "Too Late", nullptr);
    std::thread lateThread ([&] { processor.apvts.replaceState (another); });
    lateThread.join();
    // The panel goes while the work from the second replacement may still be queued; the loop then
    // delivers it. There is no value left to compare, so the test passes by getting through this.
    panel.reset();
    MessageLoop::runFor (50);
    SUCCEED();
}

TEST_F (PanelFixture, StateRestoredOnTheMessageThreadShowsItsNameAndItsMarker)
{
    // The panel listens after the preset service, so JUCE 7 tells it of a new tree first.
    open();

    // Saves from a processor of its own, so that making the chunk does not disturb the one under
    // test.
    const auto chunkNamed = [this] (const char* name, int marked)
    {
        PyxoAudioProcessor source;
        source.apvts.state.setProperty (presetName, name, nullptr);
        source.apvts.state.setProperty (presetParamsDidChange, marked, nullptr);
        juce::MemoryBlock chunk;
        source.getStateInformation (chunk);
        return chunk;
    };

    struct Case
    {
        const char* name;
        int marked;
        const char* expectedText;
    };

    // "Song A" comes back after the marked "Song B" to show that a restore also takes the marker
    // away.
    for (const auto& c : {Case{"Song A", 0, "Song A"}, Case{"Song B", 1, "Song B*"}, Case{"Song A", 0, "Song A"}})
    {
        SCOPED_TRACE (c.expectedText);
        const auto chunk = chunkNamed (c.name, c.marked);
        processor.setStateInformation (chunk.getData(), (int) chunk.getSize());
        // No message loop is needed, as the restore ran on this thread. No preset has this name,
        // yet an open panel shows it instead of falling back to "Init" as a new one does.
        EXPECT_EQ (box().getText(), c.expectedText);
        EXPECT_EQ (processor.presetManager->currentPresetName(), c.name);
    }
}
