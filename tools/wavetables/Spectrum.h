#pragma once

#include <complex>
#include <cstdint>
#include <functional>
#include <vector>

namespace vfwt
{
constexpr int frameSize = 2048;
constexpr int frameCount = 64;
// The highest harmonic a 2048-sample cycle can hold below its own Nyquist limit.
constexpr int maxHarmonic = frameSize / 2 - 1;
constexpr double pi = 3.14159265358979323846;
constexpr double twoPi = 2.0 * pi;

using Complex = std::complex<double>;

/** One cycle described by its harmonics: entry k (1..maxHarmonic) is the complex amplitude c of
    the partial |c| sin(k x + arg c), x running over one cycle from 0 to 2 pi. Entry 0 is never
    rendered, so frames carry no DC. */
struct Spectrum
{
    std::vector<Complex> harmonic = std::vector<Complex>((size_t) maxHarmonic + 1);

    Complex& operator[](int k) { return harmonic[(size_t) k]; }
    const Complex& operator[](int k) const { return harmonic[(size_t) k]; }

    /** Multiplies every harmonic k by response(k), a filter's complex gain. */
    Spectrum& filter(const std::function<Complex(double k)>& response);
    Spectrum& operator+=(const Spectrum& other);
    Spectrum& operator*=(double gain);
    /** Scales the cycle to an RMS of 1, so spectra can be mixed in proportions that mean something. */
    Spectrum& normalise();
    /** Turns each harmonic by amount (0..1) times a fixed random angle drawn from seed: 0 keeps the
        waveform, 1 spreads the phases fully, as many unsynchronised sources would. */
    Spectrum& scramblePhases(uint64_t seed, double amount);

    /** Adds a partial that may sit between two harmonics, shared between its neighbours so that
        its energy is kept and a partial gliding across the grid fades smoothly. */
    void addPartial(double position, Complex amplitude);
};

Spectrum operator*(Spectrum s, double gain);
Spectrum operator+(Spectrum a, const Spectrum& b);
/** Blends two spectra harmonic by harmonic, magnitude and phase separately, so partials whose
    phases differ morph without cancelling. */
Spectrum blendPolar(const Spectrum& a, const Spectrum& b, double amount);

/** The spectrum of a waveform given as a function of phase (0..1). The shape is sampled eight
    times finer than a frame, so discontinuities barely alias before the harmonics are cut. */
Spectrum fromShape(const std::function<double(double phase)>& shape);

/** The cycle as frameSize samples (harmonics above harmonicLimit left out). */
std::vector<double> render(const Spectrum& spectrum, int harmonicLimit = maxHarmonic);

/** A sawtooth rising through zero at phase 0 with its drop at phase 0.5, peak amplitude about 1. */
Spectrum sawtooth();
/** A rectangular pulse whose high part of the given width is centred on phase 0.5. */
Spectrum pulse(double duty);

// Analog filter responses at harmonic k; cut-off and centre are given in harmonics too.
Complex lowPass1(double k, double cutoff);
Complex highPass1(double k, double cutoff);
Complex lowPass2(double k, double cutoff, double q);
/** Band-pass with a peak gain of 1 at its centre. */
Complex bandPass2(double k, double centre, double q);

double lerp(double a, double b, double t);
double smoothstep(double edge0, double edge1, double x);
/** Interpolates geometrically: the musical way to move a frequency. */
double glide(double from, double to, double t);

/** A small seeded generator (splitmix64), so the bank is the same on every build. */
class Random
{
public:
    explicit Random(uint64_t seed) : state(seed) {}
    double uniform();                           // [0, 1)
    double uniform(double lo, double hi);       // [lo, hi)
    double phase() { return uniform(-pi, pi); } // a random partial phase
    double rayleigh();                          // magnitude of a complex Gaussian, mean about 1.25

private:
    uint64_t state;
};
} // namespace vfwt
