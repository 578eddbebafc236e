#pragma once

#include <functional>

namespace ombrivale
{
/** The abstract preset source that the preset bar and browser talk to. */
class PresetSource
{
public:
    virtual ~PresetSource() = default;

    /** Change notice, installed by the preset bar; called after anything that changes the list or
        the current preset. Message thread only. */
    std::function<void()> onChange;
};
} // namespace ombrivale
