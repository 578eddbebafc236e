// What the bank meets on disk besides its own files: special files and links in the user folder,
// files and payloads that unpack far beyond any preset.

#include "core/StateBlob.h"
#include "presets/BankTestFixture.h"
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
} // namespace
