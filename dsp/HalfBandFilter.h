#pragma once

#include <array>
#include <cstddef>

namespace vf::dsp
{
/** Steep set: flat within 0.0001 dB up to 0.23 of the higher rate, 100 dB down from 0.28. */
inline constexpr std::array<double, 8> halfBandCoefs8 = {0.039713510852647974, 0.1473824125271504, 0.2953528286893243,
                                                         0.45400221644076466,  0.6026548170555691, 0.7326718054291288,
                                                         0.8452668747704608,   0.9482809180287407};

/** Light set: flat within 0.0002 dB up to 0.21 of the higher rate, 96 dB down from 0.32. */
inline constexpr std::array<double, 5> halfBandCoefs5 = {0.04656916346496919, 0.17517164448679415, 0.36100641161279107,
                                                         0.5838897102132268, 0.845078492807478};

/** A polyphase half-band filter of two chains of first-order allpass sections (the even and the
    odd coefficients), used to double a rate or to halve four times the rate to two. Each
    coefficient owns one state pair, whichever direction the filter runs. One channel, one stage.
    N is 8 (halfBandCoefs8) or 5 (halfBandCoefs5). */
template <size_t N> struct HalfBandFilter
{
    static_assert(N == 8 || N == 5, "only the two fixed coefficient sets exist");

    static constexpr const std::array<double, N>& coefs() noexcept
    {
        if constexpr (N == 8)
            return halfBandCoefs8;
        else
            return halfBandCoefs5;
    }

    /** One sample in, two out at the doubled rate (y0 first). */
    void upsample(float x, float& y0, float& y1) noexcept
    {
        y0 = static_cast<float>(runChain(0, x));
        y1 = static_cast<float>(runChain(1, x));
    }

    /** Two consecutive samples in (x0 first), one out at half the rate. */
    float decimate(float x0, float x1) noexcept
    {
        const double a = runChain(0, x1);
        const double b = runChain(1, x0);
        return static_cast<float>((a + b) * 0.5);
    }

    void reset() noexcept
    {
        prevIn.fill(0.0);
        prevOut.fill(0.0);
    }

    std::array<double, N> prevIn{};
    std::array<double, N> prevOut{};

    /** A left and a right filter's states side by side as lanes [0] and [1]: two independent
        chains in one loop, which the processor overlaps (and a compiler may run as one vector
        operation). Each lane does exactly the arithmetic of the filter's own chain. */
    struct Pair
    {
        Pair(const HalfBandFilter& l, const HalfBandFilter& r) noexcept
        {
            for (size_t i = 0; i < N; ++i)
            {
                in[i][0] = l.prevIn[i];
                in[i][1] = r.prevIn[i];
                out[i][0] = l.prevOut[i];
                out[i][1] = r.prevOut[i];
            }
        }

        void store(HalfBandFilter& l, HalfBandFilter& r) const noexcept
        {
            for (size_t i = 0; i < N; ++i)
            {
                l.prevIn[i] = in[i][0];
                r.prevIn[i] = in[i][1];
                l.prevOut[i] = out[i][0];
                r.prevOut[i] = out[i][1];
            }
        }

        /** Both lanes' x through the sections first, first + 2, ... in order. */
        void runChain(size_t first, double* x) noexcept
        {
            const auto& c = coefs();
            for (size_t i = first; i < N; i += 2)
                for (int lane = 0; lane < 2; ++lane)
                {
                    const double y = (x[lane] - out[i][lane]) * c[i] + in[i][lane];
                    in[i][lane] = x[lane];
                    out[i][lane] = y;
                    x[lane] = y;
                }
        }

        double in[N][2];
        double out[N][2];
    };

private:
    /** Runs x through the sections first, first + 2, ... in order. */
    double runChain(size_t first, double x) noexcept
    {
        const auto& c = coefs();
        for (size_t i = first; i < N; i += 2)
        {
            const double y = (x - prevOut[i]) * c[i] + prevIn[i];
            prevIn[i] = x;
            prevOut[i] = y;
            x = y;
        }
        return x;
    }
};

/** Stereo block doubling, each channel through its own filter: each input holds n samples,
    each output receives 2n, exactly as upsample gives them. */
template <size_t N>
void upsamplePair(HalfBandFilter<N>& left, HalfBandFilter<N>& right, const float* leftIn, const float* rightIn,
                  float* leftOut, float* rightOut, int n) noexcept
{
    typename HalfBandFilter<N>::Pair pair(left, right);
    for (int i = 0; i < n; ++i)
        for (size_t chain = 0; chain < 2; ++chain)
        {
            double x[2] = {leftIn[i], rightIn[i]};
            pair.runChain(chain, x);
            leftOut[2 * i + (int) chain] = static_cast<float>(x[0]);
            rightOut[2 * i + (int) chain] = static_cast<float>(x[1]);
        }
    pair.store(left, right);
}

/** Stereo block halving from four to two times the rate with the light set: each input holds 2n
    samples, each output receives n. */
void halfBandDecimate(HalfBandFilter<5>& left, HalfBandFilter<5>& right, const float* leftIn, const float* rightIn,
                      float* leftOut, float* rightOut, int n) noexcept;
} // namespace vf::dsp
