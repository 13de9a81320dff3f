#pragma once

#include <cstring>

// One entry of the preset list: a NUL-terminated UTF-8 name of at most 39 bytes and whether it is
// a factory preset. Factory presets come first, then the user's preset files.
struct PresetListEntry
{
    char name[40] = {};
    bool isFactory = false;

    PresetListEntry (const char* presetName, bool factory) noexcept
        : isFactory (factory)
    {
        std::strncpy (name, presetName, sizeof (name) - 1);
    }
};
