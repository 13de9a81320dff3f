#pragma once

#include <juce_dsp/juce_dsp.h>

// JUCE's ladder filter keeps its per-sample steps protected (its own process() wants audio blocks);
// a voice runs the filter one sample at a time, so it needs them public.
class VoiceLadderFilter : public juce::dsp::LadderFilter<float>
{
public:
    using juce::dsp::LadderFilter<float>::updateSmoothers;
    using juce::dsp::LadderFilter<float>::processSample;
};
