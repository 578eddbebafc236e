#include "platform/SystemRandom.h"

#include <cerrno>

#if defined(_WIN32)
// bcrypt.h needs the base types of windows.h; the library is linked by the build.
// clang-format off
#include <windows.h>
#include <bcrypt.h>
// clang-format on
#elif defined(__linux__)
#include <sys/random.h>
#else
#error "No system random generator for this platform"
#endif

namespace vf::platform
{
bool fillByReads(std::uint8_t* out, std::size_t count, RandomRead read)
{
    std::size_t done = 0;
    while (done < count)
    {
        const auto got = read(out + done, count - done);
        if (got < 0)
        {
            if (errno == EINTR)
                continue;
            return false;
        }
        // A read that makes no progress would spin for ever.
        if (got == 0)
            return false;
        done += static_cast<std::size_t>(got);
    }
    return true;
}

bool systemRandomBytes(std::uint8_t* out, std::size_t count)
{
#if defined(_WIN32)
    // BCryptGenRandom takes a 32-bit length: feed it in pieces.
    return fillByReads(out, count,
                       [](std::uint8_t* chunk, std::size_t size) -> std::ptrdiff_t
                       {
                           const auto piece = static_cast<ULONG>(size > 0x10000000u ? 0x10000000u : size);
                           const auto status =
                               ::BCryptGenRandom(nullptr, chunk, piece, BCRYPT_USE_SYSTEM_PREFERRED_RNG);
                           if (!BCRYPT_SUCCESS(status))
                           {
                               errno = EIO;
                               return -1;
                           }
                           return static_cast<std::ptrdiff_t>(piece);
                       });
#else
    // getrandom may return fewer bytes than asked (large requests, signals).
    return fillByReads(out, count,
                       [](std::uint8_t* chunk, std::size_t size) -> std::ptrdiff_t
                       { return ::getrandom(chunk, size, 0); });
#endif
}
} // namespace vf::platform
