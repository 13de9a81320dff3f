/*
 * Tests the preset lists, which join ten factory presets with the .preset files in the user's
 * folder. The tests write files through the fixture, then read listPresetNames() and
 * listPresetEntries(), whose indices must agree. Factory presets take indices 0 to 9, and the
 * user's files follow in the order of the folder listing. Both lists are read from the folder at
 * the time of the call.
 */
#include "PresetFixture.h"

#include <cstring>

namespace
{
// In list order and compared character by character, so odd spellings have to stay as they are.
const char* const factoryNames[] = {"Init",   "Bright Lead", "Fun-key",       "Gentle Lead",    "Sounds Mono",
                                    "Brassy", "Growlly PWM", "Analog Baasss", "Fifth Pad-like", "Formant"};

juce::StringArray userPart (const juce::StringArray& names)
{
    // Works on a copy, so the caller's list keeps its indices. The first ten names are the factory
    // presets.
    juce::StringArray user (names);
    user.removeRange (0, 10);
    return user;
}
} // namespace

TEST_F (PresetFolderTest, ConstructionCreatesTheFolderAndLeavesAnExistingOneAlone)
{
    // SetUp() deleted the folder, so its presence shows that the constructor made it.
    EXPECT_TRUE (folder.isDirectory());
    EXPECT_EQ (folder.getFileName(), "Pyxo");
    EXPECT_EQ (folder.getParentDirectory().getFileName(), "Presets");
    EXPECT_EQ (folder.getParentDirectory().getParentDirectory().getFileName(), "Amber Kiosk");
    EXPECT_EQ (folder.getParentDirectory().getParentDirectory().getParentDirectory(), TestPlatform::documentsFolder());

    const auto file = writeFile ("Keep.preset", "<Parameters/>");
    PyxoAudioProcessor another;
    EXPECT_TRUE (file.existsAsFile());
    EXPECT_EQ (file.loadFileAsString(), "<Parameters/>");
    // One child in total: the second construction neither removed the file nor put anything beside
    // it.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
}

TEST_F (PresetFolderTest, EmptyOrMissingFolderListsTheFactoryPresets)
{
    for (const auto missing : {false, true})
    {
        // The folder vanishes while the processor lives, so listing has to cope with that and not
        // rely on the constructor having made it.
        if (missing)
            folder.deleteRecursively();

        const auto entries = presets().listPresetEntries();
        const auto names = presets().listPresetNames();
        ASSERT_EQ (entries.size(), 10u);
        ASSERT_EQ (names.size(), 10);
        for (size_t i = 0; i < 10; ++i)
        {
            EXPECT_STREQ (entries[i].name, factoryNames[i]);
            EXPECT_TRUE (entries[i].isFactory);
            EXPECT_EQ (names[(int) i], factoryNames[i]);
        }
    }
    EXPECT_EQ (presets().factoryPresetCount(), 10u);
}

TEST_F (PresetFolderTest, UserFilesAfterTheFactoryPresets)
{
    writeFile ("Bass.preset", "<Parameters/>");
    writeFile ("My.Lead.preset", "<Parameters/>");
    // With nothing before the extension, the file is listed under its full name instead of an
    // empty one.
    writeFile (".preset", "<Parameters/>");
    // Shares its name with a factory preset; both must stay in the list.
    writeFile ("Init.preset", "<Parameters/>");
    writeFile ("Notes.txt", "not a preset");
    writeFile ("Bass.preset.bak", "not a preset");
    // A directory is not a preset even with the right ending, and Deep.preset below shows that
    // subfolders are not searched.
    ASSERT_TRUE (folder.getChildFile ("Folder.preset").createDirectory());
    ASSERT_TRUE (folder.getChildFile ("Sub").createDirectory());
    ASSERT_TRUE (folder.getChildFile ("Sub").getChildFile ("Deep.preset").replaceWithText ("<Parameters/>"));

    const auto names = presets().listPresetNames();
    const auto entries = presets().listPresetEntries();
    // Ten factory presets plus Bass, My.Lead, .preset and Init.
    ASSERT_EQ (names.size(), 14);
    ASSERT_EQ (entries.size(), 14u);

    // The user part keeps the folder listing's order; the names do not depend on it.
    auto user = userPart (names);
    juce::StringArray listed;
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*.preset"))
        listed.add (file.getFileNameWithoutExtension().isEmpty() ? file.getFileName()
                                                                 : file.getFileNameWithoutExtension());
    EXPECT_EQ (user, listed);

    // Sorted only after the order has been checked. The sort is case-sensitive and puts the dot
    // before the letters.
    user.sort (false);
    EXPECT_EQ (user, juce::StringArray (".preset", "Bass", "Init", "My.Lead"));

    for (int i = 0; i < 14; ++i)
    {
        EXPECT_EQ (juce::String::fromUTF8 (entries[(size_t) i].name), names[i]);
        EXPECT_EQ (entries[(size_t) i].isFactory, i < 10);
    }
    EXPECT_EQ (names.indexOf ("Init"), 0);
    // The search starts at index 1 to pass over the factory preset, so it has to land in the user
    // part.
    EXPECT_GE (names.indexOf ("Init", false, 1), 10);
}

TEST_F (PresetFolderTest, ListsAreReadAfresh)
{
    writeFile ("One.preset", "<Parameters/>");
    const auto before = presets().listPresetNames();
    writeFile ("Two.preset", "<Parameters/>");
    const auto after = presets().listPresetNames();

    // The first list was taken before the second file existed and must still lack it.
    ASSERT_EQ (after.size(), before.size() + 1);
    EXPECT_TRUE (after.contains ("Two"));
    EXPECT_FALSE (before.contains ("Two"));
}

TEST_F (PresetFolderTest, LongNamesAreCutInTheEntryOnly)
{
    // 20 two-byte characters: 40 bytes, one more than the entry holds.
    const auto longName = juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xa9"), 20);
    writeFile (longName + ".preset", "<Parameters/>");

    const auto entries = presets().listPresetEntries();
    const auto names = presets().listPresetNames();
    ASSERT_EQ (entries.size(), 11u);
    // The list of names keeps the full text; the limit applies to the entry's fixed character
    // array.
    EXPECT_EQ (names[10], longName);

    const auto* entryName = entries[10].name;
    // 39 bytes would split the 20th character, so 19 characters of two bytes remain: 38.
    EXPECT_EQ (std::strlen (entryName), 38u); // cut before the character that would not fit whole
    EXPECT_EQ (juce::String::fromUTF8 (entryName), longName.substring (0, 19));
    EXPECT_FALSE (entries[10].isFactory);
}
