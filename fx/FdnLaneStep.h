// The reverb network's step over two (SSE2) or four (AVX2) lines at once, with GCC's vector
// types. Included by FdnLines.cpp alone, inside its unnamed namespace, after the constants and
// the write helpers it shares with the reference step; the AVX2 instance is inlined into a
// function built for AVX2, the SSE2 one into the baseline build. Each lane does the reference
// step's arithmetic for its line in the same order, so every width gives the same bits.
#pragma once

typedef double Pair __attribute__((vector_size(16)));

/** The vector types of a step over W lines at once. */
template <int W> struct Lanes
{
    typedef double V __attribute__((vector_size(8 * W)));
    typedef int64_t Mask __attribute__((vector_size(8 * W)));
    typedef uint64_t Bits __attribute__((vector_size(8 * W)));
    typedef int32_t Whole __attribute__((vector_size(4 * W)));
    typedef uint32_t Index __attribute__((vector_size(4 * W)));
};

template <typename T> VF_FDN_INLINE T load(const void* p) noexcept
{
    T v;
    __builtin_memcpy(&v, p, sizeof v);
    return v;
}

template <typename T> VF_FDN_INLINE void store(void* p, const T& v) noexcept
{
    __builtin_memcpy(p, &v, sizeof v);
}

// The helpers below take vectors by reference: four-lane vectors by value would be AVX arguments
// of functions built without AVX (they are all inlined, but GCC notes the ABI change).

/** Lanes below the flush level become 0, as flushTiny does. */
template <int W> VF_FDN_INLINE void flushLanes(typename Lanes<W>::V& v) noexcept
{
    using L = Lanes<W>;
    const typename L::V magnitudes = (typename L::V)((typename L::Bits) v & ~signBit);
    const typename L::Mask below = magnitudes < tiny;
    v = (typename L::V)((typename L::Mask) v & ~below);
}

/** Max then min in clampTo's order. */
template <int W>
VF_FDN_INLINE void clampLanes(typename Lanes<W>::V& v, const typename Lanes<W>::V& lo, const typename Lanes<W>::V& hi) noexcept
{
    const typename Lanes<W>::V above = v < lo ? lo : v;
    v = hi < above ? hi : above;
}

/** The four neighbours of every line's read, from the four consecutive values at each line's
    `from`: tap[0] the newest (written g - 1 samples ago) to tap[3] the oldest (g + 2 ago). */
template <int W>
VF_FDN_INLINE void loadTaps(const double* const (&from)[W], typename Lanes<W>::V (&tap)[4]) noexcept
{
    if constexpr (W == 4)
    {
        using V = typename Lanes<4>::V;
        const V a = __builtin_shufflevector(load<Pair>(from[0]), load<Pair>(from[2]), 0, 1, 2, 3);
        const V b = __builtin_shufflevector(load<Pair>(from[1]), load<Pair>(from[3]), 0, 1, 2, 3);
        const V c = __builtin_shufflevector(load<Pair>(from[0] + 2), load<Pair>(from[2] + 2), 0, 1, 2, 3);
        const V d = __builtin_shufflevector(load<Pair>(from[1] + 2), load<Pair>(from[3] + 2), 0, 1, 2, 3);
        tap[3] = __builtin_shufflevector(a, b, 0, 4, 2, 6);
        tap[2] = __builtin_shufflevector(a, b, 1, 5, 3, 7);
        tap[1] = __builtin_shufflevector(c, d, 0, 4, 2, 6);
        tap[0] = __builtin_shufflevector(c, d, 1, 5, 3, 7);
    }
    else
    {
        static_assert(W == 2, "two or four lanes");
        const Pair a = load<Pair>(from[0]), b = load<Pair>(from[1]);
        const Pair c = load<Pair>(from[0] + 2), d = load<Pair>(from[1] + 2);
        tap[3] = __builtin_shufflevector(a, b, 0, 2);
        tap[2] = __builtin_shufflevector(a, b, 1, 3);
        tap[1] = __builtin_shufflevector(c, d, 0, 2);
        tap[0] = __builtin_shufflevector(c, d, 1, 3);
    }
}

/** The butterflies of one Hadamard stage whose pairs lie inside a vector: span 1 or 2. */
template <int W, int span> VF_FDN_INLINE void butterflyInside(typename Lanes<W>::V& x) noexcept
{
    using V = typename Lanes<W>::V;
    if constexpr (W == 4 && span == 1)
    {
        const V swapped = __builtin_shufflevector(x, x, 1, 0, 3, 2);
        x = __builtin_shufflevector(x + swapped, swapped - x, 0, 5, 2, 7);
    }
    else if constexpr (W == 4 && span == 2)
    {
        const V swapped = __builtin_shufflevector(x, x, 2, 3, 0, 1);
        x = __builtin_shufflevector(x + swapped, swapped - x, 0, 1, 6, 7);
    }
    else
    {
        static_assert(W == 2 && span == 1, "pairs inside the vector");
        const V swapped = __builtin_shufflevector(x, x, 1, 0);
        x = __builtin_shufflevector(x + swapped, swapped - x, 0, 3);
    }
}

/** The step over W lines at once: the reference's arithmetic, lane for line. Settled: every
    line's delay sits at its length, so the glide moves nothing. InRange: settled, and no
    modulation takes a read outside 4..maxDelay, so the clamp gives back the position. */
template <int W, bool Settled, bool InRange> struct VectorStep
{
    using L = Lanes<W>;
    using V = typename L::V;
    static constexpr int vectors = numLines / W;

    FdnLines& lines;
    double depth;

    template <bool wantActive>
    VF_FDN_INLINE bool step(uint32_t writeCount, double x, bool rotate, double& left, double& right) noexcept
    {
        if (rotate)
            for (int q = 0; q < vectors; ++q)
            {
                const V c = load<V>(lines.modCos + q * W), s = load<V>(lines.modSin + q * W);
                const V stepC = load<V>(lines.stepCos + q * W), stepS = load<V>(lines.stepSin + q * W);
                store(lines.modCos + q * W, c * stepC - s * stepS);
                store(lines.modSin + q * W, s * stepC + c * stepS);
            }

        double* storage = lines.storage.data();
        V v[vectors];
        typename L::Bits nonZero = {};
        // Unrolled: the vectors' steps interleave.
#pragma GCC unroll 8
        for (int q = 0; q < vectors; ++q)
        {
            const int j = q * W;
            // A settled delay glides by exactly 0: smoothed + 0 is smoothed.
            V glided = load<V>(lines.smoothedLength + j);
            if constexpr (!Settled)
            {
                const V target = __builtin_convertvector(load<typename L::Whole>(lines.length + j), V);
                V move = target - glided;
                clampLanes<W>(move, V{} - 0.05, V{} + 0.05);
                const V moved = glided + move;
                glided = glided > 0.0 ? moved : target;
                store(lines.smoothedLength + j, glided);
            }
            V p = glided + load<V>(lines.modSin + j) * depth;
            if constexpr (!InRange)
                clampLanes<W>(p, V{} + 4.0, load<V>(lines.maxDelay + j));
            const typename L::Whole g = __builtin_convertvector(p, typename L::Whole); // p >= 4: the floor
            const V t = p - __builtin_convertvector(g, V);
            const V tMinus1 = t - 1.0, tMinus2 = t - 2.0, tPlus1 = t + 1.0;
            const V plusTimesT = tPlus1 * t; // (t + 1) t and t (t + 1) round alike
            const V weight0 = -t * tMinus1 * tMinus2 * sixth;
            const V weight1 = tPlus1 * tMinus1 * tMinus2 * 0.5;
            const V weight2 = plusTimesT * tMinus2 * 0.5;
            const V weight3 = plusTimesT * tMinus1 * sixth;

            // The oldest neighbour's position; the other three follow it in memory.
            using Index = typename L::Index;
            const Index back = (Index) g + 2u;
            const Index oldest = ((writeCount - back) & load<Index>(lines.mask + j)) + load<Index>(lines.offset + j);
            const double* from[W];
            for (int lane = 0; lane < W; ++lane)
                from[lane] = storage + oldest[lane];
            V tap[4];
            loadTaps<W>(from, tap);
            const V y = weight0 * tap[0] + weight1 * tap[1] - weight2 * tap[2] + weight3 * tap[3];

            const V lowState = load<V>(lines.lowState + j), highState = load<V>(lines.highState + j);
            V low = lowState + (y - lowState) * load<V>(lines.lowCoef + j);
            V upper = highState + (y - highState) * load<V>(lines.highCoef + j);
            flushLanes<W>(low);
            flushLanes<W>(upper);
            store(lines.lowState + j, low);
            store(lines.highState + j, upper);
            const V high = y - upper;
            const V mid = y - low - high;
            v[q] = low * load<V>(lines.gainLow + j) + mid * load<V>(lines.gainMid + j) + high * load<V>(lines.gainHigh + j);
            flushLanes<W>(v[q]);
            if constexpr (wantActive)
                nonZero |= (typename L::Bits) v[q] | (typename L::Bits) low | (typename L::Bits) upper;
        }
        bool active = false;
        if constexpr (wantActive)
            for (int lane = 0; lane < W; ++lane)
                active = active || (nonZero[lane] & ~signBit) != 0;

        // Left from the even lines, right from the odd ones, each summed in line order: a pair
        // (even, odd) a step, the subtractions as additions of the negated value.
        Pair sum = {};
        for (int q = 0; q < vectors; ++q)
            for (int pair = 0; pair < W / 2; ++pair)
            {
                const int m = q * W / 2 + pair;
                Pair line;
                if constexpr (W == 4)
                    line = pair == 0 ? __builtin_shufflevector(v[q], v[q], 0, 1)
                                     : __builtin_shufflevector(v[q], v[q], 2, 3);
                else
                    line = v[q];
                if (m == 0)
                    sum = line;
                else
                    sum += line * Pair{outputSigns[0][m], outputSigns[1][m]};
            }
        sum *= outputScale;
        left = sum[0];
        right = sum[1];

        // The Hadamard transform: spans inside a vector, then between vectors.
        for (int q = 0; q < vectors; ++q)
        {
            butterflyInside<W, 1>(v[q]);
            if constexpr (W == 4)
                butterflyInside<W, 2>(v[q]);
        }
        butterflyBetween<1>(v);
        butterflyBetween<2>(v);
        butterflyBetween<4>(v);
        // Feedback: output k goes to the line it feeds (the permutation is in the write
        // addresses) with that line's sign; the scale 0.25 and the sign are one exact factor.
        // The input enters at a quarter level, + on even lines and - on odd ones, then the
        // offset of the opposite sign.
        const double quarter = 0.25 * x;
        alignas(64) double w[numLines];
        for (int q = 0; q < vectors; ++q)
        {
            V scale, input, offset;
            for (int lane = 0; lane < W; ++lane)
            {
                const int j = fed.line[q * W + lane];
                scale[lane] = 0.25 * feedbackSign[j];
                input[lane] = j % 2 == 0 ? quarter : -quarter;
                offset[lane] = j % 2 == 0 ? -antiDenormal : antiDenormal;
            }
            V u = v[q] * scale;
            flushLanes<W>(u);
            store(w + q * W, u + input + offset);
        }
        using Index = typename L::Index;
        alignas(64) int32_t at[numLines];
        for (int q = 0; q < vectors; ++q)
            store(at + q * W, (writeCount & load<Index>(lines.feedMask + q * W)) + load<Index>(lines.feedOffset + q * W));
        for (int k = 0; k < numLines; ++k)
            storage[at[k]] = w[k];
        if (writesNearStart(lines, writeCount))
            writeGuards(lines, writeCount, w, fed.line);
        return active;
    }

    /** One Hadamard stage whose pairs lie `apart` vectors apart (none when that is the width).
        Its butterflies are disjoint; the loop has a fixed count, so it unrolls and the vectors
        stay in registers (a loop over the stages kept the narrow path's eight in memory). */
    template <int apart> static VF_FDN_INLINE void butterflyBetween(V (&v)[vectors]) noexcept
    {
        if constexpr (apart < vectors)
        {
#pragma GCC unroll 8
            for (int k = 0; k < vectors / 2; ++k)
            {
                const int q = (k / apart) * 2 * apart + k % apart;
                const V a = v[q], b = v[q + apart];
                v[q] = a + b;
                v[q + apart] = a - b;
            }
        }
    }

    // The signs of the even (left) and odd (right) lines in the output sums, pair m = lines 2m, 2m + 1.
    static constexpr double outputSigns[2][8] = {{1, -1, 1, 1, -1, 1, -1, -1}, {1, 1, -1, 1, -1, -1, 1, -1}};
};
