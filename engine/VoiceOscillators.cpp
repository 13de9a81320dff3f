/*
 * Mixes one voice's oscillators into out: the average of the unison saws, minus the second saw,
 * plus the caller's noise. The SSE2 form loads the oscillators into two groups of four lanes,
 * steps them through the whole span into a table, writes the phases back and only then sums the
 * table. It adds in the same order as renderScalar(), because float addition rounds differently in
 * another order. Without SSE2, render() is the scalar loop itself.
 */
#include "engine/VoiceOscillators.h"

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#define PYXO_OSCILLATORS_SSE2 1
#include <emmintrin.h>
#else
#define PYXO_OSCILLATORS_SSE2 0
#endif

namespace
{
// Stands for division by the unison count, so it must change with that count, as must the lane
// layout in render().
constexpr float oneSeventh = 0.14285715f;
}

void VoiceOscillators::renderScalar (OscillatorBank& bank, SawOscillator& osc2, const float* noise, float* out,
                                     int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        float sum = 0.0f;

        for (int k = 0; k < OscillatorBank::numOscillators; ++k)
            sum += bank[k].nextSample();

        const float unison = sum * oneSeventh;
        out[i] = unison - osc2.nextSample() + noise[i];
    }
}

#if PYXO_OSCILLATORS_SSE2

namespace
{
// Working copy of four oscillators. Only phase changes while rendering; dt is the fraction of a
// cycle covered by one sample.
struct SawLanes
{
    __m128 phase, increment, dt, oneMinusDt, amplitude;

    // Four SawOscillator::nextSample() calls at once: both PolyBLEP branches are computed and chosen by
    // masks; a lane outside both gets a correction of +0, as the scalar form does.
    inline __m128 next() noexcept
    {
        const __m128 twoPi = _mm_set1_ps (SawOscillator::twoPi);
        const __m128 one = _mm_set1_ps (1.0f);
        const __m128 two = _mm_set1_ps (2.0f);

        const __m128 t = _mm_div_ps (phase, twoPi);
        const __m128 below = _mm_cmplt_ps (t, dt);
        // Excluding lanes already in below keeps the two masks disjoint, which lets the results be
        // merged with a plain OR.
        const __m128 above = _mm_andnot_ps (below, _mm_cmpgt_ps (t, oneMinusDt));
        __m128 correction = _mm_setzero_ps();

        // Only a few samples per cycle lie in a correction region, so the division is usually skipped.
        if (_mm_movemask_ps (_mm_or_ps (below, above)) != 0)
        {
            const __m128 numerator = _mm_or_ps (_mm_and_ps (below, t), _mm_andnot_ps (below, _mm_sub_ps (t, one)));
            // With t = 0.01 and dt = 0.02, x is 0.5 and the correction -0.25, so the saw gives
            // -0.73 instead of -0.98 before scaling. A lane with dt 0 divides by zero here, but
            // its masks are clear and discard the result.
            const __m128 x = _mm_div_ps (numerator, dt);
            const __m128 xx = _mm_mul_ps (x, x);
            const __m128 twoX = _mm_mul_ps (two, x);
            const __m128 rising = _mm_sub_ps (_mm_sub_ps (twoX, xx), one);
            const __m128 falling = _mm_add_ps (_mm_add_ps (xx, twoX), one);
            correction = _mm_or_ps (_mm_and_ps (below, rising), _mm_and_ps (above, falling));
        }

        const __m128 advanced = _mm_add_ps (phase, increment);
        // At most one cycle is subtracted, so the increment must stay below twoPi to keep the
        // phase in range.
        phase = _mm_sub_ps (advanced, _mm_and_ps (_mm_cmpge_ps (advanced, twoPi), twoPi));

        return _mm_mul_ps (_mm_sub_ps (_mm_sub_ps (_mm_mul_ps (two, t), one), correction), amplitude);
    }
};

inline SawLanes loadLanes (SawOscillator& a, SawOscillator& b, SawOscillator& c, SawOscillator& d) noexcept
{
    SawLanes lanes;
    lanes.phase = _mm_setr_ps (a.phase, b.phase, c.phase, d.phase);
    lanes.increment = _mm_setr_ps (a.increment, b.increment, c.increment, d.increment);
    lanes.dt = _mm_div_ps (lanes.increment, _mm_set1_ps (SawOscillator::twoPi));
    lanes.oneMinusDt = _mm_sub_ps (_mm_set1_ps (1.0f), lanes.dt);
    lanes.amplitude = _mm_setr_ps (a.amplitude, b.amplitude, c.amplitude, d.amplitude);
    return lanes;
}

// Until this runs, the oscillators still hold the phases from the start of the span.
inline void storePhases (const SawLanes& lanes, SawOscillator& a, SawOscillator& b, SawOscillator& c,
                         SawOscillator& d) noexcept
{
    alignas (16) float phases[4];
    _mm_store_ps (phases, lanes.phase);
    a.phase = phases[0];
    b.phase = phases[1];
    c.phase = phases[2];
    d.phase = phases[3];
}
} // namespace

void VoiceOscillators::render (OscillatorBank& bank, SawOscillator& osc2, const float* noise, float* out,
                               int numSamples) noexcept
{
    // The table below has room for maxSamples rows, so the caller has to split longer spans.
    jassert (numSamples <= maxSamples);

    // Lanes 0..3: unison 0..3; lanes 4..7: unison 4..6 and the second oscillator.
    auto low = loadLanes (bank[0], bank[1], bank[2], bank[3]);
    auto high = loadLanes (bank[4], bank[5], bank[6], osc2);

    // One row per sample, one column per lane. A row is 32 bytes, so both of its halves stay
    // aligned for the 16-byte loads and stores.
    alignas (16) float rows[maxSamples][8];

    for (int i = 0; i < numSamples; ++i)
    {
        _mm_store_ps (rows[i], low.next());
        _mm_store_ps (rows[i] + 4, high.next());
    }

    storePhases (low, bank[0], bank[1], bank[2], bank[3]);
    storePhases (high, bank[4], bank[5], bank[6], osc2);

    // Four samples at a time, transposed so that each register holds one oscillator: the sum then runs
    // in oscillator order for every sample, exactly as the scalar form adds.
    const __m128 scale = _mm_set1_ps (oneSeventh);
    int i = 0;

    for (; i + 4 <= numSamples; i += 4)
    {
        __m128 o0 = _mm_load_ps (rows[i]);
        __m128 o1 = _mm_load_ps (rows[i + 1]);
        __m128 o2 = _mm_load_ps (rows[i + 2]);
        __m128 o3 = _mm_load_ps (rows[i + 3]);
        _MM_TRANSPOSE4_PS (o0, o1, o2, o3);

        // These start as the upper halves of four rows; after the transpose, second holds osc2
        // alone and stays out of the unison sum.
        __m128 o4 = _mm_load_ps (rows[i] + 4);
        __m128 o5 = _mm_load_ps (rows[i + 1] + 4);
        __m128 o6 = _mm_load_ps (rows[i + 2] + 4);
        __m128 second = _mm_load_ps (rows[i + 3] + 4);
        _MM_TRANSPOSE4_PS (o4, o5, o6, second);

        // Starts from zero as the scalar sum does, which also turns a first term of -0 into +0.
        __m128 sum = _mm_add_ps (_mm_setzero_ps(), o0);
        sum = _mm_add_ps (sum, o1);
        sum = _mm_add_ps (sum, o2);
        sum = _mm_add_ps (sum, o3);
        sum = _mm_add_ps (sum, o4);
        sum = _mm_add_ps (sum, o5);
        sum = _mm_add_ps (sum, o6);

        const __m128 unison = _mm_mul_ps (sum, scale);
        // out and noise may have any alignment, hence the unaligned accesses.
        _mm_storeu_ps (out + i, _mm_add_ps (_mm_sub_ps (unison, second), _mm_loadu_ps (noise + i)));
    }

    // Handles the zero to three samples left over: of 10, the loop above takes 0..7 and this one 8
    // and 9.
    for (; i < numSamples; ++i)
    {
        float sum = 0.0f;

        for (int k = 0; k < OscillatorBank::numOscillators; ++k)
            sum += rows[i][k];

        out[i] = sum * oneSeventh - rows[i][7] + noise[i];
    }
}

#else

void VoiceOscillators::render (OscillatorBank& bank, SawOscillator& osc2, const float* noise, float* out,
                               int numSamples) noexcept
{
    renderScalar (bank, osc2, noise, out, numSamples);
}

#endif
