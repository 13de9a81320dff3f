#pragma once

#include <array>
#include <cstring>

// One built-in preset: a name, the factory flag and the 29 parameter values in ParamIds declaration
// order (a choice parameter as its item index), each in the parameter's own units.
struct FactoryPreset
{
    static constexpr std::size_t numValues = 29;

    char name[40] = {};
    bool isFactory = false;
    std::array<float, numValues> values{};

    FactoryPreset (const char* presetName, const std::array<float, numValues>& presetValues, bool factory) noexcept
        : isFactory (factory)
        , values (presetValues)
    {
        // A name longer than the field is cut rather than overrunning it.
        std::strncpy (name, presetName, sizeof (name) - 1);
    }
};
