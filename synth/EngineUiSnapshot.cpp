#include "synth/EngineUiSnapshot.h"

namespace vf::synth
{
void UiSnapshotExchange::publish() noexcept
{
    // acq_rel both ways: the reader's last reads of the copy it gives back happen before this side
    // writes into it, and this side's writes happen before the reader's reads.
    const uint32_t previous = middle.exchange((uint32_t) backIndex | freshBit, std::memory_order_acq_rel);
    backIndex = (int) (previous & indexMask);
}

const EngineUiSnapshot& UiSnapshotExchange::latest() noexcept
{
    if ((middle.load(std::memory_order_relaxed) & freshBit) != 0)
    {
        const uint32_t previous = middle.exchange((uint32_t) frontIndex, std::memory_order_acq_rel);
        frontIndex = (int) (previous & indexMask);
    }
    return copies[frontIndex];
}
} // namespace vf::synth
