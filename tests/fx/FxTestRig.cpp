/*
 * Test support for the effects rack: it gives the rack a real parameter tree to bind by id, drives
 * it in the same order of control-block updates and audio chunks as the engine, and makes
 * repeatable noise and sine inputs. RackDriver keeps its sample position between calls, so
 * successive run calls on one driver continue the same control grid.
 */
#include "FxTestRig.h"

#include "core/ParameterLayout.h"

#include <cmath>
#include <random>

namespace vf::test
{
namespace
{
ParameterLayout makeFxLayout()
{
    ParameterLayout layout;
    addFxParameters(layout);
    return layout;
}
} // namespace

// The tree needs a processor to attach to; no undo manager is given.
FxParameterHost::FxParameterHost() : parameters(processor, nullptr, "PARAMS", makeFxLayout()) {}

void FxParameterHost::set(const juce::String& id, float plain)
{
    auto* p = parameters.getParameter(id);
    jassert(p != nullptr);
    // A missing id asserts in debug builds and is ignored otherwise; the plain value is normalised
    // through the parameter's own range before notifying.
    if (p != nullptr)
        p->setValueNotifyingHost(p->convertTo0to1(plain));
}

void RackDriver::run(StereoBuses& buses, int hostBlock)
{
    run(buses, 0, buses.size(), hostBlock);
}

void RackDriver::run(StereoBuses& buses, size_t start, size_t length, int hostBlock)
{
    constexpr int control = vf::synth::FxRack::blockSize;
    size_t done = 0;
    while (done < length)
    {
        const auto hostLength = std::min(static_cast<size_t>(hostBlock), length - done);
        size_t inHost = 0;
        while (inHost < hostLength)
        {
            // Because position carries over between calls, a chunk may start inside a control
            // block; e.g. position 40 gives offset 8, so at most 24 samples run before the next
            // update.
            const int offset = static_cast<int>(position % control);
            if (offset == 0)
                rack.update(order, viren, space, tempo, static_cast<double>(position) / control / 4.0, modulated,
                            modulatedCount);
            const auto n = std::min(static_cast<size_t>(control - offset), hostLength - inHost);
            const size_t at = start + done + inHost;
            rack.process(buses.mainL.data() + at, buses.mainR.data() + at, buses.sendL.data() + at,
                         buses.sendR.data() + at, static_cast<int>(n), offset);
            inHost += n;
            position += static_cast<int64_t>(n);
        }
        done += hostLength;
    }
}

std::vector<float> whiteNoise(size_t length, uint32_t seed)
{
    std::mt19937 generator(seed);
    std::vector<float> out(length);
    for (auto& v : out)
        v = static_cast<float>(generator() / 4294967296.0 * 2.0 - 1.0);
    return out;
}

std::vector<float> sine(size_t length, double frequency, double rate, double amplitude)
{
    std::vector<float> out(length);
    for (size_t i = 0; i < length; ++i)
        out[i] = static_cast<float>(
            amplitude * std::sin(juce::MathConstants<double>::twoPi * frequency * static_cast<double>(i) / rate));
    return out;
}
} // namespace vf::test
