#include "editor/PresetPanel.h"

#include <cmath>
#include <cstdlib>

namespace
{
const juce::Identifier idProperty ("id");
const juce::Identifier valueProperty ("value");
const juce::Identifier presetParamsDidChangeProperty ("presetParamsDidChange");
const juce::Identifier presetNameProperty ("presetName");

constexpr int presetsPerMenuColumn = 17;
constexpr int captionHeight = 20;

bool isOnMessageThread()
{
    return juce::MessageManager::existsAndIsCurrentThread();
}
} // namespace

PresetPanel::PresetPanel (Service::PresetManager& manager, juce::AudioProcessorValueTreeState& state)
    : presetManager (manager)
    , apvts (state)
{
    setUpButton (saveButton, "Save");
    setUpButton (deleteButton, "Delete");
    setUpButton (previousButton, "<");
    setUpButton (nextButton, ">");

    // Stepping reaches the user's preset files; saving and deleting are not offered.
    previousButton.setEnabled (true);
    nextButton.setEnabled (true);

    presetList.setTextWhenNothingSelected ("-- No Preset Selected --");
    presetList.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    addAndMakeVisible (presetList);
    presetList.addListener (this);

    {
        // A host may be saving or loading state on its own thread; see Service::PresetManager::stateLock.
        const juce::ScopedLock lock (presetManager.stateLock);
        // Listening on apvts.state also reports changes in its child trees, where the parameters
        // live.
        apvts.state.addListener (this);
    }

    refreshPresetList();
}

PresetPanel::~PresetPanel()
{
    previousButton.removeListener (this);
    nextButton.removeListener (this);
    presetList.removeListener (this);

    const juce::ScopedLock lock (presetManager.stateLock);
    apvts.state.removeListener (this);
}

void PresetPanel::setComboLookAndFeel (juce::LookAndFeel* comboLookAndFeel)
{
    // getLookAndFeel also returns an inherited look, so one that already applies is not set again.
    // The box does not own the object.
    if (&presetList.getLookAndFeel() != comboLookAndFeel)
        presetList.setLookAndFeel (comboLookAndFeel);
}

void PresetPanel::setUpButton (juce::TextButton& button, const juce::String& text)
{
    button.setButtonText (text);
    button.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    addAndMakeVisible (button);
    button.addListener (this);
    button.setEnabled (false);
}

void PresetPanel::showPresetName (bool withMarker)
{
    // Read from the installed tree itself: when the tree has just been replaced, the preset service may
    // not have re-bound its name yet, as JUCE gives no order among the tree's listeners.
    auto text = apvts.state.getProperty (presetNameProperty).toString();

    if (withMarker)
        text << "*";

    presetList.setText (text, juce::dontSendNotification);
}

void PresetPanel::refreshPresetList()
{
    presetList.clear (juce::dontSendNotification);

    const auto entries = presetManager.listPresetEntries();
    const auto current = [this]
    {
        const juce::ScopedLock lock (presetManager.stateLock);
        return presetManager.currentPresetName();
    }();

    presetList.addSectionHeading ("Presets");

    juce::PopupMenu factoryMenu, userMenu;
    auto selected = 0;

    for (std::size_t n = 0; n < entries.size(); ++n)
    {
        const auto name = juce::String::fromUTF8 (entries[n].name);
        const auto id = (int) n + 1;

        if (entries[n].isFactory)
        {
            factoryMenu.addItem (id, name, true, false);

            if (id % presetsPerMenuColumn == 0)
                factoryMenu.addColumnBreak();
        }

        // The last match wins; user files are matched too, though they get no item.
        if (name == current)
            selected = (int) n;
    }

    presetList.getRootMenu()->addSubMenu ("Factory", factoryMenu, true);
    presetList.getRootMenu()->addSubMenu ("User", userMenu, true);

    presetList.setSelectedItemIndex (selected, juce::dontSendNotification);

    // The marker outlives the panel through the state. The lock also covers the preset name that the
    // marked text shows.
    const juce::ScopedLock lock (presetManager.stateLock);
    if (stateMarksModified())
    {
        modified = true;
        showPresetName (true);
    }
}

bool PresetPanel::stateMarksModified() const
{
    // atol reads "1", " 1" and "1x" as 1.
    return std::atol (apvts.state.getProperty (presetParamsDidChangeProperty).toString().toRawUTF8()) == 1;
}

juce::String PresetPanel::makeCaption()
{
    // Rebuilt on every paint and kept in the member that paint() draws.
    caption = juce::String (" v.") + JucePlugin_VersionString + " " + juce::String() + " " + getWrapperTypeName();
    return caption;
}

juce::String PresetPanel::getWrapperTypeName()
{
    // Formats without a name here give an empty string, so the caption then shows the version
    // alone.
    switch (juce::PluginHostType::getPluginLoadedAs())
    {
        case juce::AudioProcessor::wrapperType_VST3:
            return "VST3";
        case juce::AudioProcessor::wrapperType_AudioUnit:
            return "AU";
        case juce::AudioProcessor::wrapperType_AudioUnitv3:
            return "AUv3";
        case juce::AudioProcessor::wrapperType_Standalone:
            return "Standalone";
        case juce::AudioProcessor::wrapperType_Undefined:
        case juce::AudioProcessor::wrapperType_VST:
        case juce::AudioProcessor::wrapperType_AAX:
        case juce::AudioProcessor::wrapperType_Unity:
        case juce::AudioProcessor::wrapperType_LV2:
        default:
            return {};
    }
}

void PresetPanel::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
    g.setFont (17.0f);
    g.setColour (juce::Colour (0xfff5f5f5));
    makeCaption();
    g.drawText (caption, juce::Rectangle<float> (0.0f, 0.0f, (float) getWidth(), (float) captionHeight),
                juce::Justification::right, true);
}

void PresetPanel::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();

    // For a panel of 531 x 113 the box covers y = 20 to 76 and the buttons start at y = 83. Save
    // then sits at x = 481 and Delete at x = 426.
    presetList.setBounds (0, captionHeight, w, h / 2);
    saveButton.setBounds (w - 50, h - 30, 50, 20);
    deleteButton.setBounds (saveButton.getX() - 55, saveButton.getY(), 50, 20);

    // The steps sit at the left end of the button row, clear of the box and the caption.
    previousButton.setBounds (0, saveButton.getY(), 30, 20);
    nextButton.setBounds (previousButton.getRight() + 5, saveButton.getY(), 30, 20);
}

void PresetPanel::buttonClicked (juce::Button* button)
{
    // The manager makes the step and returns the index to show. Selecting it silently keeps
    // comboBoxChanged from applying a preset a second time.
    if (button == &previousButton)
        presetList.setSelectedItemIndex (presetManager.stepToPreviousPreset(), juce::dontSendNotification);
    else if (button == &nextButton)
        presetList.setSelectedItemIndex (presetManager.stepToNextPreset(), juce::dontSendNotification);
}

void PresetPanel::comboBoxChanged (juce::ComboBox* box)
{
    // Cleared before the preset is applied, so that handlePropertyChange compares again from here
    // on.
    modified = false;

    // Index, ID and name are read before applyPreset, because a state replaced during that call
    // leads to handleRedirect, which rewrites the box's text. The saved ID then restores the
    // selection.
    const auto index = presetList.getSelectedItemIndex();
    const auto id = presetList.getSelectedId();
    const auto name = presetList.getItemText (index);

    if (box == &presetList)
    {
        // -1 (nothing selected) becomes the largest position, which the service treats as a file.
        presetManager.applyPreset (name, static_cast<std::size_t> (index));
        presetList.setSelectedId (id, juce::dontSendNotification);
    }
}

void PresetPanel::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (isOnMessageThread())
    {
        handlePropertyChange (tree, property);
        return;
    }

    // A host may change the state on its own thread: the box is touched only on the message thread.
    juce::MessageManager::callAsync (
        [panel = messageThreadHandle, tree, property]() mutable
        {
            // The panel may be gone by the time the message runs; the safe pointer is null then.
            // The captured tree is a handle to shared data, so the value compared is the one
            // current at that moment.
            if (panel != nullptr)
            {
                const juce::ScopedLock lock (panel->presetManager.stateLock);
                panel->handlePropertyChange (tree, property);
            }
        });
}

void PresetPanel::valueTreeRedirected (juce::ValueTree&)
{
    if (isOnMessageThread())
    {
        handleRedirect();
        return;
    }

    // Queued in the same way as a property change, so both kinds of callback keep their order on
    // the message thread.
    juce::MessageManager::callAsync (
        [panel = messageThreadHandle]
        {
            if (panel != nullptr)
            {
                const juce::ScopedLock lock (panel->presetManager.stateLock);
                panel->handleRedirect();
            }
        });
}

void PresetPanel::handlePropertyChange (juce::ValueTree& tree, const juce::Identifier& property)
{
    // Once marked, further edits need no comparison until a preset is chosen or the state is
    // replaced.
    if (modified)
        return;

    const auto current = tree.getProperty (property).toString();
    const auto id = tree.getProperty (idProperty).toString();

    // Looks for the loaded parameter with the same ID. If none is found, the change counts as an
    // edit.
    for (const auto& child : presetManager.loadedPresetState)
    {
        if (child.getProperty (idProperty).toString() == id)
        {
            // Values are compared as text turned into numbers, which works whether the tree holds
            // a string or a number.
            const auto stored = (float) child.getProperty (valueProperty).toString().getDoubleValue();
            // Rounding does not count as an edit: 0.5 against 0.500001 returns here, while 0.5
            // against 0.51 goes on to set the marker.
            if (tolerance > std::abs (stored - (float) current.getDoubleValue()))
                return;

            break;
        }
    }

    modified = true;
    showPresetName (true);
    // Stored at the root so that it travels with the state and refreshPresetList can read it in a
    // new panel. This listener is left out to avoid a callback to itself, and the null undo
    // manager keeps the marker out of the undo history.
    tree.getRoot().setPropertyExcludingListener (this, presetParamsDidChangeProperty, 1, nullptr);
}

void PresetPanel::handleRedirect()
{
    // A restored state brings its own marker; a preset load installs a tree that reads 0.
    modified = stateMarksModified();
    showPresetName (modified);
}
