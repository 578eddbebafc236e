#pragma once

#include <cstddef>
#include <cstdint>

/** Length of the one key of every preset container. */
constexpr std::size_t packKeySize = 32;

/** Assembles the built-in container key into `out` (32 bytes). The module holds the key only as
    split tables; callers wipe `out` as soon as they are done with it (ScopedPackKey does). */
void buildPackKey(std::uint8_t* out);

/** The built-in key for the length of one scope, wiped with sodium_memzero when the scope ends,
    also when it ends by an exception. */
class ScopedPackKey
{
public:
    ScopedPackKey();
    ~ScopedPackKey();
    ScopedPackKey(const ScopedPackKey&) = delete;
    ScopedPackKey& operator=(const ScopedPackKey&) = delete;

    const std::uint8_t* data() const noexcept { return bytes; }

private:
    std::uint8_t bytes[packKeySize];
};
