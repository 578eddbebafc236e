#include "synth/LfoPhase.h"

#include "dsp/SimdPath.h"

#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#define VF_LFO_LANES 1
#else
#define VF_LFO_LANES 0
#endif

namespace vf::synth
{
void LfoPhase::reset() noexcept
{
    phase = 0.0;
    finished = false;
    restart = true;
}

double LfoPhase::cyclePosition() const noexcept
{
    return finished ? 1.0 : phase - std::floor(phase);
}

bool loopingLfosRunHere() noexcept
{
    return VF_LFO_LANES && dsp::bestSimdPath() == dsp::SimdPath::avx2;
}

#if VF_LFO_LANES
namespace
{
/** Four LFOs from first on: advanceBy's looping path, each operation as it rounds there. */
__attribute__((target("avx2"), always_inline)) inline void advanceFour(LfoPhase* lfo, const LfoParams* settings, const double* step,
                                                 const float* tables, double s, unsigned lanes, float* values,
                                                 int first) noexcept
{
    constexpr int down = _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC;
    const __m256d phase = _mm256_set_pd(lfo[first + 3].phase, lfo[first + 2].phase, lfo[first + 1].phase,
                                        lfo[first].phase);
    const __m256d offset = _mm256_set_pd(settings[first + 3].phase, settings[first + 2].phase,
                                         settings[first + 1].phase, settings[first].phase);
    const __m128 output = _mm_set_ps(lfo[first + 3].output, lfo[first + 2].output, lfo[first + 1].output,
                                     lfo[first].output);

    // phase += step; phase = phase - floor(phase); position = (phase - floor(phase)) + offset.
    __m256d p = _mm256_add_pd(phase, _mm256_loadu_pd(step + first));
    p = _mm256_sub_pd(p, _mm256_round_pd(p, down));
    const __m256d position = _mm256_add_pd(_mm256_sub_pd(p, _mm256_round_pd(p, down)), offset);

    // readLfoTable: x = (position - floor(position)) * size, i = floor(x) limited to 0..size - 1.
    const __m256d x = _mm256_mul_pd(_mm256_sub_pd(position, _mm256_round_pd(position, down)),
                                    _mm256_set1_pd((double) lfoTableSize));
    __m128i i = _mm256_cvttpd_epi32(_mm256_round_pd(x, down));
    i = _mm_max_epi32(_mm_min_epi32(i, _mm_set1_epi32(lfoTableSize - 1)), _mm_setzero_si128());
    const __m128 fraction = _mm256_cvtpd_ps(_mm256_sub_pd(x, _mm256_cvtepi32_pd(i)));
    const __m128i at = _mm_add_epi32(i, _mm_setr_epi32(first * (lfoTableSize + 1), (first + 1) * (lfoTableSize + 1),
                                                       (first + 2) * (lfoTableSize + 1),
                                                       (first + 3) * (lfoTableSize + 1)));
    const __m128 left = _mm_i32gather_ps(tables, at, 4);
    const __m128 right = _mm_i32gather_ps(tables + 1, at, 4);
    const __m128 value = _mm_add_ps(left, _mm_mul_ps(_mm_sub_ps(right, left), fraction));

    // The slew: output += move < -maxStep ? -maxStep : (maxStep < move ? maxStep : move).
    const __m128 maxStep = _mm_set1_ps((float) (s / lfoFullScaleSlewSeconds));
    const __m128 minStep = _mm_xor_ps(maxStep, _mm_set1_ps(-0.0f));
    const __m128 move = _mm_sub_ps(value, output);
    __m128 limited = _mm_blendv_ps(move, maxStep, _mm_cmp_ps(maxStep, move, _CMP_LT_OQ));
    limited = _mm_blendv_ps(limited, minStep, _mm_cmp_ps(move, minStep, _CMP_LT_OQ));
    const __m128 next = _mm_add_ps(output, limited);

    alignas(32) double phases[4];
    alignas(16) float outputs[4];
    _mm256_store_pd(phases, p);
    _mm_store_ps(outputs, next);
    if (((lanes >> first) & 0x0fu) == 0x0fu)
    {
        _mm_storeu_ps(values + first, next);
        for (int j = 0; j < 4; ++j)
        {
            lfo[first + j].phase = phases[j];
            lfo[first + j].output = outputs[j];
        }
        return;
    }
    for (int j = 0; j < 4; ++j)
        if ((lanes >> (first + j)) & 1u)
        {
            lfo[first + j].phase = phases[j];
            lfo[first + j].output = outputs[j];
            values[first + j] = outputs[j];
        }
}
} // namespace

__attribute__((target("avx2"))) void advanceLoopingLfos(LfoPhase* lfo, const LfoParams* settings,
                                                        const double* step, const LfoTables& tables, double s,
                                                        unsigned lanes, float* values) noexcept
{
    static_assert(sizeof(LfoTables) == sizeof(float) * numLfoTables * (lfoTableSize + 1), "tables side by side");
    static_assert(numLfoTables == 8);
    const float* base = tables[0].data();
    if ((lanes & 0x0fu) != 0)
        advanceFour(lfo, settings, step, base, s, lanes, values, 0);
    if ((lanes & 0xf0u) != 0)
        advanceFour(lfo, settings, step, base, s, lanes, values, 4);
}
#else
void advanceLoopingLfos(LfoPhase*, const LfoParams*, const double*, const LfoTables&, double, unsigned,
                        float*) noexcept
{
}
#endif
} // namespace vf::synth
