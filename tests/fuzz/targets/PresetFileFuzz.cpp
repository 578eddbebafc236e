// Any bytes found as a preset file: the container and payload readers must refuse them cleanly
// (a bad file is ignored) and never hand out a deciphered byte of a file that fails its checks.
#include "FuzzSupport.h"

#include "presets/PresetPackData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vf::fuzz::initialiseProcess();
    PresetPack pack;
    if (parsePackData(data, size, pack) != presetRead)
        VF_FUZZ_CHECK(pack.presets.empty() && !pack.isPack);
    return 0;
}
