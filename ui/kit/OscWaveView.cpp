/*
 * Paints the oscillator view: its frame, nine wavetable frames stacked in a receding perspective,
 * then the position bar. Warp stages that have a mode and a positive amount are resolved once per
 * paint, with FM and RM looking up their source table in the bank. Only the frame nearest the
 * table position is run through the stages, at a finer resolution. The sampling helpers expect
 * hasFrames to hold for every table they read.
 */
#include "ui/kit/OscWaveView.h"

#include "synth/Warp.h"
#include "ui/kit/OmbrivaleTheme.h"
#include "ui/kit/PanelPainters.h"

#include <algorithm>
#include <cmath>

namespace vf::ui
{
namespace
{
using vf::synth::WavetableData;

double frac(double v)
{
    return v - std::floor(v);
}

int frameAt(const WavetableData& data, float position)
{
    // Maps 0..1 to the nearest frame index. With 5 frames, position 0.6 gives round(4 × 0.6) = 2.
    // Positions outside 0..1 clamp to the first or last frame.
    return juce::jlimit(0, data.frames - 1, juce::roundToInt((float) (data.frames - 1) * position));
}

/** Frame k at phase p, interpolated, wrapping from the last sample to the first. */
float sampleFrame(const WavetableData& data, int frame, double p)
{
    const int n = data.frameSize;
    // x is the phase in samples: with n = 256 and p = 1.25, frac gives 0.25 and x = 64. The modulo
    // on the next line wraps the last sample's neighbour to sample 0.
    const double x = frac(p) * n;
    const int i = juce::jlimit(0, n - 1, (int) x);
    const float* s = data.samples.data() + (size_t) frame * (size_t) n;
    const double weight = x - i;
    return (float) (s[i] + (s[(i + 1) % n] - s[i]) * weight);
}

bool hasFrames(const WavetableData& data)
{
    // The buffer must hold frames × frameSize values, because every read indexes it as frame ×
    // frameSize + sample.
    return data.frames > 0 && data.frameSize > 0
           && data.samples.size() >= (size_t) data.frames * (size_t) data.frameSize;
}

/** A warp stage as drawn: its source table (FM and RM) looked up once per paint. */
struct ResolvedStage
{
    const OscWarpStage* stage = nullptr;
    const WavetableData* source = nullptr;
    int sourceFrame = 0;

    float src(double q) const { return sampleFrame(*source, sourceFrame, q); }
};

std::vector<ResolvedStage> resolveStages(const std::array<OscWarpStage, 2>& stages)
{
    std::vector<ResolvedStage> active;
    for (const auto& stage : stages)
    {
        // The negated comparison drops a NaN amount as well as zero and negative ones.
        if (stage.mode == 0 || !(stage.amount > 0.0f))
            continue;
        ResolvedStage r{&stage};
        if (stage.mode == vf::synth::warp::fm || stage.mode == vf::synth::warp::rm)
        {
            r.source = vf::synth::WavetableBank::find(stage.sourceTable);
            if (r.source == nullptr || !hasFrames(*r.source))
                continue; // a modulation without its source leaves the wave alone
            r.sourceFrame = frameAt(*r.source, stage.sourcePos);
        }
        active.push_back(r);
    }
    return active;
}

float warpedValue(const WavetableData& data, int frame, double phase, const std::vector<ResolvedStage>& stages)
{
    double p = phase;
    double gain = 1.0;
    // Stages apply in order, each working on the phase the previous one left. Shaping modes remap
    // p, FM shifts p by the source wave read at ratio times p, and RM multiplies the gain.
    for (const auto& r : stages)
    {
        const auto& st = *r.stage;
        if (vf::synth::warp::shapesPhase(st.mode))
            p = vf::synth::warpShape(st.mode, p, st.amount);
        else if (st.mode == vf::synth::warp::fm)
            p = frac(p + 2.0 * st.amount * r.src(frac(p * st.ratio)));
        else if (st.mode == vf::synth::warp::rm)
            gain *= 4.0 * st.amount * r.src(frac(p * st.ratio)) + 1.0 - st.amount;
    }
    // RM can push the value past 1: amount 0.5 with a source value of 0.5 gives a gain of 4 × 0.5
    // × 0.5 + 1 − 0.5 = 1.5, hence the ±1.6 clamp.
    return (float) juce::jlimit(-1.6, 1.6, sampleFrame(data, frame, p) * gain);
}
} // namespace

void OscWaveView::paint(juce::Graphics& g)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    drawViewFrame(g, {0.0f, 0.0f, w, h});

    if (table != nullptr && hasFrames(*table))
    {
        const auto stages = resolveStages(warpStages);
        // anyWarp looks at the raw stages, so an FM or RM stage without its source still sends the
        // current frame down the 240-point path, where it is drawn unchanged.
        const bool anyWarp = std::any_of(warpStages.begin(), warpStages.end(),
                                         [](const OscWarpStage& s) { return s.mode != 0 && s.amount > 0.0f; });
        // Wf leaves 44 px for the stack's offsets. Frame t moves 4.5t px right and 3.8t px up, and
        // its width shrinks to c = 1 − 0.1u of Wf, so frame 8 is 0.9 Wf wide and sits 30.4 px
        // higher than frame 0.
        const float Wf = w - 44.0f;
        const int N = table->frameSize;
        const juce::PathStrokeType currentStroke(2.2f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);
        const juce::PathStrokeType otherStroke(1.2f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);

        for (int t = 0; t <= 8; ++t)
        {
            const float u = (float) t / 8.0f;
            const int k = frameAt(*table, u);
            // The window is half the 1/8 spacing, so at most one frame is highlighted: tablePos
            // 0.3 picks t = 2 (u = 0.25).
            const bool current = std::abs(u - tablePos) < 0.0625f;
            const bool warped = current && anyWarp;

            const float c = 1.0f - 0.1f * u;
            const float fw = c * Wf;
            const float xl = (Wf - fw) / 2.0f + 4.5f * (float) t + 6.0f;
            const float yb = h - 20.0f - 3.8f * (float) t;
            const int n = warped ? 240 : 60;

            juce::Path path;
            for (int i = 0; i <= n; ++i)
            {
                // Unwarped frames read the nearest stored sample at i × N / n in integer
                // arithmetic, with no interpolation.
                float s;
                if (warped)
                    s = warpedValue(*table, k, (double) i / n, stages);
                else
                    s = table->samples[(size_t) k * (size_t) N + (size_t) juce::jlimit(0, N - 1, i * N / n)];
                const juce::Point<float> pt(xl + (float) i * fw / (float) n, yb - s * 11.0f * c);
                if (i == 0)
                    path.startNewSubPath(pt);
                else
                    path.lineTo(pt);
            }

            if (current)
                g.setColour(enabled ? OmbrivaleTheme::cyan : OmbrivaleTheme::cyan.withAlpha((juce::uint8) 0x73));
            else
                g.setColour(juce::Colour(0xff9aa6b4u).withAlpha(enabled ? 0.6f : 0.3f));
            g.strokePath(path, current ? currentStroke : otherStroke);
        }
    }

    // Position bar with the table position and the voices' positions.
    g.setColour(juce::Colour(0xff0d1218u));
    g.fillRoundedRectangle(6.0f, h - 10.0f, w - 12.0f, 8.0f, 2.0f);
    g.setColour(OmbrivaleTheme::cyan.withAlpha((juce::uint8) 0x80));
    // The table marker is a 2 px line centred on tablePos inside the bar's 6 px inset. Voice
    // markers are wider and taller, and their positions are clamped to 0..1.
    g.fillRect(juce::Rectangle<float>(6.0f + (w - 12.0f) * tablePos - 1.0f, h - 10.0f, 2.0f, 8.0f));
    g.setColour(OmbrivaleTheme::cyan);
    for (const float v : voicePositions)
        g.fillRect(juce::Rectangle<float>(6.0f + (w - 12.0f) * juce::jlimit(0.0f, 1.0f, v) - 1.5f, h - 12.0f, 3.0f, 12.0f));
}
} // namespace vf::ui
