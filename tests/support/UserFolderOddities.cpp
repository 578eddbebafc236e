/*
 * Builds preset files from raw document text and fills a folder with entries that are not ordinary
 * presets. presetFileOfDocument gzips a text with its NUL and seals it as a pack container. The
 * two document builders make oversized texts for it. makeOddities writes each entry and returns,
 * for each one, whether its bytes are readable and whether the bank should list it.
 */
#include "support/UserFolderOddities.h"

#include "presets/PackContainer.h"
#include "presets/PackKey.h"
#include "presets/PresetPackData.h"

#include <filesystem>
#if !defined(_WIN32)
#include <sys/stat.h>
#endif

namespace vf::test
{
std::vector<std::uint8_t> presetFileOfDocument(const std::string& text)
{
    juce::MemoryOutputStream compressed;
    {
        juce::GZIPCompressorOutputStream gzip(compressed, 9, juce::GZIPCompressorOutputStream::windowBitsGZIP);
        // The size plus one writes the terminating NUL as well; the inner scope ends the gzip
        // stream, which flushes its trailer into compressed before the bytes are taken below.
        gzip.write(text.c_str(), text.size() + 1);
    }
    const auto* bytes = static_cast<const std::uint8_t*>(compressed.getData());
    const ScopedPackKey key;
    return sealPackContainer(presetProductCode, key.data(), {bytes, bytes + compressed.getDataSize()});
}

std::string documentWithEmptyElements(const juce::String& name, int count)
{
    std::string text = "<VFPack><VFPreset category=\"\" name=\"" + name.toStdString() + "\"><EXTRA>";
    // With count 200000 this adds 800,000 bytes of four-character elements.
    for (int i = 0; i < count; ++i)
        text += "<a/>";
    return text + "</EXTRA></VFPreset></VFPack>";
}

std::string documentWithDescription(const juce::String& name, std::size_t bytes)
{
    return "<VFPack><VFPreset category=\"\" name=\"" + name.toStdString() + "\" description=\"" +
           std::string(bytes, 'x') + "\"/></VFPack>";
}

std::vector<Oddity> makeOddities(const juce::File& folder, const juce::File& elsewhere, bool& made)
{
    namespace fs = std::filesystem;
    // Each later step is chained as made && call, so once something fails, the call on the right
    // is skipped; the filesystem calls that report through error still run.
    made = folder.createDirectory().wasOk() && elsewhere.createDirectory().wasOk();
    const auto at = [&folder](const char* name)
    { return fs::path(folder.getChildFile(name).getFullPathName().toStdString()); };
    std::error_code error;

    const auto linked = elsewhere.getChildFile("target.vflux");
    const auto linkedBytes = presetFileOfDocument("<VFPreset category=\"\" name=\"Linked\"/>");
    made = made && linked.replaceWithData(linkedBytes.data(), linkedBytes.size());
#if defined(_WIN32)
    // Windows has no FIFOs or device files, and its links need a privilege: there the preset named
    // "Linked" is a plain copy.
    made = made && linked.copyFileTo(folder.getChildFile("linked.vflux"));
#else
    fs::create_symlink(linked.getFullPathName().toStdString(), at("linked.vflux"), error);
    // Each successful filesystem call clears the error_code, so reusing it checks only the call
    // just made.
    made = made && !error;

    made = made && ::mkfifo(at("fifo.vflux").c_str(), 0600) == 0;
    // A link to /dev/zero never reaches an end when it is read.
    fs::create_symlink("/dev/zero", at("zero.vflux"), error);
    made = made && !error;
    fs::create_directory_symlink(elsewhere.getFullPathName().toStdString(), at("folder.vflux"), error);
    made = made && !error;
    // The target, folder/missing, is never created.
    fs::create_symlink(at("missing"), at("dangling.vflux"), error);
    made = made && !error;
#endif

    made = made && folder.getChildFile("sparse.vflux").create().wasOk();
    // Grows the empty file to 500 << 20 = 524,288,000 bytes without writing any of them.
    fs::resize_file(at("sparse.vflux"), 500u << 20, error);
    made = made && !error;

    // 64u << 20 gives a description of 67,108,864 letters, and gzip shrinks this run of one letter
    // to a small file.
    const auto inflating = presetFileOfDocument(documentWithDescription("Inflating", 64u << 20));
    const auto elements = presetFileOfDocument(documentWithEmptyElements("Elements", 200000));
    made = made && folder.getChildFile("inflating.vflux").replaceWithData(inflating.data(), inflating.size()) &&
           folder.getChildFile("elements.vflux").replaceWithData(elements.data(), elements.size());

    std::vector<Oddity> oddities{{"linked.vflux", true, true},
                                 {"sparse.vflux", false, false},
                                 {"inflating.vflux", true, false},
                                 {"elements.vflux", true, false}};
#if !defined(_WIN32)
    // Windows builds return only the first four entries.
    oddities.insert(oddities.end(), {{"fifo.vflux", false, false},
                                     {"zero.vflux", false, false},
                                     {"folder.vflux", false, false},
                                     {"dangling.vflux", false, false}});
#endif
    return oddities;
}
} // namespace vf::test
