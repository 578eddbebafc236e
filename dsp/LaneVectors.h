// The vectors every lane kernel body is written on: the including file defines VF_LANES (1, 2 or
// 4) and includes this at the top of a body that is itself included inside a namespace of its own
// per path. One lane is a plain double, so that the scalar build is the reference arithmetic.

constexpr int W = VF_LANES;
#if VF_LANES == 1
using V = double;
using Mask = bool;
#else
typedef double V __attribute__((vector_size(8 * VF_LANES)));
typedef long long Mask __attribute__((vector_size(8 * VF_LANES)));
#endif

template <typename T> inline double get(const T& v, int lane) noexcept
{
    if constexpr (W == 1)
        return v;
    else
        return v[lane];
}

template <typename T> inline void put(T& v, int lane, double x) noexcept
{
    if constexpr (W == 1)
        v = x;
    else
        v[lane] = x;
}
