/*
 * Builds and edits single-cycle spectra held as complex harmonic amplitudes. Shapes are sampled
 * and transformed in, filters and blends act harmonic by harmonic, and render hands the harmonics
 * to the inverse FFT to get one frame. filter, normalise, blendPolar, fromShape and render skip
 * harmonic 0, though += and *= touch it. Random is a seeded splitmix64 stream, so scrambled phases
 * repeat for a given seed.
 */
#include "Spectrum.h"

#include "Fft.h"

#include <algorithm>
#include <cmath>

namespace vfwt
{
Spectrum& Spectrum::filter(const std::function<Complex(double k)>& response)
{
    for (int k = 1; k <= maxHarmonic; ++k)
        harmonic[(size_t) k] *= response((double) k);
    return *this;
}

Spectrum& Spectrum::operator+=(const Spectrum& other)
{
    for (size_t k = 0; k < harmonic.size(); ++k)
        harmonic[k] += other.harmonic[k];
    return *this;
}

Spectrum& Spectrum::operator*=(double gain)
{
    for (auto& c : harmonic)
        c *= gain;
    return *this;
}

Spectrum& Spectrum::normalise()
{
    double energy = 0.0;
    for (int k = 1; k <= maxHarmonic; ++k)
        energy += 0.5 * std::norm(harmonic[(size_t) k]);
    return energy > 0.0 ? *this *= 1.0 / std::sqrt(energy) : *this;
}

Spectrum& Spectrum::scramblePhases(uint64_t seed, double amount)
{
    Random random(seed);
    for (int k = 1; k <= maxHarmonic; ++k)
        harmonic[(size_t) k] *= std::polar(1.0, amount * random.phase());
    return *this;
}

void Spectrum::addPartial(double position, Complex amplitude)
{
    // Shares go by square roots so the two energies add to |amplitude|^2; position 3.25 puts
    // sqrt(0.75) on harmonic 3 and 0.5 on harmonic 4, and shares outside 1..maxHarmonic are
    // dropped.
    const int below = (int) std::floor(position);
    const double fraction = position - below;
    if (below >= 1 && below <= maxHarmonic)
        harmonic[(size_t) below] += amplitude * std::sqrt(1.0 - fraction);
    if (below + 1 >= 1 && below + 1 <= maxHarmonic)
        harmonic[(size_t) below + 1] += amplitude * std::sqrt(fraction);
}

Spectrum operator*(Spectrum s, double gain)
{
    return s *= gain;
}

Spectrum operator+(Spectrum a, const Spectrum& b)
{
    return a += b;
}

Spectrum blendPolar(const Spectrum& a, const Spectrum& b, double amount)
{
    Spectrum out;
    for (int k = 1; k <= maxHarmonic; ++k)
    {
        const double magnitude = lerp(std::abs(a[k]), std::abs(b[k]), amount);
        double from = std::arg(a[k]);
        double to = std::arg(b[k]);
        // Take the short way round the circle.
        if (to - from > pi)
            to -= twoPi;
        else if (from - to > pi)
            to += twoPi;
        out[k] = std::polar(magnitude, lerp(from, to, amount));
    }
    return out;
}

Spectrum fromShape(const std::function<double(double phase)>& shape)
{
    constexpr int oversampling = 8;
    constexpr int points = frameSize * oversampling;
    std::vector<Complex> data((size_t) points);
    for (int i = 0; i < points; ++i)
        data[(size_t) i] = shape((double) i / points);
    fft(data, false);

    // A partial a sin(k x + p) lands in bin k as (points / 2) a e^(i (p - pi/2)).
    Spectrum s;
    // Multiplying by i 2 / points undoes the bin's scale and its -pi/2 turn, giving c = a e^(ip);
    // oversampled content above maxHarmonic is discarded.
    for (int k = 1; k <= maxHarmonic; ++k)
        s[k] = data[(size_t) k] * Complex(0.0, 2.0 / points);
    return s;
}

std::vector<double> render(const Spectrum& spectrum, int harmonicLimit)
{
    std::vector<Complex> bins((size_t) frameSize);
    for (int k = 1; k <= std::min(harmonicLimit, maxHarmonic); ++k)
        bins[(size_t) k] = spectrum[k] * Complex(0.0, -1.0); // Im(c e^(ikx)) = Re(-i c e^(ikx))
    // The unscaled inverse sums the bins times e^(ikx), so each real sample is the sum of |c|
    // sin(kx + arg c) with no further scaling; bin 0 and bins above the limit stay zero.
    fft(bins, true);

    std::vector<double> frame((size_t) frameSize);
    for (size_t i = 0; i < frame.size(); ++i)
        frame[i] = bins[i].real();
    return frame;
}

Spectrum sawtooth()
{
    // sum (-1)^(k+1) sin(k x) / k is x / 2 on (-pi, pi): a ramp through zero at the cycle start.
    Spectrum s;
    for (int k = 1; k <= maxHarmonic; ++k)
        s[k] = ((k % 2 == 1) ? 2.0 : -2.0) / (pi * k);
    return s;
}

Spectrum pulse(double duty)
{
    // The high part centred on phase 0.5: cosine series (2 / (pi k)) sin(pi k d) cos(k (x - pi)).
    Spectrum s;
    for (int k = 1; k <= maxHarmonic; ++k)
    {
        const double a = 2.0 / (pi * k) * std::sin(pi * k * duty) * ((k % 2 == 0) ? 1.0 : -1.0);
        s[k] = Complex(0.0, a); // cos(k x) = sin(k x + pi / 2)
    }
    return s;
}

Complex lowPass1(double k, double cutoff)
{
    return 1.0 / Complex(1.0, k / cutoff);
}

Complex highPass1(double k, double cutoff)
{
    const Complex s(0.0, k / cutoff);
    return s / (1.0 + s);
}

Complex lowPass2(double k, double cutoff, double q)
{
    const double w = k / cutoff;
    return 1.0 / Complex(1.0 - w * w, w / q);
}

Complex bandPass2(double k, double centre, double q)
{
    const double w = k / centre;
    return Complex(0.0, w / q) / Complex(1.0 - w * w, w / q);
}

double lerp(double a, double b, double t)
{
    return a + (b - a) * t;
}

double smoothstep(double edge0, double edge1, double x)
{
    const double t = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

double glide(double from, double to, double t)
{
    // from and to must be nonzero and of the same sign; glide(3, 400, 0.5) is about 34.6.
    return from * std::pow(to / from, t);
}

double Random::uniform()
{
    state += 0x9E3779B97F4A7C15ull;
    uint64_t z = state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // The top 53 bits of the mixed state, scaled into [0, 1).
    return (double) (z >> 11) * (1.0 / 9007199254740992.0);
}

double Random::uniform(double lo, double hi)
{
    return lo + (hi - lo) * uniform();
}

double Random::rayleigh()
{
    // 1 - uniform() keeps the log argument in (0, 1], so it never reaches zero.
    return std::sqrt(-2.0 * std::log(1.0 - uniform()));
}
} // namespace vfwt
