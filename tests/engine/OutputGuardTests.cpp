#include "tests/engine/EngineTestHelpers.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

TEST (OutputGuard, ClipsFiniteLevelsAndSilencesBrokenBuffers)
{
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();

    struct Case
    {
        std::vector<float> in, out;
    };

    constexpr float limit = runawayOutputLevel;
    const float justBeyond = std::nextafter (limit, inf);

    // Every finite level up to the runaway limit is clipped; beyond it, or not finite, the buffer is silenced.
    const Case cases[] = {
        {{0.5f, 1.5f, -1.5f, 2.0f, -2.0f, -0.25f}, {0.5f, 1.0f, -1.0f, 1.0f, -1.0f, -0.25f}},
        {{2.5f, -7.0f, 40.0f, -600.0f, limit, -limit}, {1.0f, -1.0f, 1.0f, -1.0f, 1.0f, -1.0f}},
        {{0.5f, 1.5f, justBeyond, 0.1f}, {0.0f, 0.0f, 0.0f, 0.0f}},
        {{0.5f, -0.3f, -justBeyond}, {0.0f, 0.0f, 0.0f}},
        {{0.5f, 3.0e38f, 0.5f}, {0.0f, 0.0f, 0.0f}},
        {{1.5f, 0.2f, nan, 0.3f}, {0.0f, 0.0f, 0.0f, 0.0f}},
        {{inf, 0.2f}, {0.0f, 0.0f}},
        {{0.2f, -inf}, {0.0f, 0.0f}},
    };

    for (const auto& c : cases)
    {
        auto buffer = c.in;
        guardOutputBuffer (buffer.data(), (int) buffer.size());
        EXPECT_EQ (buffer, c.out);
    }

    guardOutputBuffer (nullptr, 10);
}

// A left channel beyond the runaway level is silenced for the whole call while the quieter right channel
// passes, clipped.
TEST (OutputGuard, GuardSilencesOnlyTheChannelThatBroke)
{
    auto probe = makeEngine (48000.0f);
    auto loud = makeEngine (48000.0f);
    noteOn (*probe, 30);
    noteOn (*loud, 30);

    std::vector<float> left, right;
    renderStereo (*probe, left, right, 2048, 2048);
    float peakLeft = 0.0f, peakRight = 0.0f;

    for (size_t i = 0; i < left.size(); ++i)
    {
        peakLeft = std::max (peakLeft, std::abs (left[i]));
        peakRight = std::max (peakRight, std::abs (right[i]));
    }

    ASSERT_GT (peakLeft, 0.0f);
    ASSERT_LT (peakRight / peakLeft, 0.8f);

    loud->outputGain.setCurrentAndTargetValue (1.1f * runawayOutputLevel / peakLeft);
    renderStereo (*loud, left, right, 2048, 2048);

    EXPECT_EQ (left, std::vector<float> (2048, 0.0f));
    EXPECT_EQ (*std::max_element (right.begin(), right.end()), 1.0f);
}

// With no voice sounding the output is zero times the gain; a gain that is not finite, or a ramp between
// finite gains whose step overflows, must still end in silence, not in NaNs.
TEST (OutputGuard, SilentOutputWithABrokenGainIsStillGuarded)
{
    constexpr float inf = std::numeric_limits<float>::infinity();
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    const std::pair<float, float> gains[] = {{inf, inf}, {nan, nan}, {-3.0e38f, 3.0e38f}};

    for (const auto& [from, to] : gains)
    {
        auto engine = makeEngine (48000.0f);
        engine->outputGain.setCurrentAndTargetValue (from);
        engine->outputGain.setTargetValue (to);
        std::vector<float> left, right;
        renderStereo (*engine, left, right, 300);
        EXPECT_EQ (left, std::vector<float> (300, 0.0f));
        EXPECT_EQ (right, std::vector<float> (300, 0.0f));
    }
}

// A NaN, an infinity or a runaway level in one channel of one span silences exactly that span of that
// channel: the other channel and the spans before and after come out as from an engine that never broke.
TEST (OutputGuard, SilencesExactlyTheBrokenSpanAndChannel)
{
    constexpr float inf = std::numeric_limits<float>::infinity();
    const float brokenPans[] = {std::numeric_limits<float>::quiet_NaN(), inf, -inf, 1.0e9f};

    for (const float brokenPan : brokenPans)
    {
        SCOPED_TRACE (brokenPan);
        ParameterValues values;
        values.outputLevel = 6.0f;
        auto clean = makeEngine (48000.0f, values);
        auto broken = makeEngine (48000.0f, values);
        noteOn (*clean, 60, 127);
        noteOn (*broken, 60, 127);

        const int spans[] = {300, 77, 200};
        std::vector<float> cleanLeft (600), cleanRight (600), left (600), right (600);
        int start = 0;

        for (int s = 0; s < 3; ++s)
        {
            const float pan = broken->voices[0].panLeft;

            if (s == 1)
                broken->voices[0].panLeft = brokenPan;

            clean->renderBlock (cleanLeft.data() + start, cleanRight.data() + start, spans[s]);
            broken->renderBlock (left.data() + start, right.data() + start, spans[s]);
            broken->voices[0].panLeft = pan;
            start += spans[s];
        }

        for (int i = 0; i < start; ++i)
        {
            const bool inBrokenSpan = i >= spans[0] && i < spans[0] + spans[1];
            ASSERT_TRUE (sameBits (left[(size_t) i], inBrokenSpan ? 0.0f : cleanLeft[(size_t) i])) << "sample " << i;
            ASSERT_TRUE (sameBits (right[(size_t) i], cleanRight[(size_t) i])) << "sample " << i;
        }

        EXPECT_GT (*std::max_element (cleanLeft.begin() + spans[0], cleanLeft.begin() + spans[0] + spans[1]), 0.1f);
    }
}
