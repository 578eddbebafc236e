/*
 * Seals and opens the container: a clear header, the payload enciphered with XChaCha20-Poly1305
 * and a trailing tag, with the header as associated data. Sealing draws a nonce, fills the header,
 * then enciphers straight into the container. Opening checks magic, product and version, then
 * authenticates into a scratch buffer that replaces the caller's vector only on success.
 */
#include "presets/PackContainer.h"

#include <sodium.h>

#include <cstring>
#include <stdexcept>

namespace
{
constexpr char packMagic[4] = {'O', 'M', 'P', 'K'};
// Header layout: magic at bytes 0 to 3, a little-endian 16-bit version at 4 and 5, the product
// code at 6 to 9 and the 24-byte nonce at 10 to 33, which makes packHeaderSize 34.
constexpr std::size_t versionOffset = 4;
constexpr std::size_t productOffset = 6;
constexpr std::size_t nonceOffset = 10;

// The static local runs sodium_init once, on first use, and C++ makes that initialisation
// thread-safe.
void ensureSodium()
{
    // Picks the fastest implementations; the primitives are correct without it as well.
    static const int ready = sodium_init();
    (void) ready;
}
} // namespace

void aeadLock(std::uint8_t* cipherOut, std::uint8_t* tagOut, const std::uint8_t* key, const std::uint8_t* nonce24,
              const std::uint8_t* ad, std::size_t adLength, const std::uint8_t* plain, std::size_t length)
{
    ensureSodium();
    crypto_aead_xchacha20poly1305_ietf_encrypt_detached(cipherOut, tagOut, nullptr, plain, length, ad, adLength,
                                                        nullptr, nonce24, key);
}

int aeadUnlock(std::uint8_t* plainOut, const std::uint8_t* tag, const std::uint8_t* key, const std::uint8_t* nonce24,
               const std::uint8_t* ad, std::size_t adLength, const std::uint8_t* cipher, std::size_t length)
{
    ensureSodium();
    // Built from the primitives rather than libsodium's AEAD call, which zeroes the output on a
    // mismatch: here nothing is written unless the tag matches.
    std::uint8_t subkey[crypto_core_hchacha20_OUTPUTBYTES];
    // HChaCha20 of the key and the first 16 nonce bytes gives the subkey, as XChaCha20 defines.
    crypto_core_hchacha20(subkey, nonce24, key, nullptr);

    // The IETF ChaCha20 nonce: four zero bytes, then the last eight bytes of the long nonce.
    std::uint8_t shortNonce[crypto_stream_chacha20_ietf_NONCEBYTES] = {};
    std::memcpy(shortNonce + 4, nonce24 + 16, 8);

    std::uint8_t block0[64];
    // Keystream block 0 (counter 0) supplies the one-time Poly1305 key; the payload itself is
    // deciphered from counter 1, as the sealing side enciphers it.
    crypto_stream_chacha20_ietf(block0, sizeof(block0), shortNonce, subkey);

    crypto_onetimeauth_poly1305_state mac;
    crypto_onetimeauth_poly1305_init(&mac, block0);
    static const std::uint8_t zeros[16] = {};
    crypto_onetimeauth_poly1305_update(&mac, ad, adLength);
    // Pads to a 16-byte boundary: with the 34-byte header as ad, (16 - 34 % 16) % 16 gives 14 zero
    // bytes; a multiple of 16 gives 0, not 16.
    crypto_onetimeauth_poly1305_update(&mac, zeros, (16 - adLength % 16) % 16);
    crypto_onetimeauth_poly1305_update(&mac, cipher, length);
    crypto_onetimeauth_poly1305_update(&mac, zeros, (16 - length % 16) % 16);
    std::uint8_t lengths[16];
    const auto adLength64 = static_cast<std::uint64_t>(adLength), length64 = static_cast<std::uint64_t>(length);
    // Both lengths as 64-bit little-endian numbers, ad first, close the authenticated data.
    for (int i = 0; i < 8; ++i)
    {
        lengths[i] = static_cast<std::uint8_t>(adLength64 >> (8 * i));
        lengths[8 + i] = static_cast<std::uint8_t>(length64 >> (8 * i));
    }
    crypto_onetimeauth_poly1305_update(&mac, lengths, sizeof(lengths));
    std::uint8_t computed[16];
    crypto_onetimeauth_poly1305_final(&mac, computed);

    const bool match = constantTimeEqual16(computed, tag);
    if (match && length > 0) // an empty payload has nothing to decipher (and may come without a buffer)
        crypto_stream_chacha20_ietf_xor_ic(plainOut, cipher, length, shortNonce, 1, subkey);

    sodium_memzero(subkey, sizeof(subkey));
    sodium_memzero(block0, sizeof(block0));
    sodium_memzero(&mac, sizeof(mac));
    sodium_memzero(computed, sizeof(computed));
    return match ? 0 : -1;
}

bool constantTimeEqual16(const std::uint8_t* a, const std::uint8_t* b)
{
    // memcpy reads the bytes without alignment demands; OR-ing the XORs has no early exit, so no
    // branch depends on where the values differ.
    std::uint64_t a0, a1, b0, b1;
    std::memcpy(&a0, a, 8);
    std::memcpy(&a1, a + 8, 8);
    std::memcpy(&b0, b, 8);
    std::memcpy(&b1, b + 8, 8);
    return ((a0 ^ b0) | (a1 ^ b1)) == 0;
}

std::vector<std::uint8_t> sealPackContainer(const char* productCode, const std::uint8_t* key,
                                            const std::vector<std::uint8_t>& payload,
                                            vf::platform::RandomBytesSource random)
{
    std::uint8_t nonce[packNonceSize];
    if (!random(nonce, sizeof(nonce)))
        throw std::runtime_error("BCryptGenRandom failed");

    const auto n = payload.size();
    // Header, ciphertext, tag: a 100-byte payload gives 150 bytes, ciphertext at 34 to 133 and tag
    // at 134 to 149.
    std::vector<std::uint8_t> container(n + packOverhead);
    auto* header = container.data();
    std::memcpy(header, packMagic, sizeof(packMagic));
    header[versionOffset] = 1;
    header[versionOffset + 1] = 0;
    std::memcpy(header + productOffset, productCode, 4);
    std::memcpy(header + nonceOffset, nonce, packNonceSize);

    // The header is complete before this call because the tag covers it; any header byte changed
    // later makes opening fail.
    aeadLock(header + packHeaderSize, header + packHeaderSize + n, key, header + nonceOffset, header, packHeaderSize,
             payload.data(), n);
    return container;
}

int openPackContainer(const char* productCode, const std::uint8_t* key, const std::uint8_t* container, std::size_t size,
                      std::vector<std::uint8_t>& payloadOut)
{
    // The size check runs first, so the magic is only read from at least 50 bytes.
    if (size < packOverhead || std::memcmp(container, packMagic, sizeof(packMagic)) != 0)
        return packNotAContainer;
    if (std::memcmp(container + productOffset, productCode, 4) != 0)
        return packOtherProduct;
    // Little-endian: bytes 1 and 0 give version 1.
    const auto version = container[versionOffset] | (container[versionOffset + 1] << 8);
    if (version != 1)
        return packOtherVersion;

    // A 50-byte container has an empty payload: n is 0 and the tag follows the header directly.
    const auto n = size - packOverhead;
    std::vector<std::uint8_t> scratch(n);
    if (aeadUnlock(scratch.data(), container + packHeaderSize + n, key, container + nonceOffset, container,
                   packHeaderSize, container + packHeaderSize, n) != 0)
        return packNotAuthentic;

    payloadOut = std::move(scratch);
    return packOpened;
}
