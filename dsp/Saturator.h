#pragma once

namespace vf::dsp
{
namespace detail
{
template <typename T> T tanhPadeOf(T x) noexcept
{
    if (x > T(4.97))
        return T(1);
    if (x < T(-4.97))
        return T(-1);
    const T x2 = x * x;
    const T x4 = x2 * x2;
    const T x6 = x4 * x2;
    const T y =
        x * (x6 + T(378) * x4 + T(17325) * x2 + T(135135)) / (T(28) * x6 + T(3150) * x4 + T(62370) * x2 + T(135135));
    return y > T(1) ? T(1) : (y < T(-1) ? T(-1) : y);
}
} // namespace detail

/** The instrument's saturator: a rational (Padé) tanh, exactly +-1 beyond +-4.97. Shared by the
    filter models and the drive unit. */
inline float tanhPade(float x) noexcept
{
    return detail::tanhPadeOf(x);
}

/** The same curve in double precision, for the ladder's feedback path. */
inline double tanhPade(double x) noexcept
{
    return detail::tanhPadeOf(x);
}

/** Input drive of the filter models: unity gain for small signals, up to ten times into the curve. */
inline float driveInput(float x, float drive) noexcept
{
    if (!(drive > 0.0f))
        return x;
    const float pre = 9.0f * drive + 1.0f;
    return tanhPade(pre * x) / pre;
}
} // namespace vf::dsp
