#pragma once

#include <juce_core/juce_core.h>

namespace vf::test
{
/** Points HOME and XDG_RUNTIME_DIR at a fresh temporary folder for the life of the object, so
    a test never touches the real home folder. */
class ScopedTemporaryHome
{
public:
    ScopedTemporaryHome();
    ~ScopedTemporaryHome();

    const juce::File& folder() const noexcept { return home; }

private:
    juce::File home;
    juce::String oldHome, oldRuntime;
};

/** The built .vst3 bundle of this build tree (known to the test programs only). */
inline juce::File pluginBundle()
{
#ifdef VF_PLUGIN_BUNDLE
    return juce::File(juce::CharPointer_UTF8(VF_PLUGIN_BUNDLE));
#else
    return {};
#endif
}
} // namespace vf::test
