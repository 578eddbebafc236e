#pragma once

#include <cstddef>
#include <cstdint>

namespace vf::platform
{
/** A source of random bytes: fills `count` bytes at `out`, false when it cannot. Sealing takes one
    of these so that tests can stand in a failing source. */
using RandomBytesSource = bool (*)(std::uint8_t* out, std::size_t count);

/** The system's preferred cryptographic generator (getrandom on Linux, BCryptGenRandom on
    Windows). Blocks only until the system pool is first seeded. Any thread. */
bool systemRandomBytes(std::uint8_t* out, std::size_t count);

/** One read of a random device: the number of bytes written (possibly fewer than asked), or a
    negative value with errno set. */
using RandomRead = std::ptrdiff_t (*)(std::uint8_t* out, std::size_t count);

/** Fills `count` bytes by repeated reads, continuing after short reads and interrupted calls;
    false on any other failure (the bytes are then unspecified). */
bool fillByReads(std::uint8_t* out, std::size_t count, RandomRead read);
} // namespace vf::platform
