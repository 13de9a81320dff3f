/*
 * Compares the processor's parameters with two tables: one in the order in which the host lists
 * them, with names, ranges and defaults, and one in the order of ParamIds::all. The two orders
 * differ, and both matter: the processor numbers its parameters by the first, and the presets
 * store their values by the second. The text tests call the formatting functions directly, then go
 * through the parameter objects to show that those functions are attached.
 */
#include "ProcessorFixture.h"
#include "processor/ValueTexts.h"

namespace
{
struct ParameterRow
{
    const char* id;
    const char* name;
    const char* label;
    // Plain units, not the normalised 0 to 1. An interval of 0 means no snapping, as for the mix
    // and the LFO rate.
    float minimum, maximum, interval, defaultValue;
};

// Host order, as hosts list the parameters. Choices: minimum 0, maximum the last index, interval 1.
const ParameterRow hostOrder[] = {
    {"polyMode", "Polyphony", "", 0, 1, 1, 1},
    {"oscTune", "Osc Tune", "semi", -24, 24, 1, -12},
    {"oscFine", "Osc Fine", "cent", -50, 50, 0.1f, 0},
    {"oscMix", "Osc Mix", "%", 0, 100, 0, 0},
    {"glideMode", "Glide Mode", "", 0, 2, 1, 0},
    {"glideRate", "Glide Rate", "%", 0, 100, 1, 35},
    {"glideBend", "Glide Bend", "semi", -36, 36, 0.01f, 0},
    {"filterFreq", "Filter Freq", "%", 0, 100, 0.1f, 100},
    {"filterReso", "Filter Reso", "%", 0, 100, 1, 15},
    {"filterEnv", "Filter Env", "%", -100, 100, 0.1f, 50},
    {"filterLFO", "Filter LFO", "%", 0, 100, 1, 0},
    {"filterVelocity", "Velocity", "%", -100, 100, 1, 0},
    {"filterAttack", "Filter Attack", "%", 0, 100, 1, 0},
    {"filterDecay", "Filter Decay", "%", 0, 100, 1, 30},
    {"filterSustain", "Filter Sustain", "%", 0, 100, 1, 0},
    {"filterRelease", "Filter Release", "%", 0, 100, 1, 25},
    {"envAttack", "Env Attack", "%", 0, 100, 1, 0},
    {"envDecay", "Env Decay", "%", 0, 100, 1, 50},
    {"envSustain", "Env Sustain", "%", 0, 100, 1, 100},
    {"envRelease", "Env Release", "%", 0, 100, 1, 30},
    {"lfoRate", "LFO Rate", "Hz", 0, 1, 0, 0.81f},
    {"lfoWaveform", "LFO Waveforms", "", 0, 3, 1, 0},
    {"vibrato", "Vibrato", "%", -100, 100, 0.1f, 0},
    {"noise", "Noise", "%", 0, 100, 1, 0},
    {"octave", "Octave", "", -2, 2, 1, 0},
    {"tuning", "Tuning", "cent", -100, 100, 0.1f, 0},
    {"outputLevel", "Output Level", "dB", -24, 6, 0.1f, 0},
    {"driveAmount", "Drive", "%", 0, 100, 0.1f, 0},
    {"filterType", "Filter Type", "", 0, 2, 1, 0},
};

// polyMode is at index 26 here but at 0 for the host, so an index from one order must not be used
// in the other.
const char* const declarationOrder[] = {
    "oscMix",      "oscTune",       "oscFine",       "glideMode",   "glideRate",      "glideBend",
    "filterFreq",  "filterReso",    "filterEnv",     "filterLFO",   "filterVelocity", "filterAttack",
    "filterDecay", "filterSustain", "filterRelease", "envAttack",   "envDecay",       "envSustain",
    "envRelease",  "lfoRate",       "lfoWaveform",   "vibrato",     "noise",          "octave",
    "tuning",      "outputLevel",   "polyMode",      "driveAmount", "filterType",
};
} // namespace

TEST (ParameterSet, HostOrderNamesRangesDefaultsAndLabels)
{
    PyxoAudioProcessor processor;
    const auto& parameters = processor.getParameters();
    // A fatal check, since the loop below indexes the list and the table up to 28.
    ASSERT_EQ (parameters.size(), 29);

    for (int i = 0; i < 29; ++i)
    {
        const auto& row = hostOrder[i];
        SCOPED_TRACE (row.id);
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (parameters[i]);
        ASSERT_NE (parameter, nullptr);

        EXPECT_EQ (parameter->getParameterID(), row.id);
        EXPECT_EQ (parameter->getName (100), row.name);
        EXPECT_EQ (parameter->getLabel(), row.label);
        EXPECT_TRUE (parameter->isAutomatable());

        const auto& range = parameter->getNormalisableRange();
        EXPECT_FLOAT_EQ (range.start, row.minimum);
        EXPECT_FLOAT_EQ (range.end, row.maximum);
        EXPECT_FLOAT_EQ (range.interval, row.interval);
        // The parameter keeps its default normalised, so it is converted back to plain units
        // before comparing.
        EXPECT_FLOAT_EQ (parameter->convertFrom0to1 (parameter->getDefaultValue()), row.defaultValue);
        EXPECT_FLOAT_EQ (parameterValue (processor, juce::ParameterID (row.id, 1)), row.defaultValue);
    }
}

TEST (ParameterSet, ClassesAndSkews)
{
    PyxoAudioProcessor processor;

    for (const auto* id : {"polyMode", "glideMode", "lfoWaveform", "filterType"})
        EXPECT_NE (dynamic_cast<juce::AudioParameterChoice*> (processor.apvts.getParameter (id)), nullptr) << id;

    const auto& fine = processor.apvts.getParameter ("oscFine")->getNormalisableRange();
    const auto& bend = processor.apvts.getParameter ("glideBend")->getNormalisableRange();
    // A symmetric skew below 1 spreads out the values near the centre. For 0.3, 5 of 50 cents is
    // 0.1 of the way out, and 0.1^0.3 = 0.5 puts it halfway between the centre and the end of the
    // control.
    EXPECT_FLOAT_EQ (fine.skew, 0.3f);
    EXPECT_TRUE (fine.symmetricSkew);
    EXPECT_FLOAT_EQ (bend.skew, 0.4f);
    EXPECT_TRUE (bend.symmetricSkew);
    EXPECT_FALSE (processor.apvts.getParameter ("filterFreq")->getNormalisableRange().symmetricSkew);

    auto* octave = processor.apvts.getParameter ("octave");
    ASSERT_NE (octave, nullptr);
    EXPECT_EQ (octave->getText (octave->convertTo0to1 (1.0f), 100), "1");

    auto* poly = dynamic_cast<juce::AudioParameterChoice*> (processor.apvts.getParameter ("polyMode"));
    EXPECT_EQ (poly->getCurrentChoiceName(), "Poly");
}

TEST (ParameterSet, DeclarationOrderIsNotHostOrder)
{
    ASSERT_EQ (ParamIds::all.size(), 29u);
    for (size_t k = 0; k < 29; ++k)
    {
        EXPECT_EQ (ParamIds::all[k].getParamID(), declarationOrder[k]) << k;
        EXPECT_EQ (ParamIds::all[k].getVersionHint(), 1);
    }

    // oscMix opens the declaration order but is fourth for the host, hence hostOrder[3].
    EXPECT_EQ (ParamIds::oscMix.getParamID(), hostOrder[3].id);
    EXPECT_NE (ParamIds::all[0].getParamID(), hostOrder[0].id);
}

TEST (ParameterSet, ValueTextsNeverShortened)
{
    struct Case
    {
        juce::String (*toText) (float, int);
        float value;
        const char* text;
    };

    // The mix text gives the second share half the value: 37 is 18.5, shown as 18 beside 82. The
    // LFO texts fit exp(7 * value - 4), so 0.81 gives exp(1.67) = 5.312. -0.004 rounds to zero and
    // must lose its sign. The velocity text switches to OFF between -90 and -91, the same edge at
    // which the mapping starts to ignore velocity.
    const Case cases[] = {
        {oscMixValueToText, 0.0f, " 100: 0"},    {oscMixValueToText, 100.0f, "  50:50"},
        {oscMixValueToText, 37.0f, "  82:18"},   {glideBendValueToText, 12.35f, "12.35"},
        {glideBendValueToText, -0.97f, "-0.97"}, {glideBendValueToText, -0.004f, "0.00"},
        {glideBendValueToText, -0.0f, "0.00"},   {velocityValueToText, -91.0f, "OFF"},
        {velocityValueToText, -90.0f, "-90"},    {velocityValueToText, 24.0f, "24"},
        {lfoRateValueToText, 0.0f, "0.018"},     {lfoRateValueToText, 0.81f, "5.312"},
        {lfoRateValueToText, 1.0f, "20.086"},    {vibratoValueToText, -27.5f, "PWM 27.5"},
        {vibratoValueToText, 10.4f, "10.4"},     {vibratoValueToText, 0.0f, "0.0"},
    };

    // Length 2 is shorter than texts such as 20.086, yet the full text is expected, so the
    // functions must not cut to it.
    for (const auto& c : cases)
        for (const auto maximumLength : {100, 2})
            EXPECT_EQ (c.toText (c.value, maximumLength), c.text) << c.value << " length " << maximumLength;
}

TEST (ParameterSet, HostSeesCustomTexts)
{
    PyxoAudioProcessor processor;
    const auto textAt = [&] (const char* id, float value)
    {
        auto* parameter = processor.apvts.getParameter (id);
        // The value goes through its normalised form, as it does for a host, and the limit of 3
        // must not cut 20.086.
        return parameter->getText (parameter->convertTo0to1 (value), 3);
    };

    EXPECT_EQ (textAt ("lfoRate", 1.0f), "20.086");
    EXPECT_EQ (textAt ("filterVelocity", -100.0f), "OFF");
    EXPECT_EQ (textAt ("vibrato", -40.0f), "PWM 40.0");
    EXPECT_EQ (textAt ("oscMix", 0.0f), " 100: 0");
    EXPECT_EQ (textAt ("glideBend", 0.0f), "0.00");
}
