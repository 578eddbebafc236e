#pragma once

#include "synth/SpatialFir.h"

#include <vector>

namespace vf::synth
{
/** Places one VIREN side (a mono sum of the voices) at a point in front of the listener: an
    interaural delay, a head-shadow low-pass and a level drop on the far ear, and main and send
    gains by distance with an air low-pass on the main path. The engine runs one per side, places
    it once per 32-sample control block, and the renderer glides inside the block from the
    previous placement to the new one, so moving the point never clicks. */
struct SpatialRenderer
{
    static constexpr int blockLength = 32;

    /** The five placement gains, in this order. */
    struct Gains
    {
        float leftEar = 1.0f;
        float rightEar = 1.0f;
        float main = 1.0f;
        float send = 1.0f;
        float air = 1.0f; // one-pole coefficient of the air low-pass
    };

    struct Fir
    {
        float taps[spatialFirTaps] = {};
        bool passThrough = false;
    };

    struct EarDelay
    {
        std::vector<float> buffer;
        int writeIndex = 0;
        float delay = 1.0f; // samples
        double sampleRate = 48000.0;
    };

    /** Sizes the ear delay lines for the rate (allocates: never on the audio path) and resets. */
    void prepare(double rate);

    /** Silences the renderer: history, ear lines, filters, smoothing and air state. The next
        placement is taken as it comes, without a glide from the old place. */
    void reset() noexcept;

    /** The per-block placement: x -1 (left) .. 1 (right), d 0 (near) .. 1 (far), both already
        clamped. Smooths the position and works out this block's gains. */
    void place(double x, double d) noexcept;

    /** Adds the placed input (n <= 32 samples starting at control-block position pos, pos + n <= 32)
        into the main and send pairs. */
    void process(const float* input, int n, int pos, float* mainLeft, float* mainRight, float* sendLeft,
                 float* sendRight) noexcept;

    float airState[2] = {0.0f, 0.0f};
    double sampleRate = 48000.0;
    float history[2 * blockLength] = {};
    int historyPos = 0;
    Fir curLeft, curRight, nextLeft, nextRight;
    float curAz = 0.0f, curDist = 0.0f, nextAz = 0.0f, nextDist = 0.0f;
    bool filtersMade = false;
    EarDelay left, right;

    double placeRate = 48000.0;
    double xSmooth = 0.0;
    double dSmooth = 0.0;
    Gains previous, current;
    bool smoothStarted = false;
    int blockStart = 0;

private:
    void makeFilters(Fir& leftFir, Fir& rightFir, float& az, float& dist) const noexcept;
};
} // namespace vf::synth
