/*
 * Looks through a synth engine's fields and rendered samples for numbers that are not finite or
 * lie outside their limits, and describes the first one found. The engine check passes every value
 * through one Checker, going from engine-wide fields to each voice, its oscillators and its
 * envelopes. The Checker keeps the first problem and ignores later ones, so the order of the calls
 * decides which fault is reported. An empty string means that nothing was found.
 */
#include "tests/hardening/EngineStateCheck.h"

#include <cmath>
#include <limits>

namespace
{
// Collects at most one problem, so callers can run a long list of checks without testing the
// result after each.
class Checker
{
public:
    // A voice or osc of -1 means the value belongs to no voice or oscillator, and report leaves
    // that part out.
    void finite (const char* name, float value, int voice = -1, int osc = -1)
    {
        if (problem.empty() && ! std::isfinite (value))
            report (name, value, voice, osc);
    }

    void within (const char* name, float value, float low, float high, int voice = -1, int osc = -1)
    {
        // Written as a negated "inside" test so that NaN, which compares false with both bounds,
        // is reported too. Both bounds are themselves allowed.
        if (problem.empty() && ! (value >= low && value <= high))
            report (name, value, voice, osc);
    }

    void oscillator (const SawOscillator& o, int voice, int osc)
    {
        finite ("osc.period", o.period, voice, osc);
        finite ("osc.amplitude", o.amplitude, voice, osc);
        finite ("osc.vibratoFactor", o.vibratoFactor, voice, osc);
        finite ("osc.increment", o.increment, voice, osc);
        // A phase may start outside one cycle, but it must stay a number the oscillator can step back from.
        finite ("osc.phase", o.phase, voice, osc);
    }

    // All six fields are reported under the envelope's name, so a message tells which envelope and
    // value are broken but not which field.
    void envelope (const char* name, const Envelope& e, int voice)
    {
        // Levels stay at or above 0; the filter envelope's sustain may lie above its attack peak.
        within (name, e.level, 0.0f, std::numeric_limits<float>::max(), voice);
        // Only finiteness is required of these, so negative values pass.
        finite (name, e.target, voice);
        finite (name, e.coef, voice);
        finite (name, e.decayCoef, voice);
        finite (name, e.sustain, voice);
        finite (name, e.releaseCoef, voice);
    }

    std::string problem;

private:
    // Builds texts such as "panLeft of voice 2 is 1.500000". Voice and oscillator numbers count
    // from 0.
    void report (const char* name, float value, int voice, int osc)
    {
        problem = name;
        if (voice >= 0)
            problem += " of voice " + std::to_string (voice);
        if (osc >= 0)
            problem += ", oscillator " + std::to_string (osc);
        problem += " is " + std::to_string (value);
    }
};
} // namespace

std::string findBrokenEngineState (const SynthEngine& engine)
{
    Checker c;

    c.finite ("outputGain", engine.outputGain.getCurrentValue());
    c.finite ("outputGain target", engine.outputGain.getTargetValue());
    // The upper bound is one full turn in radians, and a phase exactly on it passes.
    c.within ("lfoPhase", engine.lfoPhase, 0.0f, 6.2831855f);
    c.finite ("modWheel", engine.modWheel);
    c.finite ("resonanceControllerFactor", engine.resonanceControllerFactor);
    c.finite ("channelPressure", engine.channelPressure);
    c.finite ("brightness", engine.brightness);
    c.finite ("filterModulation", engine.filterModulation);
    c.finite ("pitchBendFactor", engine.pitchBendFactor);
    c.finite ("noiseState", engine.noiseState);
    c.within ("controlCountdown", (float) engine.controlCountdown, 0.0f, 32.0f);

    int v = 0;
    for (const auto& voice : engine.voices)
    {
        c.finite ("period", voice.period, v);
        c.finite ("targetPeriod", voice.targetPeriod, v);
        c.within ("panLeft", voice.panLeft, 0.0f, 1.0f, v);
        c.within ("panRight", voice.panRight, 0.0f, 1.0f, v);
        c.finite ("glideCoef", voice.glideCoef, v);
        c.finite ("cutoffFactor", voice.cutoffFactor, v);
        c.finite ("resonance", voice.resonance, v);
        c.finite ("pitchBendFactor", voice.pitchBendFactor, v);
        c.finite ("filterEnvAmount", voice.filterEnvAmount, v);
        c.finite ("drive", voice.drive, v);
        c.finite ("bank.period", voice.oscillators.period, v);
        c.finite ("bank.amplitude", voice.oscillators.amplitude, v);
        c.finite ("bank.vibratoFactor", voice.oscillators.vibratoFactor, v);

        int o = 0;
        for (const auto* osc : voice.oscillators.oscillators)
            c.oscillator (*osc, v, o++);

        // The bank's oscillators are numbered from 0 by the loop; osc2 stands outside the bank and
        // carries the fixed label 7.
        c.oscillator (voice.osc2, v, 7);
        c.envelope ("ampEnv", voice.ampEnv, v);
        c.envelope ("filterEnv", voice.filterEnv, v);
        ++v;
    }

    return c.problem;
}

// Channels are searched one after another, so the sample named is the first bad one of the lowest
// bad channel, not necessarily the earliest in time. With zero channels or zero samples nothing is
// read and the result is empty.
std::string findBrokenOutput (const float* const* channels, int numChannels, int numSamples)
{
    for (int ch = 0; ch < numChannels; ++ch)
        for (int i = 0; i < numSamples; ++i)
            if (const auto x = channels[ch][i]; ! (x >= -1.0f && x <= 1.0f))
                return "sample " + std::to_string (i) + " of channel " + std::to_string (ch) + " is " +
                       std::to_string (x);

    return {};
}
