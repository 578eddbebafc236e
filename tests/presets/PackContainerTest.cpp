/*
 * Tests the sealed pack container and the helpers it rests on. A container is a 10-byte header (4
 * bytes of magic, 2 of version, 4 of product code), a 24-byte nonce, the enciphered payload and a
 * 16-byte tag: 50 bytes beyond the payload, with the first 34 bytes as associated data. The tests
 * check the cipher against a published vector, open sealed output with libsodium alone, and map
 * each corrupted byte range to its refusal code. They also check the order of the checks, nonce
 * freshness, the injected random source, the 16-byte compare, and the loop that fills a buffer
 * through short or interrupted reads.
 */
#include "presets/PackContainer.h"
#include "PackTestKey.h"
#include "platform/SystemRandom.h"

#include <gtest/gtest.h>
#include <sodium.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

namespace
{
using Bytes = std::vector<std::uint8_t>;

// Two hex digits make each byte; the loop needs i + 1 < size, so an odd trailing digit is ignored.
Bytes fromHex(const std::string& hex)
{
    Bytes bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

// Deterministic bytes that are not all alike: i * 7 + 3 truncated to 8 bits, so index 36 gives 255
// and index 37 gives 262, which wraps to 6.
Bytes patterned(std::size_t size)
{
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
    return bytes;
}

// Defaults to the same product and test key that the open calls pass, so a plain seal(payload)
// must open with packOpened.
Bytes seal(const Bytes& payload, const char* product = "VNFX", const std::uint8_t* key = packTestKey)
{
    return sealPackContainer(product, key, payload);
}

// Opens with libsodium's combined form directly: ciphertext and tag follow the header, which is
// the associated data.
bool openIndependently(const Bytes& container, Bytes& plain)
{
    // Anything shorter than the 50-byte overhead cannot hold a header, nonce and tag.
    if (container.size() < packOverhead)
        return false;
    // Sized to the payload length; libsodium writes the true length through length.
    plain.resize(container.size() - packOverhead);
    unsigned long long length = 0;
    // Bypasses openPackContainer: the ciphertext with its tag starts at 34, the associated data is
    // bytes 0 to 33 (header and nonce), and the nonce is at 10. Success shows the sealed layout is
    // the standard combined XChaCha20-Poly1305 form.
    return crypto_aead_xchacha20poly1305_ietf_decrypt(plain.data(), &length, nullptr, container.data() + 34,
                                                      container.size() - 34, container.data(), 34,
                                                      container.data() + 10, packTestKey) == 0;
}

// The published AEAD_XChaCha20_Poly1305 test vector.
TEST(Aead, MatchesThePublishedXChaCha20Poly1305Vector)
{
    // Inputs and expected outputs are copied from the published vector; aeadLock must reproduce
    // both the ciphertext and the detached 16-byte tag exactly.
    const std::string text = "Ladies and Gentlemen of the class of '99: If I could offer you only one tip for the "
                             "future, sunscreen would be it.";
    const Bytes plain(text.begin(), text.end());
    const auto ad = fromHex("50515253c0c1c2c3c4c5c6c7");
    const auto key = fromHex("808182838485868788898a8b8c8d8e8f909192939495969798999a9b9c9d9e9f");
    const auto nonce = fromHex("404142434445464748494a4b4c4d4e4f5051525354555657");
    const auto expectedCipher =
        fromHex("bd6d179d3e83d43b9576579493c0e939572a1700252bfaccbed2902c21396cbb731c7f1b0b4aa6440bf3a82f4eda7e39"
                "ae64c6708c54c216cb96b72e1213b4522f8c9ba40db5d945b11b69b982c1bb9e3f3fac2bc369488f76b2383565d3ff"
                "f921f9664c97637da9768812f615c68b13b52e");
    const auto expectedTag = fromHex("c0875924c1c7987947deafd8780acf49");

    Bytes cipher(plain.size()), tag(16);
    aeadLock(cipher.data(), tag.data(), key.data(), nonce.data(), ad.data(), ad.size(), plain.data(), plain.size());
    EXPECT_EQ(cipher, expectedCipher);
    EXPECT_EQ(tag, expectedTag);

    // Prefilled with 0xee, so a successful unlock visibly overwrites every byte and a refused one
    // visibly leaves them alone.
    Bytes back(plain.size(), 0xee);
    EXPECT_EQ(aeadUnlock(back.data(), tag.data(), key.data(), nonce.data(), ad.data(), ad.size(), cipher.data(),
                         cipher.size()),
              0);
    EXPECT_EQ(back, plain);

    // A wrong tag deciphers nothing.
    tag[15] ^= 1;
    Bytes untouched(plain.size(), 0xee);
    EXPECT_EQ(aeadUnlock(untouched.data(), tag.data(), key.data(), nonce.data(), ad.data(), ad.size(), cipher.data(),
                         cipher.size()),
              -1);
    // A refused unlock must write nothing at all, not even a partial plaintext.
    EXPECT_EQ(untouched, Bytes(plain.size(), 0xee));
}

TEST(PackContainer, SealedContainersOpenIndependentlyWithTheHeaderAsAssociatedData)
{
    // Sizes include an empty payload and both sides of 64 bytes, the ChaCha block length.
    for (const std::size_t size : {0, 1, 63, 64, 65, 1000})
    {
        SCOPED_TRACE(size);
        const auto payload = patterned(size);
        const auto container = seal(payload);

        // Always payload plus 50: 0 gives 50 and 1000 gives 1050.
        ASSERT_EQ(container.size(), size + 50);
        EXPECT_EQ(std::memcmp(container.data(), "OMPK\x01\x00VNFX", 10), 0);

        Bytes plain;
        ASSERT_TRUE(openIndependently(container, plain));
        EXPECT_EQ(plain, payload);

        // Prefilled with three bytes to show that opening replaces the output rather than
        // appending to it.
        Bytes opened{1, 2, 3};
        EXPECT_EQ(openPackContainer("VNFX", packTestKey, container, opened), packOpened);
        EXPECT_EQ(opened, payload);
    }
}

// Flips every bit of a 71-byte container (21 + 50), 568 cases in all. Bytes 0 to 3 are magic, 4
// and 5 the version and 6 to 9 the product; any flip from the nonce onward fails only at
// authentication.
TEST(PackContainer, EverySingleBitChangeIsRefusedWithItsCode)
{
    const auto container = seal(patterned(21));
    for (std::size_t byte = 0; byte < container.size(); ++byte)
    {
        const int expected = byte < 4    ? packNotAContainer
                             : byte < 6  ? packOtherVersion
                             : byte < 10 ? packOtherProduct
                                         : packNotAuthentic;
        for (int bit = 0; bit < 8; ++bit)
        {
            auto altered = container;
            altered[byte] ^= static_cast<std::uint8_t>(1 << bit);
            Bytes out{42};
            ASSERT_EQ(openPackContainer("VNFX", packTestKey, altered, out), expected) << byte << ":" << bit;
            // Every refusal must leave the caller's vector exactly as it was.
            ASSERT_EQ(out, Bytes{42}) << byte << ":" << bit;
        }
    }
}

TEST(PackContainer, ChecksRunInOrderAndTheFirstFailureDecides)
{
    const auto sound = seal(patterned(8));
    std::uint8_t otherKey[32];
    std::memcpy(otherKey, packTestKey, 32);
    // The other key differs from the test key in one bit of its last byte.
    otherKey[31] ^= 0x80;

    struct Case
    {
        const char* what;
        Bytes container;
        int expected;
    };
    // Copies the good container and overwrites bytes starting at offset.
    auto with = [&](std::size_t offset, std::initializer_list<std::uint8_t> bytes)
    {
        auto c = sound;
        std::copy(bytes.begin(), bytes.end(), c.begin() + static_cast<std::ptrdiff_t>(offset));
        return c;
    };
    // The cases show the check order: size, then magic, then product, then version, then
    // authentication. With magic right, a wrong product wins over a wrong version. 49 bytes is one
    // short of the minimum. The container with a truncated tag is 57 bytes, so it passes the size
    // check and fails authentication.
    const Case cases[] = {
        {"empty", {}, packNotAContainer},
        {"49 bytes", Bytes(sound.begin(), sound.begin() + 49), packNotAContainer},
        {"magic, product and version wrong", with(0, {'O', 'M', 'P', 'X', 2, 0, 'A', 'B', 'C', 'D'}),
         packNotAContainer},
        {"product and version wrong", with(4, {2, 0, 'A', 'B', 'C', 'D'}), packOtherProduct},
        {"version 257", with(4, {1, 1}), packOtherVersion},
        {"version 0", with(4, {0, 0}), packOtherVersion},
        {"sealed with another key", seal(patterned(8), "VNFX", otherKey), packNotAuthentic},
        {"sealed for another product", seal(patterned(8), "OTHR"), packOtherProduct},
        {"truncated tag", Bytes(sound.begin(), sound.end() - 1), packNotAuthentic},
    };
    for (const auto& c : cases)
    {
        Bytes out{7};
        EXPECT_EQ(openPackContainer("VNFX", packTestKey, c.container, out), c.expected) << c.what;
        EXPECT_EQ(out, Bytes{7}) << c.what;
    }

    // The smallest container: an empty payload.
    Bytes out{7};
    // seal({}) gives exactly 50 bytes, the smallest container that opens.
    EXPECT_EQ(openPackContainer("VNFX", packTestKey, seal({}), out), packOpened);
    EXPECT_TRUE(out.empty());
}

TEST(PackContainer, EachSealDrawsAFreshNonce)
{
    const auto payload = patterned(32);
    const auto first = seal(payload), second = seal(payload);
    // Bytes 10 to 33 are the nonce; two seals of the same payload must differ there, yet both must
    // still open.
    EXPECT_NE(Bytes(first.begin() + 10, first.begin() + 34), Bytes(second.begin() + 10, second.begin() + 34));
    EXPECT_NE(first, second);
    for (const auto* c : {&first, &second})
    {
        Bytes out;
        EXPECT_EQ(openPackContainer("VNFX", packTestKey, *c, out), packOpened);
        EXPECT_EQ(out, payload);
    }
}

TEST(PackContainer, AFailedRandomDrawRaisesAndProducesNothing)
{
    // A source that always reports failure, passed as sealPackContainer's optional fourth
    // argument.
    const auto failing = [](std::uint8_t*, std::size_t) { return false; };
    try
    {
        sealPackContainer("VNFX", packTestKey, patterned(4), failing);
        FAIL() << "no error raised";
    }
    catch (const std::runtime_error& e)
    {
        // The message is fixed whichever source failed.
        EXPECT_STREQ(e.what(), "BCryptGenRandom failed");
    }

    // The nonce is exactly what the source gave.
    const auto counting = [](std::uint8_t* out, std::size_t count)
    {
        for (std::size_t i = 0; i < count; ++i)
            out[i] = static_cast<std::uint8_t>(i + 1);
        return true;
    };
    const auto container = sealPackContainer("VNFX", packTestKey, patterned(4), counting);
    for (std::size_t i = 0; i < 24; ++i)
        EXPECT_EQ(container[10 + i], i + 1);
}

TEST(PackContainer, ConstantTimeEqualComparesAllSixteenBytes)
{
    std::uint8_t a[16], b[16];
    for (int i = 0; i < 16; ++i)
        a[i] = b[i] = static_cast<std::uint8_t>(0xa0 + i);
    EXPECT_TRUE(constantTimeEqual16(a, b));
    // Flips one bit at the first, the middle two and the last byte, so a compare that stops early
    // or checks only part of the bytes fails.
    for (const int at : {0, 7, 8, 15})
    {
        std::uint8_t c[16];
        std::memcpy(c, a, 16);
        c[at] ^= 0x10;
        EXPECT_FALSE(constantTimeEqual16(a, c)) << at;
    }
}

// A fake device: hands out at most 5 bytes a call, is interrupted once, then fails when told.
struct FakeDevice
{
    // Static so the plain function passed to fillByReads can keep counting between calls; each
    // test resets both before use.
    static inline int calls = 0;
    static inline int failAtCall = -1;

    static std::ptrdiff_t read(std::uint8_t* out, std::size_t count)
    {
        // Calls count from 0; call 1 always fails with EINTR, which the reader must retry.
        const int call = calls++;
        if (call == 1)
        {
            errno = EINTR;
            return -1;
        }
        if (call == failAtCall)
        {
            errno = EIO;
            return -1;
        }
        // At most 5 bytes a call, each set to 0x40 plus the call number, so the output shows which
        // call filled it.
        const auto n = count < 5 ? count : 5;
        for (std::size_t i = 0; i < n; ++i)
            out[i] = static_cast<std::uint8_t>(0x40 + call);
        return static_cast<std::ptrdiff_t>(n);
    }
};

TEST(SystemRandom, ReadsContinueOverShortReadsAndInterruptions)
{
    FakeDevice::calls = 0;
    FakeDevice::failAtCall = -1;
    std::uint8_t out[24] = {};
    ASSERT_TRUE(vf::platform::fillByReads(out, sizeof(out), FakeDevice::read));
    EXPECT_EQ(FakeDevice::calls, 6); // 5 + (interrupted) + 5 + 5 + 5 + 4
    // Call 0 fills bytes 0 to 4, call 1 is interrupted, call 2 fills 5 to 9 with 0x42, and call 5
    // fills 20 to 23 with 0x45.
    EXPECT_EQ(out[0], 0x40);
    EXPECT_EQ(out[5], 0x42);
    EXPECT_EQ(out[23], 0x45);

    FakeDevice::calls = 0;
    // Call 3 fails with EIO rather than EINTR, so the whole fill fails.
    FakeDevice::failAtCall = 3;
    EXPECT_FALSE(vf::platform::fillByReads(out, sizeof(out), FakeDevice::read));

    const auto noProgress = [](std::uint8_t*, std::size_t) -> std::ptrdiff_t { return 0; };
    // A read that returns 0 bytes counts as failure instead of looping forever.
    EXPECT_FALSE(vf::platform::fillByReads(out, sizeof(out), noProgress));
}

TEST(SystemRandom, FillsRequestsLargerThanOneSystemCall)
{
    // The kernel hands out at most 32 MiB per call, so this request needs the loop.
    Bytes big((40u << 20) + 7, 0);
    ASSERT_TRUE(vf::platform::systemRandomBytes(big.data(), big.size()));
    int zeros = 0;
    // Only the last 4096 bytes are checked, because only the last iterations of the loop fill
    // them. Random bytes give about 4096 / 256 = 16 zeros, while an unfilled tail would stay all
    // zero.
    for (std::size_t i = big.size() - 4096; i < big.size(); ++i)
        zeros += big[i] == 0;
    EXPECT_LT(zeros, 64); // about 16 expected
}
} // namespace
