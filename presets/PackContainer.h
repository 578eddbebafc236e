#pragma once

#include "platform/SystemRandom.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// The "OMPK" container around every preset file and the factory pack: a 34-byte header in the
// clear (magic, version 1, product code, nonce), the payload enciphered with XChaCha20-Poly1305
// and its 16-byte tag. The header is the associated data, so it is authenticated as well.
// Stateless; any thread.

constexpr std::size_t packHeaderSize = 34;
constexpr std::size_t packNonceSize = 24;
constexpr std::size_t packTagSize = 16;
constexpr std::size_t packOverhead = packHeaderSize + packTagSize;

/** Results of openPackContainer, in the order the checks run. */
enum PackOpenResult : int
{
    packOpened = 0,
    packNotAContainer = 1, // shorter than 50 bytes, or not "OMPK"
    packOtherProduct = 2,
    packOtherVersion = 3,
    packNotAuthentic = 4 // tag mismatch: wrong key or altered bytes
};

/** Seals `payload` for the 4-byte `productCode` under the 32-byte `key`; the result is 50 bytes
    longer than the payload. The nonce comes from `random`.
    Throws std::runtime_error("BCryptGenRandom failed") when `random` fails; nothing is produced. */
std::vector<std::uint8_t> sealPackContainer(const char* productCode, const std::uint8_t* key,
                                            const std::vector<std::uint8_t>& payload,
                                            vf::platform::RandomBytesSource random = vf::platform::systemRandomBytes);

/** Opens a container of `size` bytes: a PackOpenResult. Only on packOpened is `payloadOut`
    replaced; otherwise it is left as it was and no deciphered byte is handed out. */
int openPackContainer(const char* productCode, const std::uint8_t* key, const std::uint8_t* container, std::size_t size,
                      std::vector<std::uint8_t>& payloadOut);

inline int openPackContainer(const char* productCode, const std::uint8_t* key,
                             const std::vector<std::uint8_t>& container, std::vector<std::uint8_t>& payloadOut)
{
    return openPackContainer(productCode, key, container.data(), container.size(), payloadOut);
}

/** XChaCha20-Poly1305 (IETF) with a detached tag: `length` bytes of `plain` enciphered into
    `cipherOut`, the 16-byte tag into `tagOut`; `ad` is authenticated, not enciphered. */
void aeadLock(std::uint8_t* cipherOut, std::uint8_t* tagOut, const std::uint8_t* key, const std::uint8_t* nonce24,
              const std::uint8_t* ad, std::size_t adLength, const std::uint8_t* plain, std::size_t length);

/** Checks the tag first and deciphers only when it matches: 0, or -1 with `plainOut` untouched. */
int aeadUnlock(std::uint8_t* plainOut, const std::uint8_t* tag, const std::uint8_t* key, const std::uint8_t* nonce24,
               const std::uint8_t* ad, std::size_t adLength, const std::uint8_t* cipher, std::size_t length);

/** Compares two 16-byte values in time independent of where they differ. */
bool constantTimeEqual16(const std::uint8_t* a, const std::uint8_t* b);
