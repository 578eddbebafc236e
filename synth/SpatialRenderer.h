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

    // Silence: zero input samples in a row. Once the history, both ear lines and the air state
    // hold only zeros, a silent chunk leaves every value as it is and only the positions move,
    // so the renderer skips its work; the head-shadow filters of the placements met meanwhile
    // are made when sound returns.
    int silentRun = 0;
    double curX = 0.0, curD = 0.0, nextX = 0.0, nextD = 0.0; // placements the filters belong to
    bool curStale = false, nextStale = false;                 // their taps are still to be made
    bool skipsSilence = true; // tests: false runs every chunk in full

    double placeRate = 48000.0;
    double xSmooth = 0.0;
    double dSmooth = 0.0;
    Gains previous, current;
    bool smoothStarted = false;
    int blockStart = 0;

    /** Whether the history, both ear lines and the air state hold only zeros. */
    bool silent() const noexcept;

private:
    void makeFilters(Fir& leftFir, Fir& rightFir, double x) const noexcept;
    /** This block's next filters belong to the current smoothed placement. */
    void placeNextFilters() noexcept;
    /** Makes the taps of filters that silent chunks left for later. */
    void makeStaleFilters() noexcept;
    /** The positions a silent chunk of n samples moves, and the block end. */
    void skipSilence(int n, int pos) noexcept;
    /** At the end of a control block the next filters become the current ones. */
    void endBlock() noexcept;
    /** The interaural delays at position t (0..1) of the glide through the block. */
    void setEarDelays(float t, float itdScale) noexcept;
};
} // namespace vf::synth
