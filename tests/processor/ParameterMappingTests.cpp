/*
 * Checks how parameter values in plain units become the numbers the engine runs on. A table of
 * cases sets a few parameters on a new processor, calls updateParameters and compares one engine
 * field with a value worked out in the test. A second test follows the output gain through its
 * ramp and through a reset. The last feeds each float parameter a value that is not a number and
 * compares a bit copy of the engine's parameter block before and after.
 */
#include "ProcessorFixture.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

namespace
{
constexpr double sampleRate = 48000.0;

// One expected mapping: the settings are applied on top of the defaults, then field reads a single
// number from the engine. An empty settings list checks the default itself.
struct MappingCase
{
    const char* label;
    std::vector<std::pair<juce::ParameterID, float>> settings;
    std::function<float (const SynthEngine&)> field;
    float expected;
};

// Builds a new processor for each case, so no setting leaks into the next. The call to
// updateParameters does the mapping without rendering, so field reads the engine before any audio
// has run.
float mapped (const std::vector<std::pair<juce::ParameterID, float>>& settings,
              const std::function<float (const SynthEngine&)>& field)
{
    PyxoAudioProcessor processor;
    processor.prepareToPlay (sampleRate, 256);
    for (const auto& [id, value] : settings)
        setParameter (processor, id, value);
    processor.updateParameters();
    return field (processor.engine);
}
} // namespace

TEST (ParameterMapping, LawsAtTheirEdges)
{
    const auto sr = (float) sampleRate;
    // The length of 32 samples in seconds, about 0.000667 at 48 kHz. The expected filter envelope,
    // glide and LFO values use this step, while the amplitude envelope uses a single sample, 1 /
    // sr.
    const auto tick = 32.0f * (1.0f / sr);
    using P = std::vector<std::pair<juce::ParameterID, float>>;

    // Many rows come in pairs that straddle a limit. Amplitude release 0 gives the fixed 0.75,
    // while release 1 gives exp (-exp (5.425) / 48000), about 0.9953. Velocity -90 still counts as
    // -0.045, but -91 gives 0 and sets velocityIgnored. In the pitch rows basePeriod belongs to
    // note 0, so the factor 2^(-69/12) brings it to note 69: 48000 / 440 = 109.09 samples. Tune 7
    // with fine -50 is 6.5 semitones up, a period ratio of about 0.687. The last row packs three
    // choices into one number: 2 * 100 + 3 * 10 + 1 = 231.
    const MappingCase cases[] = {
        {"release 0 is a fixed fast release", P{{ParamIds::envRelease, 0.0f}},
         [] (auto& e) { return e.ampReleaseCoef; }, 0.75f},
        {"release 1 follows the law", P{{ParamIds::envRelease, 1.0f}}, [] (auto& e) { return e.ampReleaseCoef; },
         std::exp (-std::exp (5.5f - 0.075f) * (1.0f / sr))},
        {"attack 100", P{{ParamIds::envAttack, 100.0f}}, [] (auto& e) { return e.ampAttackCoef; },
         std::exp (-std::exp (5.5f - 7.5f) * (1.0f / sr))},
        {"filter release 0 has no special case", P{{ParamIds::filterRelease, 0.0f}},
         [] (auto& e) { return e.filterReleaseCoef; }, std::exp (-std::exp (5.5f) * tick)},
        {"glide 0 is instant", P{{ParamIds::glideRate, 0.0f}}, [] (auto& e) { return e.glideCoef; }, 1.0f},
        {"glide 1 is instant", P{{ParamIds::glideRate, 1.0f}}, [] (auto& e) { return e.glideCoef; }, 1.0f},
        {"glide 2 follows the law", P{{ParamIds::glideRate, 2.0f}}, [] (auto& e) { return e.glideCoef; },
         1.0f - std::exp (-tick * std::exp (5.86f))},
        {"velocity -90 keeps velocity", P{{ParamIds::filterVelocity, -90.0f}},
         [] (auto& e) { return e.velocitySensitivity; }, -0.045f},
        {"velocity -90 is not ignored", P{{ParamIds::filterVelocity, -90.0f}},
         [] (auto& e) { return e.velocityIgnored ? 1.0f : 0.0f; }, 0.0f},
        {"velocity -91 is off", P{{ParamIds::filterVelocity, -91.0f}}, [] (auto& e) { return e.velocitySensitivity; },
         0.0f},
        {"velocity -91 is ignored", P{{ParamIds::filterVelocity, -91.0f}},
         [] (auto& e) { return e.velocityIgnored ? 1.0f : 0.0f; }, 1.0f},
        {"vibrato -40 leaves the unison alone", P{{ParamIds::vibrato, -40.0f}},
         [] (auto& e) { return e.unisonVibrato; }, 0.0f},
        {"vibrato -40 moves the second oscillator", P{{ParamIds::vibrato, -40.0f}},
         [] (auto& e) { return e.osc2Vibrato; }, 0.008f},
        {"vibrato 40 unison", P{{ParamIds::vibrato, 40.0f}}, [] (auto& e) { return e.unisonVibrato; }, 0.008f},
        {"vibrato 40 second oscillator", P{{ParamIds::vibrato, 40.0f}}, [] (auto& e) { return e.osc2Vibrato; }, 0.008f},
        {"note 69 plays 440 Hz", P{}, [] (auto& e) { return e.basePeriod * std::exp2 (-69.0f / 12.0f); }, sr / 440.0f},
        {"octave 1 halves the period", P{{ParamIds::octave, 1.0f}},
         [] (auto& e) { return e.basePeriod * std::exp2 (-69.0f / 12.0f); }, sr / 880.0f},
        {"tuning 100 cents is a semitone up", P{{ParamIds::tuning, 100.0f}},
         [] (auto& e) { return e.basePeriod * std::exp2 (-69.0f / 12.0f); }, sr / (440.0f * std::exp2 (1.0f / 12.0f))},
        {"osc tune -12 is an octave below", P{}, [] (auto& e) { return e.osc2PeriodRatio; }, 2.0f},
        {"osc tune 7 and fine -50", P{{ParamIds::oscTune, 7.0f}, {ParamIds::oscFine, -50.0f}},
         [] (auto& e) { return e.osc2PeriodRatio; }, std::pow (1.0594631f, -7.0f + 0.5f)},
        {"poly", P{{ParamIds::polyMode, 1.0f}}, [] (auto& e) { return (float) e.voiceCount; }, 8.0f},
        {"mono", P{{ParamIds::polyMode, 0.0f}}, [] (auto& e) { return (float) e.voiceCount; }, 1.0f},
        {"level compensation at the defaults", P{}, [] (auto& e) { return e.amplitudePerVelocity; }, 0.003648f},
        {"level compensation uses the new mix and noise",
         P{{ParamIds::oscMix, 100.0f}, {ParamIds::noise, 100.0f}, {ParamIds::filterReso, 100.0f}},
         [] (auto& e) { return e.amplitudePerVelocity; }, (3.2f - 1.0f - 0.75f) * 0.0008f * 1.0f},
        {"lfo rate 1", P{{ParamIds::lfoRate, 1.0f}}, [] (auto& e) { return e.lfoIncrement; },
         std::exp (3.0f) * tick * 6.2831855f},
        {"resonance 100", P{{ParamIds::filterReso, 100.0f}}, [] (auto& e) { return e.resonance; }, std::exp (3.0f)},
        {"cutoff 0", P{{ParamIds::filterFreq, 0.0f}}, [] (auto& e) { return e.cutoffBase; }, -1.5f},
        {"filter env is signed", P{{ParamIds::filterEnv, -100.0f}}, [] (auto& e) { return e.filterEnvAmount; }, -6.0f},
        {"filter sustain 100", P{{ParamIds::filterSustain, 100.0f}}, [] (auto& e) { return e.filterSustain; }, 2.57f},
        {"filter lfo 50", P{{ParamIds::filterLFO, 50.0f}}, [] (auto& e) { return e.filterLfoAmount; }, 0.625f},
        {"noise 100", P{{ParamIds::noise, 100.0f}}, [] (auto& e) { return e.noiseLevel; }, 0.03f},
        {"drive 100", P{{ParamIds::driveAmount, 100.0f}}, [] (auto& e) { return e.drive; }, 10.0f},
        {"sustain 50", P{{ParamIds::envSustain, 50.0f}}, [] (auto& e) { return e.ampSustain; }, 0.5f},
        {"glide bend unchanged", P{{ParamIds::glideBend, -12.35f}}, [] (auto& e) { return e.glideBend; }, -12.35f},
        {"choices map their index",
         P{{ParamIds::filterType, 2.0f}, {ParamIds::lfoWaveform, 3.0f}, {ParamIds::glideMode, 1.0f}},
         [] (auto& e) { return (float) (e.filterType * 100 + e.lfoWaveform * 10 + e.glideMode); }, 231.0f},
    };

    for (const auto& c : cases)
    {
        const auto value = mapped (c.settings, c.field);
        // The tolerance is relative with a tiny fixed part. For the period of 109.09 it allows
        // about 0.002, and for an expected 0 only the fixed 1.0e-9 remains.
        EXPECT_NEAR (value, c.expected, std::abs (c.expected) * 2.0e-5f + 1.0e-9f) << c.label;
    }
}

TEST (ParameterMapping, OutputLevelRampsAfterResetItJumps)
{
    PyxoAudioProcessor processor;
    processor.prepareToPlay (sampleRate, 256);
    processor.updateParameters();
    // The default level is 0 dB, a gain of 1, and the ramp below needs this known start.
    ASSERT_FLOAT_EQ (processor.engine.outputGain.getCurrentValue(), 1.0f);

    setParameter (processor, ParamIds::outputLevel, -20.0f);
    processor.updateParameters();
    // -20 dB is a gain of 10^(-20/20) = 0.1. The target moves at once, while the current value has
    // yet to follow.
    EXPECT_FLOAT_EQ (processor.engine.outputGain.getTargetValue(), 0.1f);
    EXPECT_TRUE (processor.engine.outputGain.isSmoothing());

    // A linear ramp over 0.05 s.
    auto& gain = processor.engine.outputGain;
    // The ramp takes 0.05 * 48000 = 2400 samples. After 2399 the gain is still one step of 0.9 /
    // 2400 above the target, and the next sample lands on it.
    gain.skip (2399);
    EXPECT_GT (gain.getCurrentValue(), 0.1f);
    gain.skip (1);
    EXPECT_FLOAT_EQ (gain.getCurrentValue(), 0.1f);

    setParameter (processor, ParamIds::outputLevel, 6.0f);
    // No updateParameters call comes between the change and the reset, so reset has to read the
    // new level itself. It jumps to the 6 dB gain, about 1.995, with no ramp left running.
    processor.reset();
    EXPECT_FLOAT_EQ (gain.getCurrentValue(), juce::Decibels::decibelsToGain (6.0f));
    EXPECT_FALSE (gain.isSmoothing());
}

namespace
{
// The engine's parameter block, field by field as bits.
std::vector<std::uint32_t> parameterBlockOf (const SynthEngine& e)
{
    const float fields[] = {e.osc2PeriodRatio,
                            e.basePeriod,
                            e.osc2Mix,
                            e.noiseLevel,
                            e.amplitudePerVelocity,
                            e.outputGain.getTargetValue(),
                            e.ampAttackCoef,
                            e.ampDecayCoef,
                            e.ampSustain,
                            e.ampReleaseCoef,
                            (float) e.voiceCount,
                            e.velocitySensitivity,
                            e.velocityIgnored ? 1.0f : 0.0f,
                            e.lfoIncrement,
                            e.unisonVibrato,
                            e.osc2Vibrato,
                            (float) e.glideMode,
                            e.glideCoef,
                            e.glideBend,
                            e.cutoffBase,
                            e.resonance,
                            e.filterLfoAmount,
                            (float) e.filterType,
                            e.drive,
                            (float) e.lfoWaveform,
                            e.filterAttackCoef,
                            e.filterDecayCoef,
                            e.filterSustain,
                            e.filterReleaseCoef,
                            e.filterEnvAmount};

    // Comparing bits makes equality exact and lets a stray NaN show up: as floats, NaN would not
    // even equal itself. memcpy reads the bits without breaking the aliasing rules, and needs
    // float and uint32_t to be the same size.
    std::vector<std::uint32_t> bits (std::size (fields));
    std::memcpy (bits.data(), fields, sizeof (fields));
    return bits;
}
} // namespace

TEST (ParameterMapping, AValueThatIsNotANumberLeavesTheLastUsableOneInPlace)
{
    constexpr auto nan = std::numeric_limits<float>::quiet_NaN();
    PyxoAudioProcessor untouched;
    untouched.prepareToPlay (sampleRate, 256);
    untouched.updateParameters();
    // The reference for the first check in the loop, taken from a processor whose parameters were
    // never touched.
    const auto defaults = parameterBlockOf (untouched.engine);

    for (const auto& id : ParamIds::all)
    {
        SCOPED_TRACE (id.getParamID());
        // A new processor for each ID keeps the default as the last usable value until this
        // parameter is moved.
        PyxoAudioProcessor processor;
        processor.prepareToPlay (sampleRate, 256);
        auto& parameter = parameterOf (processor, id);

        // A choice turns any value into one of its items: only float parameters can hold one that is not a number.
        if (dynamic_cast<juce::AudioParameterFloat*> (&parameter) == nullptr)
            continue;

        // Before any usable value, the default stands in.
        parameter.setValueNotifyingHost (nan);
        processor.updateParameters();
        EXPECT_EQ (parameterBlockOf (processor.engine), defaults);

        // A normalised value, so 0.37 lies inside the range of every parameter whatever its units.
        parameter.setValueNotifyingHost (0.37f);
        processor.updateParameters();
        const auto moved = parameterBlockOf (processor.engine);
        // Guards the next check: if 0.37 changed nothing, falling back to the default would look
        // the same as keeping the last usable value.
        EXPECT_NE (moved, defaults);

        parameter.setValueNotifyingHost (nan);
        processor.updateParameters();
        // The block has to equal the moved one, not the defaults, which shows that the last usable
        // value was kept.
        EXPECT_EQ (parameterBlockOf (processor.engine), moved);

        // A reset starts at the usable level too.
        processor.reset();
        // A gain that is NaN or zero after the reset would spoil or mute the output from its first
        // sample.
        EXPECT_TRUE (std::isfinite (processor.engine.outputGain.getCurrentValue()));
        EXPECT_GT (processor.engine.outputGain.getCurrentValue(), 0.0f);
    }
}
