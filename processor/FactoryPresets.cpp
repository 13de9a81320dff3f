/*
 * Appends the built-in presets to factoryPresets, one record each. A record's position is its
 * program number: MIDI program changes and PresetManager::applyPreset() select by it, and it is
 * written to the state as presetIndex, so new records belong at the end. PresetManager copies the
 * table when it is constructed, so the table has to be filled before that. Names must differ,
 * because stepping looks for the first entry with the current name, and values may have two
 * decimals at most, because loading writes them with two.
 */
#include "processor/PyxoAudioProcessor.h"

void PyxoAudioProcessor::createFactoryPresets()
{
    // Values in ParamIds declaration order; choice parameters as item indices. "Init" equals the defaults.
    using Values = std::array<float, FactoryPreset::numValues>;

    // A list that is too short still compiles and leaves the missing last values at 0, so check
    // for 29 after an edit.
    factoryPresets.emplace_back ("Init", Values{0.0f, -12.0f, 0.0f,  0.0f, 35.0f, 0.0f, 100.0f, 15.0f,  50.0f, 0.0f,
                                                0.0f, 0.0f,   30.0f, 0.0f, 25.0f, 0.0f, 50.0f,  100.0f, 30.0f, 0.81f,
                                                0.0f, 0.0f,   0.0f,  0.0f, 0.0f,  0.0f, 1.0f,   0.0f,   0.0f},
                                 true);
    // The second oscillator is 7 semitones less 4.5 cents up. Vibrato is negative, so it moves
    // that oscillator alone.
    factoryPresets.emplace_back ("Bright Lead",
                                 Values{100.0f, 7.0f,   -4.5f, 2.0f, 34.0f, 12.35f, 65.0f, 63.0f,  50.0f, 16.0f,
                                        0.0f,   0.0f,   30.0f, 0.0f, 25.0f, 17.0f,  50.0f, 100.0f, 50.0f, 0.81f,
                                        2.0f,   -27.5f, 0.0f,  1.0f, 0.0f,  0.0f,   1.0f,  0.0f,   0.0f},
                                 true);
    // Tune 24 and octave -2 sit at the ends of their ranges; polyMode 0 leaves one voice.
    factoryPresets.emplace_back ("Fun-key",
                                 Values{81.0f, 24.0f, -9.8f, 1.0f,  15.0f, -0.97f, 39.0f, 100.0f, 38.0f, 40.0f,
                                        24.0f, 0.0f,  47.0f, 19.0f, 37.0f, 0.0f,   50.0f, 20.0f,  33.0f, 0.38f,
                                        2.0f,  10.4f, 0.0f,  -2.0f, 0.0f,  0.0f,   0.0f,  30.3f,  0.0f},
                                 true);
    // An lfoRate of 1.0 is the fastest setting, about 20 Hz, and the last value, 2, selects BP.
    factoryPresets.emplace_back ("Gentle Lead",
                                 Values{62.24f, -12.0f, 0.0f,  2.0f,  29.0f, 2.31f, 30.1f, 19.0f,  3.8f,  28.0f,
                                        -13.0f, 33.0f,  15.0f, 14.0f, 17.0f, 16.0f, 50.0f, 100.0f, 64.0f, 1.0f,
                                        2.0f,   -39.4f, 26.0f, 1.0f,  0.0f,  0.0f,  1.0f,  87.9f,  2.0f},
                                 true);
    // A filterVelocity of -100 lies below -90, so velocity is ignored rather than applied in
    // reverse.
    factoryPresets.emplace_back ("Sounds Mono",
                                 Values{79.77f,  -12.0f, 0.0f,  1.0f,  35.0f, 0.02f, 64.0f, 39.0f, 2.0f,  65.0f,
                                        -100.0f, 7.0f,   52.0f, 24.0f, 84.0f, 13.0f, 30.0f, 76.0f, 21.0f, 0.58f,
                                        0.0f,    -40.0f, 25.0f, -1.0f, 0.0f,  0.0f,  0.0f,  20.0f, 0.0f},
                                 true);
    factoryPresets.emplace_back ("Brassy", Values{43.0f, 12.0f, -7.9f, 0.0f,  28.0f, -0.79f, 50.0f, 0.0f,  18.0f, 0.0f,
                                                  0.0f,  24.0f, 16.0f, 91.0f, 8.0f,  17.0f,  50.0f, 80.0f, 45.0f, 0.81f,
                                                  0.0f,  0.0f,  0.0f,  0.0f,  0.0f,  0.0f,   1.0f,  30.3f, 0.0f},
                                 true);
    // Vibrato -32.9 gives 0.2 * 0.1645 * 0.1645, about 0.0054, for the second oscillator and 0 for
    // the unison ones.
    factoryPresets.emplace_back ("Growlly PWM",
                                 Values{100.0f,  -12.0f, -8.8f, 0.0f,  35.0f, 0.0f, 82.0f, 13.0f,  50.0f, 0.0f,
                                        -100.0f, 24.0f,  30.0f, 88.0f, 34.0f, 0.0f, 50.0f, 100.0f, 48.0f, 0.71f,
                                        0.0f,    -32.9f, 0.0f,  -1.0f, 0.0f,  0.0f, 1.0f,  40.1f,  0.0f},
                                 true);
    factoryPresets.emplace_back ("Analog Baasss",
                                 Values{100.0f, -12.0f, -10.9f, 0.0f,  19.0f, 13.44f, 48.0f, 43.0f,  88.0f, 0.0f,
                                        60.0f,  0.0f,   0.0f,   0.0f,  0.0f,  0.0f,   61.0f, 100.0f, 32.0f, 0.81f,
                                        0.0f,   0.0f,   0.0f,   -1.0f, 0.0f,  0.0f,   0.0f,  0.0f,   0.0f},
                                 true);
    // Vibrato 30 is positive, so the unison oscillators and the second one get the same depth,
    // 0.0045. The filter envelope amount becomes -4.56.
    factoryPresets.emplace_back ("Fifth Pad-like",
                                 Values{73.29f, -7.0f, -4.2f, 1.0f,  32.0f, 0.0f, 58.0f, 60.0f,  -76.0f, 0.0f,
                                        0.0f,   90.0f, 89.0f, 90.0f, 73.0f, 0.0f, 50.0f, 100.0f, 71.0f,  0.81f,
                                        2.0f,   30.0f, 0.0f,  0.0f,  0.0f,  0.0f, 1.0f,  0.0f,   0.0f},
                                 true);
    // The last value, 1, selects HP.
    factoryPresets.emplace_back ("Formant", Values{75.0f, 0.0f,  0.0f,  1.0f, 33.0f, 0.0f, 28.0f, 75.0f,  0.1f,  0.0f,
                                                   0.0f,  14.0f, 49.0f, 0.0f, 39.0f, 0.0f, 80.0f, 100.0f, 24.0f, 0.26f,
                                                   2.0f,  -2.0f, 0.0f,  0.0f, 0.0f,  0.0f, 0.0f,  10.9f,  1.0f},
                                 true);
}
