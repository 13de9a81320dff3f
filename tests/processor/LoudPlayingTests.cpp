/*
 * Plays an eight-note chord through many loud settings and checks the output guard from both
 * sides. Each Setting names a factory preset, parameter overrides, a velocity and a controller 71
 * value, and apply puts it into a new processor. One test renders through the whole processor and
 * counts blocks that fall silent while voices sound. The other drives the engine directly at a
 * reduced gain to find the peak that would have reached the guard, and compares it with the
 * runaway level.
 */
#include "ProcessorFixture.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

// Loud playing through the processor: eight notes held at high velocity and output level, across the
// factory presets and the parameter extremes that make the engine loudest.
namespace
{
constexpr int blockSize = 512;
constexpr int chord[] = {48, 52, 55, 60, 64, 67, 72, 76};

// One row of the loudness table. Parameters not listed in values keep what the named preset gives
// them, and rows that leave out the last members get velocity 127 and controller value 0.
struct Setting
{
    // Has to equal the name of a factory preset exactly, or apply throws.
    const char* preset;
    std::vector<std::pair<juce::ParameterID, float>> values;
    int velocity = 127;
    int resonanceControllerValue = 0; // controller 71, which scales the resonance up to 5.7 times
};

// Spells out the whole setting for the failure message, since the rows carry no label of their
// own.
std::string describe (const Setting& setting)
{
    std::string text = setting.preset;

    for (const auto& [id, value] : setting.values)
        text += " " + id.getParamID().toStdString() + "=" + std::to_string (value);

    return text + " velocity " + std::to_string (setting.velocity) + " cc71 " +
           std::to_string (setting.resonanceControllerValue);
}

// Writes the parameters one at a time, without going through the preset manager. The preset goes
// in first and the overrides second, so an override wins: Init with outputLevel 6 is Init in
// everything but its level.
void apply (PyxoAudioProcessor& processor, const Setting& setting)
{
    const auto& presets = processor.factoryPresets;
    const auto preset = std::find_if (presets.begin(), presets.end(),
                                      [&] (const FactoryPreset& p) { return std::string (p.name) == setting.preset; });

    // A misspelt name ends the test here instead of letting it pass on some other sound.
    if (preset == presets.end())
        throw std::runtime_error (std::string ("no preset ") + setting.preset);

    // The k-th preset value belongs to the k-th ID, so this loop relies on both tables sharing one
    // order.
    for (size_t k = 0; k < ParamIds::all.size(); ++k)
        setParameter (processor, ParamIds::all[k], preset->values[k]);

    for (const auto& [id, value] : setting.values)
        setParameter (processor, id, value);
}

juce::MidiBuffer chordOn (const Setting& setting)
{
    juce::MidiBuffer midi;
    // All events share sample position 0, and MidiBuffer keeps events of equal time in the order
    // they were added. The controller therefore arrives before the first note, and the chord
    // starts with its resonance already raised.
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 71, setting.resonanceControllerValue), 0);

    for (const int note : chord)
        midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) setting.velocity), 0);

    return midi;
}

// The number of blocks that come out fully silent while a voice sounds, of two seconds at 48 kHz.
int silentBlocksWhileSounding (const Setting& setting)
{
    PyxoAudioProcessor processor;
    // The setting is in place before prepareToPlay, so the run begins with it rather than changing
    // to it under sounding notes.
    apply (processor, setting);
    processor.prepareToPlay (48000.0, blockSize);

    int silentBlocks = 0;
    auto midi = chordOn (setting);

    // Integer division drops the last partial block: 96000 / 512 = 187.5 gives 187 blocks.
    for (int block = 0; block < 2 * 48000 / blockSize; ++block)
    {
        // std::exchange hands over the chord once and leaves an empty buffer behind, so later
        // blocks carry no events and the notes stay held.
        const auto buffer = renderBlock (processor, blockSize, std::exchange (midi, {}));
        const bool silent =
            ! (buffer.getMagnitude (0, 0, blockSize) > 0.0f || buffer.getMagnitude (1, 0, blockSize) > 0.0f);

        // Silence counts only while a voice is active, so a block after the sound has died away by
        // itself is not held against the engine.
        if (silent && anyVoiceActive (processor.engine))
            ++silentBlocks;
    }

    return silentBlocks;
}

// The engine's largest output before the guard, for two seconds of the chord: the engine renders at a
// gain 1024 times lower, so nothing is clipped, and the peak is scaled back.
float peakBeforeGuard (const Setting& setting, double sampleRate)
{
    constexpr float scale = 1024.0f;
    PyxoAudioProcessor processor;
    apply (processor, setting);
    processor.prepareToPlay (sampleRate, blockSize);
    // The engine is driven without processBlock here, so the parameters have to be passed to it by
    // hand. This has to come before the gain is lowered, because the lowered gain is derived from
    // the target that the parameters set.
    processor.updateParameters();

    auto& engine = processor.engine;
    // Sets current and target value together, so no ramp runs at the start. At 6 dB the gain falls
    // from about 1.995 to about 0.00195. Dividing by a power of two changes only the exponent of a
    // normal float, so the scaling itself adds no rounding error.
    engine.outputGain.setCurrentAndTargetValue (engine.outputGain.getTargetValue() / scale);
    // Raw MIDI bytes for channel 1: 0xB0 is a controller change and 0x90 below is a note-on. The
    // order matches chordOn, controller first.
    engine.handleMidiMessage (0xB0, 71, setting.resonanceControllerValue);

    for (const int note : chord)
        engine.handleMidiMessage (0x90, note, setting.velocity);

    std::vector<float> left (blockSize), right (blockSize);
    float peak = 0.0f;

    // Rounds up to whole blocks, so at 22050 Hz the 44100 samples become 87 blocks of 512.
    for (int done = 0; done < (int) (2.0 * sampleRate); done += blockSize)
    {
        engine.renderBlock (left.data(), right.data(), blockSize);

        for (int i = 0; i < blockSize; ++i)
            peak = std::max ({peak, std::abs (left[(size_t) i]), std::abs (right[(size_t) i])});
    }

    // Undoes the division of the gain, which gives the level the engine would have reached at its
    // normal gain.
    return peak * scale;
}

namespace P = ParamIds;

// Starts from Init and adds the extremes, with velocity and controller 71 both at 127. Only the
// filter type differs between calls, so a failing row points to the filter.
Setting allExtremes (float filterType)
{
    return {"Init",
            {{P::outputLevel, 6.0f},
             {P::filterType, filterType},
             {P::filterReso, 100.0f},
             {P::driveAmount, 100.0f},
             {P::noise, 100.0f},
             {P::oscMix, 100.0f},
             {P::filterEnv, 100.0f},
             {P::filterSustain, 100.0f},
             {P::vibrato, -100.0f},
             {P::filterFreq, 50.0f}},
            127,
            127};
}

// The loud rows that used to drop out, every factory preset at the top of its range, and the loudest
// corners that a search over the parameter extremes found.
const Setting loudSettings[] = {
    {"Init", {}, 127},
    {"Init", {{P::outputLevel, 3.0f}}, 127},
    {"Init", {{P::outputLevel, 6.0f}}, 100},
    {"Init", {{P::outputLevel, 6.0f}}, 127},
    {"Bright Lead", {{P::outputLevel, 6.0f}}, 127},
    {"Brassy", {{P::outputLevel, 6.0f}}, 127},
    {"Init", {{P::outputLevel, 6.0f}}, 127, 127},
    {"Bright Lead", {{P::outputLevel, 6.0f}}, 127, 127},
    {"Fun-key", {{P::outputLevel, 6.0f}}, 127, 127},
    {"Gentle Lead", {{P::outputLevel, 6.0f}}, 127, 127},
    {"Sounds Mono", {{P::outputLevel, 6.0f}}, 127, 127},
    {"Brassy", {{P::outputLevel, 6.0f}}, 127, 127},
    {"Growlly PWM", {{P::outputLevel, 6.0f}}, 127, 127},
    {"Analog Baasss", {{P::outputLevel, 6.0f}}, 127, 127},
    {"Fifth Pad-like", {{P::outputLevel, 6.0f}}, 127, 127},
    {"Formant", {{P::outputLevel, 6.0f}}, 127, 127},
    {"Gentle Lead",
     {{P::outputLevel, 6.0f},  {P::filterDecay, 50.0f},   {P::filterVelocity, 0.0f}, {P::oscFine, 50.0f},
      {P::envRelease, 100.0f}, {P::glideRate, 100.0f},    {P::vibrato, 50.0f},       {P::filterAttack, 25.0f},
      {P::noise, 0.0f},        {P::envAttack, 0.0f},      {P::filterReso, 100.0f},   {P::lfoRate, 0.75f},
      {P::glideBend, -6.36f},  {P::envDecay, 75.0f},      {P::filterSustain, 0.0f},  {P::filterEnv, 0.0f},
      {P::glideMode, 0.0f},    {P::filterRelease, 25.0f}, {P::filterLFO, 50.0f},     {P::driveAmount, 100.0f},
      {P::oscMix, 0.0f},       {P::octave, 1.0f},         {P::filterType, 0.0f},     {P::oscTune, -24.0f},
      {P::tuning, 50.0f},      {P::polyMode, 1.0f}},
     127,
     127},
    {"Sounds Mono",
     {{P::outputLevel, 6.0f},
      {P::filterVelocity, -50.0f},
      {P::vibrato, -100.0f},
      {P::filterRelease, 75.0f},
      {P::driveAmount, 100.0f},
      {P::oscMix, 0.0f},
      {P::polyMode, 1.0f},
      {P::filterReso, 75.0f},
      {P::filterAttack, 100.0f},
      {P::tuning, 100.0f},
      {P::filterLFO, 75.0f},
      {P::octave, 1.0f},
      {P::oscFine, -5.0f},
      {P::envAttack, 75.0f},
      {P::filterSustain, 0.0f},
      {P::noise, 0.0f},
      {P::glideBend, -6.36f},
      {P::envDecay, 100.0f}},
     127,
     127},
    {"Growlly PWM",
     {{P::outputLevel, 6.0f},
      {P::oscFine, -50.0f},
      {P::lfoRate, 0.5f},
      {P::filterSustain, 50.0f},
      {P::oscMix, 25.0f},
      {P::vibrato, -100.0f},
      {P::filterVelocity, -50.0f},
      {P::driveAmount, 100.0f},
      {P::tuning, 0.0f},
      {P::glideBend, 6.36f},
      {P::oscTune, -24.0f},
      {P::filterAttack, 75.0f},
      {P::glideMode, 0.0f},
      {P::glideRate, 75.0f},
      {P::filterReso, 75.0f},
      {P::envAttack, 25.0f},
      {P::octave, 1.0f},
      {P::filterEnv, -50.0f},
      {P::filterLFO, 100.0f}},
     127,
     127},
    {"Fifth Pad-like",
     {{P::outputLevel, 6.0f},
      {P::oscTune, 0.0f},
      {P::lfoWaveform, 1.0f},
      {P::lfoRate, 0.25f},
      {P::vibrato, 100.0f},
      {P::envAttack, 25.0f},
      {P::filterVelocity, 50.0f},
      {P::driveAmount, 100.0f},
      {P::oscMix, 75.0f},
      {P::glideBend, -6.36f}},
     127,
     127},
    // Every level-raising extreme at once, in each filter type.
    allExtremes (0.0f),
    allExtremes (1.0f),
    allExtremes (2.0f),
};
} // namespace

TEST (LoudPlaying, NoBlockFallsSilentWhileVoicesSound)
{
    // Each row gets its own processor, and EXPECT_EQ lets the loop go on, so one run reports every
    // row that drops out.
    for (const auto& setting : loudSettings)
        EXPECT_EQ (silentBlocksWhileSounding (setting), 0) << describe (setting);
}

// No playing comes near the level at which the guard treats a sample as a runaway, at any rate.
TEST (LoudPlaying, PlayingStaysFarBelowTheRunawayLevel)
{
    float largest = 0.0f;

    for (const auto& setting : loudSettings)
    {
        // The peak is measured anew at each rate, since the engine's coefficients depend on the
        // sample rate and a setting can be louder at one rate than at another.
        for (const double rate : {22050.0, 44100.0, 48000.0, 96000.0, 192000.0})
        {
            const float peak = peakBeforeGuard (setting, rate);
            // A factor of 64 leaves about 36 dB between the loudest playing and the runaway level.
            EXPECT_LT (peak, runawayOutputLevel / 64.0f) << describe (setting) << " at " << rate;
            // Kept across all rows and rates and recorded even when the test passes, so a
            // shrinking margin shows in the report before the limit is hit.
            largest = std::max (largest, peak);
        }
    }

    ::testing::Test::RecordProperty ("largestPeak", std::to_string (largest));
}
