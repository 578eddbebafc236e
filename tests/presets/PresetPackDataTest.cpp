/*
 * Checks the encrypted preset-pack container and the preset file helpers. The pack tests build a
 * container from a sample pack, open it independently with libsodium and zlib, and compare the
 * payload byte for byte with a gzip of the XML document plus a trailing NUL. They also check every
 * code parsePackData returns, and confirm a failed parse leaves the target pack untouched. The
 * file tests cover whole-file replacement and refused writes. The factory tests parse the embedded
 * pack and check its presets against the processor's parameters and ranges.
 */
#include "presets/PresetPackData.h"
#include "FactoryPackData.h"
#include "PackTestKey.h"
#include "core/VirenFluxProcessor.h"
#include "presets/PackContainer.h"
#include "presets/PresetDocument.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>
#include <sodium.h>
#include <zlib.h>

#include <stdexcept>
#include <string>

namespace
{
using Bytes = std::vector<std::uint8_t>;

Bytes bytesOf(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

// zlib directly: deflate level 9, gzip wrapper, memory level 8, default strategy.
Bytes gzip(const Bytes& data)
{
    z_stream z{};
    // A windowBits value of 31 (15 plus 16) selects zlib's gzip wrapper with a 32 KiB window.
    EXPECT_EQ(deflateInit2(&z, 9, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY), Z_OK);
    // The 64 spare bytes beyond deflateBound give the single Z_FINISH call room to complete, which
    // the Z_STREAM_END check relies on.
    Bytes out(deflateBound(&z, static_cast<uLong>(data.size())) + 64);
    z.next_in = const_cast<Bytef*>(data.data());
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

Bytes gunzip(const Bytes& data)
{
    z_stream z{};
    EXPECT_EQ(inflateInit2(&z, 31), Z_OK);
    // Output is capped at 1 MiB and inflated in one Z_FINISH call, so a larger document fails the
    // Z_STREAM_END expectation instead of growing the buffer.
    Bytes out(1 << 20);
    z.next_in = const_cast<Bytef*>(data.data());
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(inflate(&z, Z_FINISH), Z_STREAM_END);
    out.resize(z.total_out);
    inflateEnd(&z);
    return out;
}

// Decrypts without the code under test, so a mistake shared by the builder and the reader cannot
// pass unnoticed. The first 34 bytes are authenticated as additional data, the 24-byte XChaCha20
// nonce starts at offset 10, and the ciphertext with its tag follows.
Bytes openIndependently(const Bytes& container)
{
    // The plaintext is the container minus packOverhead, which is the header plus the
    // authentication tag.
    Bytes plain(container.size() - packOverhead);
    EXPECT_EQ(crypto_aead_xchacha20poly1305_ietf_decrypt(plain.data(), nullptr, nullptr, container.data() + 34,
                                                         container.size() - 34, container.data(), 34,
                                                         container.data() + 10, packTestKey),
              0);
    return plain;
}

PresetPack samplePack()
{
    PresetRecord r;
    r.name = "Glass";
    r.category = "BELL";
    r.description = "Bright";
    r.params = {{"flt1_cutoff", 1234.5f}, {"osca_pos", 0.1f}};
    r.extraXml = "<EXTRA a=\"1\"/>";
    PresetPack pack;
    pack.presets.push_back(r);
    return pack;
}

TEST(PresetPackData, PayloadIsTheDocumentAndItsNulGzippedAtLevelNine)
{
    const auto pack = samplePack();
    const auto container = buildPackData(pack);
    // The header is the magic, two version bytes and the four-byte product code; the "other
    // version" case below shows byte 4 is the version.
    EXPECT_EQ(std::string(container.begin(), container.begin() + 10), std::string("OMPK\x01\x00VNFX", 10));

    const auto payload = openIndependently(container);
    const auto text = buildPresetXml(pack);
    Bytes document(text.toRawUTF8(), text.toRawUTF8() + text.getNumBytesAsUTF8());
    // The document is stored with its terminating NUL.
    document.push_back(0);

    EXPECT_EQ(gunzip(payload), document);
    EXPECT_EQ(payload, gzip(document)); // the same deflate settings, byte for byte
    ASSERT_GT(payload.size(), 10u);
    EXPECT_EQ(payload[8], 2); // gzip's "maximum compression" flag
}

TEST(PresetPackData, ReadsWithTheContainerCodesAndRefusesBadPayloadsWithFour)
{
    const std::string document = "<VFPack><VFPreset name=\"A\" category=\"PAD\"/></VFPack>";
    auto sealed = [](const Bytes& payload, const char* product = "VNFX")
    { return sealPackContainer(product, packTestKey, payload); };
    auto withNul = [](std::string text) { return bytesOf(text + std::string(1, '\0')); };

    // The version byte is changed after sealing. Because the header is authenticated, decryption
    // would fail, yet the expected code is presetOtherVersion, so the version must be checked
    // before authentication.
    auto otherVersion = sealed(gzip(withNul(document)));
    otherVersion[4] = 2;

    struct Case
    {
        const char* what;
        Bytes bytes;
        int expected;
    };
    const Case cases[] = {
        {"document and NUL", sealed(gzip(withNul(document))), presetRead},
        {"bytes after the NUL", sealed(gzip(bytesOf(document + std::string(1, '\0') + "<junk"))), presetRead},
        {"no NUL", sealed(gzip(bytesOf(document))), presetRead},
        {"not gzip", sealed(withNul(document)), presetRefused},
        {"empty payload", sealed({}), presetRefused},
        {"not XML", sealed(gzip(withNul("VFPack"))), presetRefused},
        // A lead byte cut short by the closing quote: the name would swallow the quote.
        {"broken UTF-8", sealed(gzip(withNul("<VFPack><VFPreset name=\"A\xE3\" category=\"PAD\"/></VFPack>"))),
         presetRefused},
        {"other root", sealed(gzip(withNul("<Other><VFPreset name=\"A\"/></Other>"))), presetRefused},
        {"no preset", sealed(gzip(withNul("<VFPack/>"))), presetRefused},
        {"invalid preset", sealed(gzip(withNul("<VFPack><VFPreset name=\"A\"/><VFPreset/></VFPack>"))), presetRefused},
        {"other product", sealed(gzip(withNul(document)), "XXXX"), presetOtherProduct},
        {"other version", otherVersion, presetOtherVersion},
        {"too short", Bytes(49, 0), presetNotAContainer},
        {"empty file", {}, presetNotAContainer},
    };
    // Every case starts from the one-preset sample pack. A successful read replaces it with the
    // single preset "A"; every other code must leave "Glass" in place.
    for (const auto& c : cases)
    {
        auto pack = samplePack();
        EXPECT_EQ(parsePackData(c.bytes, pack), c.expected) << c.what;
        ASSERT_EQ(pack.presets.size(), 1u) << c.what;
        EXPECT_EQ(pack.presets[0].name, c.expected == presetRead ? "A" : "Glass") << c.what;
    }
}

TEST(PresetPackData, RoundTripsThroughTheSealedBytes)
{
    const auto pack = samplePack();
    PresetPack back;
    ASSERT_EQ(parsePackData(buildPackData(pack), back), presetRead);
    ASSERT_EQ(back.presets.size(), 1u);
    const auto& r = back.presets[0];
    EXPECT_EQ(r.name, "Glass");
    EXPECT_EQ(r.category, "BELL");
    EXPECT_EQ(r.description, "Bright");
    EXPECT_EQ(r.params, pack.presets[0].params);
    EXPECT_EQ(r.extraXml, "<EXTRA a=\"1\"/>");
}

TEST(PresetPackData, AFailedRandomDrawIsAFailedSave)
{
    // A random source that reports failure stands in for a failed nonce draw.
    const auto failing = [](std::uint8_t*, std::size_t) { return false; };
    EXPECT_THROW(buildPackData(samplePack(), failing), std::runtime_error);

    Bytes bytes{9};
    EXPECT_FALSE(tryBuildPackData(samplePack(), bytes, failing));
    // A failed tryBuildPackData leaves its output vector as it was, here the single byte 9.
    EXPECT_EQ(bytes, Bytes{9});

    ASSERT_TRUE(tryBuildPackData(samplePack(), bytes));
    PresetPack back;
    EXPECT_EQ(parsePackData(bytes, back), presetRead);
}

TEST(PresetFiles, WriteReplacesWholeFilesAndLeavesNothingBehind)
{
    vf::test::ScopedTemporaryHome home;
    const auto folder = home.folder().getChildFile("Ombrivale").getChildFile("Presets");
    const auto file = folder.getChildFile("Bass.vflux");

    const Bytes first{1, 2, 3, 4, 5}, second{9, 8};
    ASSERT_TRUE(writePresetFile(file, first)); // creates the folders
    EXPECT_EQ(readPresetFile(file), first);
    ASSERT_TRUE(writePresetFile(file, second)); // replaces, never appends
    EXPECT_EQ(readPresetFile(file), second);
    // Only Bass.vflux exists after the second write, so no temporary or backup file is left beside
    // it.
    EXPECT_EQ(folder.getNumberOfChildFiles(juce::File::findFilesAndDirectories), 1);

    // A folder in the way: refused, and no temporary file stays behind.
    const auto blocked = folder.getChildFile("Folder.vflux");
    ASSERT_TRUE(blocked.createDirectory());
    ASSERT_TRUE(blocked.getChildFile("inside").replaceWithText("x"));
    EXPECT_FALSE(writePresetFile(blocked, first));
    EXPECT_TRUE(blocked.getChildFile("inside").existsAsFile());
    // Two entries, Bass.vflux and the blocking folder, show the refused write left no temporary
    // file.
    EXPECT_EQ(folder.getNumberOfChildFiles(juce::File::findFilesAndDirectories), 2);

    // readPresetFile yields an empty vector for a directory, a missing file or a default File
    // alike.
    EXPECT_TRUE(readPresetFile(blocked).empty());
    EXPECT_TRUE(readPresetFile(folder.getChildFile("missing.vflux")).empty());
    EXPECT_TRUE(readPresetFile(juce::File()).empty());
}

TEST(FactoryPack, TheEmbeddedPackReads)
{
    PresetPack pack;
    ASSERT_EQ(parsePackData(FactoryPackData::factory_vflux, FactoryPackData::factory_vfluxSize, pack), presetRead);
    ASSERT_GE(pack.presets.size(), 2u);
    EXPECT_EQ(pack.presets[0].name, "INIT");
    EXPECT_TRUE(pack.presets[0].params.empty());

    const juce::StringArray standard{"BASS", "LEAD", "PAD", "PLUCK", "KEYS", "BELL", "ARP", "FX", "MOTION"};
    juce::StringArray names;
    // The loop starts at 1 because the first preset is INIT, which has no category requirement.
    // Every other preset must use a standard category and a name not seen earlier.
    for (std::size_t i = 1; i < pack.presets.size(); ++i)
    {
        const auto& r = pack.presets[i];
        EXPECT_TRUE(standard.contains(r.category)) << r.name;
        EXPECT_FALSE(names.contains(r.name)) << r.name;
        names.add(r.name);
    }
}

TEST(FactoryPack, EveryValueNamesAParameterWithinItsRange)
{
    vf::test::ScopedTemporaryHome home;
    juce::ScopedJuceInitialiser_GUI juce;
    VirenFluxProcessor processor;

    PresetPack pack;
    ASSERT_EQ(parsePackData(FactoryPackData::factory_vflux, FactoryPackData::factory_vfluxSize, pack), presetRead);
    for (const auto& r : pack.presets)
        for (const auto& [id, value] : r.params)
        {
            // Each stored id must name a processor parameter. Its value is compared with the
            // normalisable range's start and end, so it must be a plain value, not a 0-to-1 one.
            const auto* parameter = processor.parameters.getParameter(id);
            ASSERT_NE(parameter, nullptr) << r.name << ": " << id;
            const auto range = parameter->getNormalisableRange();
            EXPECT_TRUE(value >= range.start && value <= range.end) << r.name << ": " << id << " " << value;
        }
}
} // namespace
