// Any bytes a host hands back as the instrument's state: the reader must neither crash nor let a
// value outside 0..1 into a parameter, and whatever it accepted must save and restore to the
// same bytes.
#include "FuzzSupport.h"

#include "core/VirenFluxProcessor.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vf::fuzz::initialiseProcess();
    static auto* processor = new VirenFluxProcessor();

    processor->setStateInformation(data, (int) size);
    for (auto* p : processor->getParameters())
    {
        const float v = p->getValue();
        VF_FUZZ_CHECK(std::isfinite(v) && v >= 0.0f && v <= 1.0f);
    }

    juce::MemoryBlock first, second;
    processor->getStateInformation(first);
    processor->setStateInformation(first.getData(), (int) first.getSize());
    processor->getStateInformation(second);
    VF_FUZZ_CHECK(first == second);
    return 0;
}
