/*
 * Tests the bank's list order, categories, value import, saving, importing, exporting, deleting,
 * navigation and state restore. Each test builds its bank from a pack it writes itself. The
 * changes counter, fed by onChange, confirms that each successful operation notifies once and each
 * refused one not at all. User files go into a temporary home, so no test sees another's files.
 */
#include "platform/SpecialFolders.h"
#include "presets/BankTestFixture.h"

#include <initializer_list>
#include <limits>

namespace
{
using namespace vf::test;
using Names = std::vector<juce::String>;

// The first record stays first; the rest sort by name, ignoring case and reading numbers as
// numbers, so "pad 2" comes before "Pad 9", which comes before "Pad 10".
TEST_F(BankTest, FactoryEntriesSortBehindTheFirst)
{
    makeBank({record("Warm Start"), record("Pad 10", "PAD"), record("Pad 9", "PAD"), record("pad 2", "PAD")});
    EXPECT_EQ(names(), (Names{"Warm Start", "pad 2", "Pad 9", "Pad 10"}));
    EXPECT_EQ(bank->getNumFactoryPresets(), 4);
    // "F:n" names the n-th record of the pack, not the list position: F:3 ("pad 2") sits at index
    // 1 and F:1 ("Pad 10") sits at index 3.
    EXPECT_EQ(bank->indexOfRef("F:0"), 0);
    EXPECT_EQ(bank->indexOfRef("F:3"), 1);
    EXPECT_EQ(bank->indexOfRef("F:1"), 3);
    EXPECT_EQ(bank->getFactoryGroupName(2), "PAD");

    // Nothing stored yet: the first entry is current, under its own name.
    EXPECT_EQ(bank->getCurrentIndex(), 0);
    EXPECT_EQ(bank->getCurrentPresetName(), "Warm Start");
}

TEST_F(BankTest, WithoutAReadablePackTheListStartsAtInit)
{
    // An empty pack and 300 bytes that form no pack both fall back to a single INIT entry.
    for (auto pack : {std::vector<std::uint8_t>(), std::vector<std::uint8_t>(300, 0x5a)})
    {
        VfPresets only(processor.parameters, {}, {}, folder, pack);
        ASSERT_EQ(only.getNumPresets(), 1);
        EXPECT_EQ(only.getNumFactoryPresets(), 1);
        EXPECT_EQ(only.getPresetName(0), "INIT");
        EXPECT_EQ(only.indexOfRef("F:0"), 0);
        EXPECT_EQ(only.getCategory(0), "");

        // Without any callback every operation still works.
        only.loadPreset(0);
        only.loadNext();
        EXPECT_FALSE(only.isModified());
        EXPECT_FALSE(only.showEditionTag());
        // showEditionTag returns false with no hook and follows the hook once one is set.
        only.editionTagHook = [] { return true; };
        EXPECT_TRUE(only.showEditionTag());
    }

    // The built-in pack reads, and the processor's own bank starts on its first record.
    EXPECT_GT(processor.presets.getNumFactoryPresets(), 1);
    EXPECT_EQ(processor.presets.getCurrentIndex(), 0);
#if JUCE_WINDOWS
    // Windows names the roaming folder itself (CSIDL_APPDATA), whatever HOME says.
    const auto roaming = vf::platform::roamingAppDataFolder();
#else
    // Outside Windows the user folder lies under .config in the home folder, which here is the
    // temporary one.
    const auto roaming = home.folder().getChildFile(".config");
#endif
    EXPECT_EQ(processor.presets.getUserFolder(), roaming.getChildFile("Ombrivale/VIREN FLUX/Presets"));
}

// Only .vflux files directly in the user folder that hold exactly one readable preset are listed.
// notes.txt, sub/c.vflux, the two-record file and the text in junk.vflux are skipped.
TEST_F(BankTest, UserScanListsOnlyFilesOfOneSoundPreset)
{
    ASSERT_TRUE(folder.createDirectory());
    writeUserFile("b.vflux", {record("Zed")});
    writeUserFile("a.vflux", {record("Alpha", "", {{"osca_pos", 40.0f}})});
    writeUserFile("dup1.vflux", {record("Same", "DRONE")});
    writeUserFile("Dup0.vflux", {record("Same", "bass")});
    writeUserFile("two.vflux", {record("One"), record("Two")});
    writeUserFile("notes.txt", {record("Not a preset file")});
    writeUserFile("sub/c.vflux", {record("Deeper")});
    ASSERT_TRUE(folder.getChildFile("junk.vflux").replaceWithText("not a container"));

    makeBank({record("INIT")});
    // User entries follow the factory ones and are sorted by preset name.
    EXPECT_EQ(names(), (Names{"INIT", "Alpha", "Same", "Same", "Zed"}));
    EXPECT_EQ(bank->getNumFactoryPresets(), 1);
    EXPECT_EQ(bank->indexOfRef("U:Dup0.vflux"), 2) << "equal names keep the order of their paths";
    EXPECT_EQ(bank->indexOfRef("U:dup1.vflux"), 3);
    EXPECT_FALSE(bank->isFactoryPreset(1));
    // Index 1 is Alpha, whose stored osca_pos of 40 reaches the processor.
    bank->loadPreset(1);
    EXPECT_NEAR(plain("osca_pos"), 40.0f, 1.0e-4f);
}

// buildParameterValues yields one plain value per processor parameter. A value that is not a
// finite number gets the default, 2.6 on arp_length arrives as 3, 500 on arp_gate is cut to 100
// and -3 on seq_key rises to 0. A parameter the record does not name, such as flt1_cutoff, also
// gets its default.
TEST_F(BankTest, StoredValuesArriveOnTheirRangesOrAsDefaults)
{
    makeBank({record("INIT")});
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const auto values = bank->buildParameterValues(record(
        "x", "",
        {{"osca_level", nan}, {"osca_pos", inf}, {"arp_length", 2.6f}, {"arp_gate", 500.0f}, {"seq_key", -3.0f}}));

    ASSERT_EQ(values.size(), (size_t) processor.getParameters().size());
    // Defaults are stored on the 0..1 scale, so this converts them to plain values for comparison.
    auto defaultOf = [this](const char* id)
    {
        auto* p = processor.parameters.getParameter(id);
        return p->convertFrom0to1(p->getDefaultValue());
    };
    EXPECT_EQ(values.at("osca_level"), defaultOf("osca_level")) << "a value that is no number counts as absent";
    EXPECT_EQ(values.at("osca_pos"), defaultOf("osca_pos"));
    EXPECT_EQ(values.at("arp_length"), 3.0f);
    EXPECT_EQ(values.at("arp_gate"), 100.0f);
    EXPECT_EQ(values.at("seq_key"), 0.0f);
    EXPECT_EQ(values.at("flt1_cutoff"), defaultOf("flt1_cutoff"));
}

// The first factory entry has no category even when its record names one, and a user file without
// one shows "USER". getUserCategories lists each distinct user category once, ordered number-aware
// and ignoring case, without "USER".
TEST_F(BankTest, CategoriesOfFactoryAndUserEntries)
{
    ASSERT_TRUE(folder.createDirectory());
    writeUserFile("1.vflux", {record("U plain")});
    writeUserFile("2.vflux", {record("U drone", "DRONE")});
    writeUserFile("3.vflux", {record("U bass", "bass")});
    writeUserFile("4.vflux", {record("U lead", "LEAD")});
    writeUserFile("5.vflux", {record("U drone 2", "DRONE")});
    writeUserFile("6.vflux", {record("U air", "Air 10")});
    writeUserFile("7.vflux", {record("U air 2", "Air 9")});
    makeBank({record("INIT", "BASS"), record("Sub", "BASS")});

    auto categoryOf = [this](const juce::String& name) { return bank->getCategory(bank->indexOfRef(name)); };
    EXPECT_EQ(categoryOf("F:0"), "") << "INIT has no category";
    EXPECT_EQ(categoryOf("F:1"), "BASS");
    EXPECT_EQ(categoryOf("U:1.vflux"), "USER");
    EXPECT_EQ(categoryOf("U:3.vflux"), "bass");
    EXPECT_EQ(bank->getFactoryGroupName(bank->indexOfRef("U:4.vflux")), "");
    EXPECT_EQ(bank->getUserCategories(), juce::StringArray({"Air 9", "Air 10", "bass", "DRONE"}));
    EXPECT_EQ(bank->getCategory(-1), "");

    // With INIT current the save category is "USER". After loading a user entry it is that entry's
    // category, and a set saveCategory overrides both.
    EXPECT_EQ(bank->getSaveCategory(), "USER") << "INIT is current";
    bank->loadPreset(bank->indexOfRef("U:2.vflux"));
    EXPECT_EQ(bank->getSaveCategory(), "DRONE");
    bank->saveCategory = "PAD";
    EXPECT_EQ(bank->getSaveCategory(), "PAD");
}

// File names come from the typed name. It is trimmed, characters a file name cannot hold are
// dropped, a leading "~" goes, and "Preset" fills an empty result. A file name held by another
// preset gets a number, while saving the same name again replaces its own file. A blank name fails
// with no notice.
TEST_F(BankTest, SavingNamesFilesWithoutLosingAnother)
{
    makeBank({record("INIT")});
    struct Case
    {
        const char* typed;
        const char* fileName; // nullptr: the save fails
        const char* shown;
    };
    const Case cases[] = {
        {" Lead 1 ", "Lead 1.vflux", "Lead 1"},
        {"??", "Preset.vflux", "??"},
        {"~root", "root.vflux", "~root"},
        {"~", "Preset2.vflux", "~"},
        {"AB", "AB.vflux", "AB"},
        {"A/B", "AB2.vflux", "A/B"}, // the same file name, another preset: a file of its own
        {"AB", "AB.vflux", "AB"},    // the same preset again replaces its file
        {"A/B", "AB2.vflux", "A/B"},
        {"   ", nullptr, nullptr},
    };
    for (const auto& c : cases)
    {
        setPlain("osca_pos", 12.5f);
        const int before = changes;
        const bool saved = bank->saveUserPreset(c.typed);
        ASSERT_EQ(saved, c.fileName != nullptr) << c.typed;
        if (!saved)
        {
            EXPECT_EQ(changes, before);
            continue;
        }
        const auto file = folder.getChildFile(c.fileName);
        EXPECT_EQ(presetNameIn(file), c.shown) << c.typed;
        EXPECT_EQ(bank->getCurrentPresetRef(), juce::String("U:") + c.fileName);
        EXPECT_EQ(bank->getCurrentPresetName(), c.shown);
        EXPECT_EQ(bank->getCurrentIndex(), bank->indexOfRef(juce::String("U:") + c.fileName));
        // A fresh save matches the current sound, so it is not modified.
        EXPECT_FALSE(bank->isModified()) << c.typed;
        EXPECT_EQ(changes, before + 1);
    }
    // The six files are Lead 1, Preset, root, Preset2, AB and AB2; the two repeated saves reused
    // their files.
    EXPECT_EQ(folder.findChildFiles(juce::File::findFiles, false, "*").size(), 6);
    EXPECT_EQ(bank->getNumPresets(), 7);
}

// An empty user folder path, and a folder under a plain file that cannot be created, both make
// save and import fail. Neither touches the list, the current entry or the counter.
TEST_F(BankTest, WithNowhereToWriteSaveAndImportFail)
{
    const auto outside = home.folder().getChildFile("outside.vflux");
    ASSERT_TRUE(writePresetFile(outside, packBytes({record("Outside")})));
    const auto blocker = home.folder().getChildFile("a-file");
    ASSERT_TRUE(blocker.replaceWithText("in the way"));

    for (const auto& userFolder : {juce::File(), blocker.getChildFile("Presets")})
    {
        makeBank({record("INIT")}, userFolder);
        EXPECT_FALSE(bank->saveUserPreset("Lead"));
        EXPECT_FALSE(bank->importFromFile(outside));
        EXPECT_EQ(bank->getNumPresets(), 1);
        EXPECT_EQ(bank->getCurrentPresetRef(), "F:0");
        EXPECT_EQ(changes, 0);
    }
}

// When nonceSource reports failure, save and export both fail before any file appears, and the
// first factory entry stays current.
TEST_F(BankTest, AFailedNonceDrawWritesNothing)
{
    makeBank({record("INIT")});
    bank->nonceSource = failingSource;
    const auto exported = home.folder().getChildFile("export.vflux");
    EXPECT_FALSE(bank->saveUserPreset("Lead"));
    EXPECT_FALSE(bank->exportCurrentToFile(exported));
    EXPECT_FALSE(exported.exists());
    EXPECT_FALSE(folder.getChildFile("Lead.vflux").exists());
    EXPECT_EQ(bank->getCurrentPresetRef(), "F:0");
    EXPECT_EQ(changes, 0);
}

// Only a current user preset can be deleted. Its file goes, the bank is left with no current
// entry, and the sound in the processor stays as it was.
TEST_F(BankTest, DeleteOnlyTheCurrentUserPreset)
{
    makeBank({record("INIT")});
    EXPECT_FALSE(bank->deleteCurrentUserPreset()) << "a factory preset is current";

    setPlain("osca_pos", 80.0f);
    ASSERT_TRUE(bank->saveUserPreset("Doomed"));
    const auto file = folder.getChildFile("Doomed.vflux");
    // Resets the counter so that only the delete's notice is counted.
    changes = 0;
    ASSERT_TRUE(bank->deleteCurrentUserPreset());
    EXPECT_FALSE(file.exists());
    EXPECT_EQ(bank->getCurrentIndex(), -1);
    EXPECT_EQ(bank->getCurrentPresetRef(), "none");
    EXPECT_EQ(bank->getCurrentPresetName(), "");
    EXPECT_FALSE(bank->isModified());
    EXPECT_EQ(bank->getNumPresets(), 1);
    EXPECT_EQ(changes, 1);
    EXPECT_NEAR(plain("osca_pos"), 80.0f, 1.0e-4f) << "the sound stays";
    // Nothing is current any more, so a second delete fails.
    EXPECT_FALSE(bank->deleteCurrentUserPreset());

    // A file that went away behind the bank's back counts as deleted.
    ASSERT_TRUE(bank->saveUserPreset("Gone"));
    ASSERT_TRUE(folder.getChildFile("Gone.vflux").deleteFile());
    EXPECT_TRUE(bank->deleteCurrentUserPreset());
}

// Imports copy the file into the user folder under a free file name and load it. On a clash, Bass
// becomes Bass2 and "Bass 7" becomes "Bass 7_2", and a leading "~" is dropped. A file with two
// presets and a missing file are refused with no notice.
TEST_F(BankTest, ImportCopiesUnderAFreeNameAndLoads)
{
    makeBank({record("INIT")});
    const auto outside = home.folder().getChildFile("outside");
    auto source = [&outside](const juce::String& fileName, std::vector<PresetRecord> records)
    {
        // Built by hand: getChildFile would read a leading "~" as a home folder.
        const juce::File file(outside.getFullPathName() + "/" + fileName);
        EXPECT_TRUE(writePresetFile(file, packBytes(std::move(records))));
        return file;
    };
    ASSERT_TRUE(folder.createDirectory());
    writeUserFile("Bass.vflux", {record("Old Bass")});
    // Rescans so the bank lists the file written after makeBank.
    bank->rescan();

    struct Case
    {
        juce::File file;
        const char* landsAs; // nullptr: refused
    };
    const Case cases[] = {
        {source("Bass.vflux", {record("New Bass", "BASS", {{"osca_pos", 33.0f}})}), "Bass2.vflux"},
        {source("Bass 7.vflux", {record("Seven")}), "Bass 7.vflux"},
        {source("Bass 7.vflux", {record("Seven")}), "Bass 7_2.vflux"},
        {source("~evil.vflux", {record("Tilde")}), "evil.vflux"},
        {source("pair.vflux", {record("One"), record("Two")}), nullptr},
        {outside.getChildFile("missing.vflux"), nullptr},
    };
    for (const auto& c : cases)
    {
        const int before = changes;
        ASSERT_EQ(bank->importFromFile(c.file), c.landsAs != nullptr) << c.file.getFileName();
        if (c.landsAs == nullptr)
        {
            EXPECT_EQ(changes, before);
            continue;
        }
        EXPECT_TRUE(folder.getChildFile(c.landsAs).existsAsFile()) << c.landsAs;
        EXPECT_EQ(bank->getCurrentPresetRef(), juce::String("U:") + c.landsAs);
        EXPECT_EQ(changes, before + 1);
    }
    // The import under Bass2 holds the new preset, while the existing Bass.vflux still holds its
    // own.
    EXPECT_EQ(bank->getPresetName(bank->indexOfRef("U:Bass2.vflux")), "New Bass");
    EXPECT_EQ(presetNameIn(folder.getChildFile("Bass.vflux")), "Old Bass");
}

// Export writes the current sound under the current entry's name and category to the chosen place,
// with .vflux replacing the given extension. It does not rescan, even when that place is the user
// folder. The written record holds one parameter value, osca_pos, the only one the test moved.
TEST_F(BankTest, ExportWritesTheCurrentSoundWhereverAsked)
{
    makeBank({record("INIT"), record("Keys One", "KEYS")});
    bank->loadPreset(1);
    setPlain("osca_pos", 61.0f);
    processor.extraState.macroName[0] = "TONE";

    const auto chosen = folder.getChildFile("shared.preset");
    ASSERT_TRUE(bank->exportCurrentToFile(chosen));
    EXPECT_FALSE(chosen.exists());
    PresetPack pack;
    ASSERT_EQ(parsePackData(readPresetFile(folder.getChildFile("shared.vflux")), pack), presetRead);
    ASSERT_EQ(pack.presets.size(), 1u);
    const auto& written = pack.presets.front();
    EXPECT_EQ(written.name, "Keys One");
    EXPECT_EQ(written.category, "KEYS");
    EXPECT_EQ(written.params.size(), 1u);
    EXPECT_NEAR(written.params.at("osca_pos"), 61.0f, 1.0e-4f);
    EXPECT_EQ(VfPresets::parseExtraStateXml(written.extraXml).macroName[0], "TONE");
    EXPECT_EQ(bank->getNumPresets(), 2) << "no rescan";

    // With no current entry the save category and "Preset" stand in.
    bank->setCurrentPresetRef("none", "");
    bank->saveCategory = "FX";
    // A name without an extension gets .vflux added.
    ASSERT_TRUE(bank->exportCurrentToFile(home.folder().getChildFile("nameless")));
    ASSERT_EQ(parsePackData(readPresetFile(home.folder().getChildFile("nameless.vflux")), pack), presetRead);
    EXPECT_EQ(pack.presets.front().name, "Preset");
    EXPECT_EQ(pack.presets.front().category, "FX");
}

// Navigation steps through presetListProvider's order when it gives one, and otherwise through all
// entries, wrapping at both ends. From an entry outside the list, both directions go to the list's
// first entry, and a one-entry list stays put.
TEST_F(BankTest, NavigationWrapsThroughTheGivenOrder)
{
    makeBank({record("INIT"), record("B"), record("C"), record("D")});
    struct Case
    {
        std::vector<int> order; // empty: no provider list
        int from, delta, to;
    };
    const Case cases[] = {
        {{}, 0, 1, 1},     {{}, 3, 1, 0},     {{}, 0, -1, 3},     {{2, 0}, 0, 1, 2},
        {{2, 0}, 2, 1, 0}, {{3, 1}, 0, 1, 3}, {{3, 1}, 0, -1, 3}, {{2}, 2, 1, 2},
    };
    for (const auto& c : cases)
    {
        bank->presetListProvider = [order = c.order] { return order; };
        bank->loadPreset(c.from);
        if (c.delta > 0)
            bank->loadNext();
        else
            bank->loadPrevious();
        EXPECT_EQ(bank->getCurrentIndex(), c.to) << "from " << c.from << " by " << c.delta;
    }

    const int before = changes;
    // Indices outside the list are ignored, giving no load, no notice and no name.
    bank->loadPreset(4);
    bank->loadPreset(-1);
    EXPECT_EQ(changes, before);
    EXPECT_EQ(bank->getPresetName(4), "");
    EXPECT_EQ(bank->getPresetName(-1), "");
}

// Saves the processor's state with entry 1 current and the lock on, then restores it into a fresh
// processor.
TEST_F(BankTest, TheCurrentPresetAndLockTravelWithTheState)
{
    processor.presets.loadPreset(1);
    processor.presets.arpLock = true;
    const auto name = processor.presets.getCurrentPresetName();
    juce::MemoryBlock state;
    processor.getStateInformation(state);

    VirenFluxProcessor fresh;
    int notices = 0;
    fresh.presets.onChange = [&notices] { ++notices; };
    // Restoring brings back the entry and the lock unmodified, with a single change notice.
    fresh.setStateInformation(state.getData(), (int) state.getSize());
    EXPECT_EQ(fresh.presets.getCurrentIndex(), 1);
    EXPECT_EQ(fresh.presets.getCurrentPresetName(), name);
    EXPECT_TRUE(fresh.presets.arpLock);
    EXPECT_FALSE(fresh.presets.isModified());
    EXPECT_EQ(notices, 1);
}
} // namespace
