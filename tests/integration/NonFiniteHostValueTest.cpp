#include "HostedSound.h"
#include "support/AudioChannels.h"

#include <limits>

// A host that sends a parameter a value that is not a number (or an infinity) must not break the
// sound: the value is never used, and the instrument plays on once the host sends a good one.
namespace
{
using vf::test::allFinite;
using vf::test::HostedSound;

TEST(NonFiniteHostValueTest, EveryParameterShrugsOffNanAndInfinities)
{
    // A sound with every part a bad value could reach: unison, a resonant filter, VIREN, the delay
    // and the reverb (both on by default).
    HostedSound sound({{"osca_unison", 3.0f}, {"flt1_reso", 50.0f}, {"viren_on", 1.0f}}, {}, 512);
    ASSERT_TRUE(allFinite(sound.render({{60, 0.0, 0.2}}, 0.25)));

    const float bad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity()};
    const auto params = sound.plugin().instance().getParameters();
    ASSERT_GE(params.size(), 373);
    for (int i = 0; i < 373; ++i)
    {
        auto* p = params[i];
        const float good = p->getValue();
        for (const float value : bad)
        {
            SCOPED_TRACE(p->getName(100) + " = " + juce::String(value));
            // A note plays through the bad value, then a fresh one once the good value is back.
            p->setValueNotifyingHost(value);
            EXPECT_TRUE(allFinite(sound.render({{60, 0.0, 0.025}}, 0.03)));
            p->setValueNotifyingHost(good);
            const auto after = sound.render({{64, 0.0, 0.025}}, 0.04);
            EXPECT_TRUE(allFinite(after));
            EXPECT_GT(vf::test::rmsOf(after, 0, after.getNumSamples() / 2, after.getNumSamples() / 2), 1.0e-3);
            if (HasFailure())
                return; // one parameter's report is enough to act on
        }
    }
}
} // namespace
