#include "synth/LfoLanesSse2.h"

#if defined(__SSE2__) && (defined(__x86_64__) || defined(_M_X64))
#include <emmintrin.h>
#define VF_LFO_SSE2 1
#else
#define VF_LFO_SSE2 0
#endif

namespace vf::synth
{
bool loopingLfosSse2Built() noexcept
{
    return VF_LFO_SSE2 != 0;
}

#if VF_LFO_SSE2
namespace
{
/** std::floor of two doubles whose magnitudes are below 2^31 (the caller checks the range). */
inline __m128d floorPair(__m128d x) noexcept
{
    const __m128d t = _mm_cvtepi32_pd(_mm_cvttpd_epi32(x));
    const __m128d below = _mm_and_pd(_mm_cmpgt_pd(t, x), _mm_set1_pd(1.0));
    // The sign of x stays on a zero result, as floor(-0.0) is -0.0.
    return _mm_or_pd(_mm_sub_pd(t, below), _mm_and_pd(x, _mm_set1_pd(-0.0)));
}
} // namespace

bool advanceLoopingLfosSse2(LfoPhase* lfo, const LfoParams* settings, const double* step, const LfoTables& tables,
                            double s, unsigned lanes, float* values) noexcept
{
    static_assert(numLfoTables % 2 == 0);
    const __m128d limit = _mm_set1_pd(2147483647.0);
    const __m128d magnitude = _mm_castsi128_pd(_mm_set1_epi64x(0x7fffffffffffffffLL));
    alignas(16) double phases[numLfoTables];
    alignas(16) double xs[numLfoTables];
    alignas(16) int floors[numLfoTables + 2];
    int inRange = 3;
    for (int k = 0; k < numLfoTables; k += 2)
    {
        if (((lanes >> k) & 3u) == 0)
            continue;
        // phase += step; phase = phase - floor(phase); position = (phase - floor(phase)) + offset.
        const __m128d sum = _mm_add_pd(_mm_set_pd(lfo[k + 1].phase, lfo[k].phase), _mm_loadu_pd(step + k));
        const __m128d p = _mm_sub_pd(sum, floorPair(sum));
        const __m128d position =
            _mm_add_pd(_mm_sub_pd(p, floorPair(p)), _mm_set_pd(settings[k + 1].phase, settings[k].phase));
        // readLfoTable: x = (position - floor(position)) * size, then floor(x) as an int.
        const __m128d x = _mm_mul_pd(_mm_sub_pd(position, floorPair(position)), _mm_set1_pd((double) lfoTableSize));
        inRange &= _mm_movemask_pd(_mm_cmplt_pd(_mm_and_pd(sum, magnitude), limit)) &
                   _mm_movemask_pd(_mm_cmplt_pd(_mm_and_pd(position, magnitude), limit));
        _mm_store_pd(phases + k, p);
        _mm_store_pd(xs + k, x);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(floors + k), _mm_cvttpd_epi32(floorPair(x)));
    }
    if (inRange != 3)
        return false;

    // The table read's limits and interpolation, and the slew, one by one.
    const float maxStep = (float) (s / lfoFullScaleSlewSeconds);
    for (int k = 0; k < numLfoTables; ++k)
    {
        if (((lanes >> k) & 1u) == 0)
            continue;
        const LfoTable& table = tables[(size_t) k];
        const int f = floors[k];
        const int i = f < 0 ? 0 : (f > lfoTableSize - 1 ? lfoTableSize - 1 : f);
        const float value = table[(size_t) i] + (table[(size_t) i + 1] - table[(size_t) i]) * (float) (xs[k] - i);
        lfo[k].phase = phases[k];
        const float move = value - lfo[k].output;
        lfo[k].output += move < -maxStep ? -maxStep : (maxStep < move ? maxStep : move);
        values[k] = lfo[k].output;
    }
    return true;
}
#else
bool advanceLoopingLfosSse2(LfoPhase*, const LfoParams*, const double*, const LfoTables&, double, unsigned,
                            float*) noexcept
{
    return false;
}
#endif
} // namespace vf::synth
