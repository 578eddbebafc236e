// What the bank meets on disk besides its own files: special files and links in the user folder,
// files and payloads that unpack far beyond any preset, and names longer than a file name may be.

#include "presets/BankTestFixture.h"
#include "records/StateBlob.h"
#include "support/UserFolderOddities.h"

#include <filesystem>

namespace
{
using namespace vf::test;
using Names = std::vector<juce::String>;

TEST(PresetFiles, ReadOnlyRegularFilesUpToTheBound)
{
    ScopedTemporaryHome home;
    const auto folder = home.folder().getChildFile("files");
    bool made = false;
    const auto oddities = makeOddities(folder, home.folder().getChildFile("elsewhere"), made);
    ASSERT_TRUE(made);
    for (const auto& oddity : oddities)
        EXPECT_EQ(readPresetFile(folder.getChildFile(oddity.fileName)).empty(), !oddity.readable) << oddity.fileName;

    const std::pair<std::size_t, bool> sizes[] = {{maxPresetFileBytes, true}, {maxPresetFileBytes + 1, false}};
    for (const auto& [size, read] : sizes)
    {
        const auto file = folder.getChildFile("sized.vflux");
        ASSERT_TRUE(file.replaceWithData(std::vector<char>(size, 'x').data(), size));
        EXPECT_EQ(readPresetFile(file).size(), read ? size : 0u) << size;
    }
}

TEST(PresetPackData, UnpacksNoFurtherThanAFullDocument)
{
    const auto overhead = documentWithDescription("A", 0).size();
    const auto elementsOverhead = 3; // VFPack, VFPreset, EXTRA
    const std::string nul(1, '\0');
    const std::pair<std::string, int> cases[] = {
        {documentWithDescription("A", maxPresetDocumentBytes - overhead), presetRead},
        {documentWithDescription("A", maxPresetDocumentBytes - overhead + 1), presetRefused},
        {documentWithDescription("A", 64u << 20), presetRefused},
        // Only the text before the NUL counts, however much follows it.
        {documentWithDescription("A", 10) + nul + std::string(16u << 20, 'x'), presetRead},
        {documentWithEmptyElements("A", maxXmlElements - elementsOverhead), presetRead},
        {documentWithEmptyElements("A", maxXmlElements - elementsOverhead + 1), presetRefused},
        {documentWithEmptyElements("A", 200000), presetRefused},
    };
    for (const auto& [text, expected] : cases)
    {
        PresetPack pack;
        EXPECT_EQ(parsePackData(presetFileOfDocument(text), pack), expected) << text.size();
        EXPECT_EQ(pack.presets.size(), expected == presetRead ? 1u : 0u);
    }
}

TEST_F(BankTest, UserScanSkipsWhatIsNoSmallRegularPresetFile)
{
    bool made = false;
    const auto oddities = makeOddities(folder, home.folder().getChildFile("elsewhere"), made);
    ASSERT_TRUE(made);
    writeUserFile("kept.vflux", {record("Kept", "", {{"osca_pos", 40.0f}})});

    makeBank({record("INIT")});
    EXPECT_EQ(names(), (Names{"INIT", "Kept", "Linked"}));
    for (const auto& oddity : oddities)
    {
        EXPECT_EQ(bank->indexOfRef("U:" + oddity.fileName) >= 0, oddity.listed) << oddity.fileName;
    }

    // Saving beside them scans the folder again.
    ASSERT_TRUE(bank->saveUserPreset("Saved"));
    EXPECT_EQ(names(), (Names{"INIT", "Kept", "Linked", "Saved"}));

    // A linked preset loads like any other; importing a special file fails and writes nothing.
    bank->loadPreset(bank->indexOfRef("U:kept.vflux"));
    bank->loadPreset(bank->indexOfRef("U:linked.vflux"));
    EXPECT_EQ(bank->getCurrentPresetName(), "Linked");
    const auto* position = processor.parameters.getParameter("osca_pos");
    EXPECT_EQ(position->getValue(), position->getDefaultValue());
    for (const auto& oddity : oddities)
        EXPECT_TRUE(oddity.listed || !bank->importFromFile(folder.getChildFile(oddity.fileName))) << oddity.fileName;
    EXPECT_EQ(bank->getNumPresets(), 4);
}

TEST_F(BankTest, LongNamesSaveWholeUnderFileNamesEveryFileSystemTakes)
{
    makeBank({record("INIT")});
    const auto repeated = [](const char* utf8, int times)
    { return juce::String::repeatedString(juce::String(juce::CharPointer_UTF8(utf8)), times); };
    const juce::String names[] = {
        repeated("\xC3\xA9", 120),             // Latin with accents, two bytes each
        repeated("\xE9\x9F\xB3", 80),          // Japanese, three bytes each
        repeated("\xF0\x9F\x8E\xB9", 70),      // emoji, four bytes each
        repeated("e\xCC\x81", 90),             // letters with combining accents
        juce::String::repeatedString("a", 300) // plain letters
    };
    for (const auto& name : names)
    {
        setPlain("osca_pos", 12.5f);
        ASSERT_TRUE(bank->saveUserPreset(name)) << name;
        EXPECT_EQ(bank->getCurrentPresetName(), name);
        const auto file = bank->getCurrentPresetRef().fromFirstOccurrenceOf("U:", false, false);
        EXPECT_LE(file.getNumBytesAsUTF8(), 128u + 6u) << name;
        EXPECT_TRUE(file.endsWith(".vflux"));
        EXPECT_TRUE(name.startsWith(file.dropLastCharacters(6))) << "cut between characters: " << file;
        EXPECT_EQ(presetNameIn(folder.getChildFile(file)), name);
        EXPECT_FALSE(bank->isModified());

        // The same name again replaces its file; a longer one sharing the cut keeps both.
        ASSERT_TRUE(bank->saveUserPreset(name));
        EXPECT_EQ(bank->getCurrentPresetRef(), "U:" + file);
        ASSERT_TRUE(bank->saveUserPreset(name + "2"));
        EXPECT_NE(bank->getCurrentPresetRef(), "U:" + file);
        EXPECT_EQ(bank->getCurrentPresetName(), name + "2");
        EXPECT_EQ(presetNameIn(folder.getChildFile(file)), name);
    }
    EXPECT_EQ(bank->getNumPresets(), 1 + 2 * (int) std::size(names));
}
} // namespace
