// Preset commands that the disk refuses, through the built .vst3's editor: saving over a file
// nobody may replace, into a read-only folder, onto a full disk; deleting from a read-only folder
// or a file nobody may delete; exporting and importing into a read-only folder or onto a full disk.
// Each must say so where the user is looking (the preset bar's display, or the browser's bottom
// bar for the browser's buttons), in the interface language, and leave the current preset, the
// files and the folders exactly as they were.

#include "DiskFaults.h"
#include "core/InterfaceLanguage.h"
#include "harness/EditorHost.h"
#include "harness/FactoryPresets.h"
#include "presets/BankTestFixture.h"
#include "support/PresetBarPoints.h"
#include "support/TestEnvironment.h"
#include "support/UiTestHost.h"
#include "ui/kit/OmbrivaleTheme.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

namespace vf::test
{
namespace
{
enum class Command
{
    save,
    remove,
    exportFile,
    importFile
};

enum class Fault
{
    readOnlyFile,   // the preset file has the immutable attribute
    readOnlyFolder, // the folder written to is bound onto itself read-only
    fullDisk        // the folder written to is a small file system with no room left
};

struct Case
{
    const char* label;
    Command command;
    Fault fault;
    const char* english; // the notice, in both languages (UTF-8)
    const char* japanese;
};

const Case cases[] = {
    {"SaveOverAFileNobodyMayReplace", Command::save, Fault::readOnlyFile, "Could not save \"Keep\"",
     u8"「Keep」を保存できませんでした"},
    {"SaveIntoAReadOnlyFolder", Command::save, Fault::readOnlyFolder, "Could not save \"Fresh\"",
     u8"「Fresh」を保存できませんでした"},
    {"SaveOverAPresetOnAFullDisk", Command::save, Fault::fullDisk, "Could not save \"Keep\"",
     u8"「Keep」を保存できませんでした"},
    {"DeleteFromAReadOnlyFolder", Command::remove, Fault::readOnlyFolder, "Could not delete \"Keep\"",
     u8"「Keep」を削除できませんでした"},
    {"DeleteAFileNobodyMayDelete", Command::remove, Fault::readOnlyFile, "Could not delete \"Keep\"",
     u8"「Keep」を削除できませんでした"},
    {"ExportIntoAReadOnlyFolder", Command::exportFile, Fault::readOnlyFolder, "Could not export \"INIT\"",
     u8"「INIT」を書き出せませんでした"},
    {"ExportOntoAFullDisk", Command::exportFile, Fault::fullDisk, "Could not export \"INIT\"",
     u8"「INIT」を書き出せませんでした"},
    {"ImportIntoAReadOnlyFolder", Command::importFile, Fault::readOnlyFolder, "Could not import \"Big.vflux\"",
     u8"「Big.vflux」を読み込めませんでした"},
    // The file is larger than the room left: the write stops part way, without an error.
    {"ImportOntoANearlyFullDisk", Command::importFile, Fault::fullDisk, "Could not import \"Big.vflux\"",
     u8"「Big.vflux」を読み込めませんでした"},
};

void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.label;
}

// Where the notices are drawn, in panel coordinates: the name area of the bar's display, and the
// text of the browser's bottom bar.
const juce::Rectangle<int> lcdNameArea{832, 8, 284, 28};
const juce::Rectangle<int> browserBottomText{16, 798, 1248, 40};
const juce::Point<float> importButton{1042.0f, 104.0f}, exportButton{1134.0f, 104.0f};
const juce::Point<float> yesStamp = saveStamp;

// A preset too large to fit in one page of the disk, even compressed: a random description.
std::vector<std::uint8_t> bigPreset()
{
    juce::Random random(7);
    juce::String description;
    for (int i = 0; i < 10000; ++i)
        description << juce::String::charToString((juce::juce_wchar)('a' + random.nextInt(26)));
    auto preset = record("Big");
    preset.description = description;
    return packBytes({preset});
}

/** Where a line of text puts ink, from its start on the baseline. */
juce::Rectangle<float> inkOf(const juce::Font& font, const juce::String& text)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText(font, text, 0.0f, 0.0f);
    juce::Path outline;
    glyphs.createPath(outline);
    return outline.getBounds();
}

/** Every file under a folder (hidden ones too) and its content. */
std::map<juce::String, juce::MemoryBlock> contentOf(const juce::File& folder)
{
    std::map<juce::String, juce::MemoryBlock> files;
    for (const auto& file : folder.findChildFiles(juce::File::findFiles, true))
    {
        juce::MemoryBlock bytes;
        file.loadFileAsData(bytes);
        files[file.getRelativePathFrom(folder)] = bytes;
    }
    return files;
}

juce::StringArray namesOf(const std::map<juce::String, juce::MemoryBlock>& files)
{
    juce::StringArray names;
    for (const auto& [name, bytes] : files)
        names.add(name + " (" + juce::String((int) bytes.getSize()) + " bytes)");
    return names;
}

class PresetFailureHostTest : public ::testing::TestWithParam<Case>
{
protected:
    ScopedTemporaryHome home;
    juce::ScopedJuceInitialiser_GUI juce;
    const juce::File presets = home.folder().getChildFile(".config/Ombrivale/VIREN FLUX/Presets");
    const juce::File documents = home.folder().getChildFile("Documents");
    const juce::File elsewhere = home.folder().getChildFile("elsewhere");
    ScopedMount mount;
    std::unique_ptr<ScopedImmutableFile> immutable;
    std::unique_ptr<vf::harness::HostedPlugin> plugin;
    std::unique_ptr<vf::harness::EditorWindow> window;

    void TearDown() override
    {
        window.reset();
        plugin.reset();
        immutable.reset();
        mount.undo(); // before the temporary home goes
    }

    /** The folder the command writes to (or deletes from). */
    juce::File writtenFolder() const { return GetParam().command == Command::exportFile ? documents : presets; }

    void prepareDisk()
    {
        const auto& c = GetParam();
        ASSERT_TRUE(presets.createDirectory() && documents.createDirectory() && elsewhere.createDirectory());
        const auto big = bigPreset();
        ASSERT_TRUE(writePresetFile(elsewhere.getChildFile("Big.vflux"), big));

        if (c.fault == Fault::fullDisk)
        {
            ASSERT_TRUE(mount.smallDisk(writtenFolder())) << "mount: " << strerror(errno);
        }
        const auto keep = presets.getChildFile("Keep.vflux");
        ASSERT_TRUE(writePresetFile(keep, packBytes({record("Keep")})));

        switch (c.fault)
        {
        case Fault::readOnlyFile:
            immutable = std::make_unique<ScopedImmutableFile>(keep);
            ASSERT_TRUE(immutable->made) << strerror(errno);
            break;
        case Fault::readOnlyFolder:
            ASSERT_TRUE(mount.readOnly(writtenFolder())) << "mount: " << strerror(errno);
            break;
        case Fault::fullDisk:
        {
            // An import gets one page: less than the file it writes, so the write stops short.
            const long long room = c.command == Command::importFile ? 4096 : 0;
            ASSERT_TRUE(mount.fill(writtenFolder().getChildFile("filler.bin"), room));
            ASSERT_EQ(mount.freeBytes(), room);
            ASSERT_GT((long long) big.size(), room);
            break;
        }
        }
    }

    void open()
    {
        juce::String error;
        plugin = vf::harness::HostedPlugin::load(pluginBundle(), 48000.0, 512, error);
        ASSERT_NE(plugin, nullptr) << error.toStdString();
        window = std::make_unique<vf::harness::EditorWindow>(plugin->instance());
        ASSERT_TRUE(window->waitUntilShown());
    }

    std::pair<juce::String, juce::String> currentPreset()
    {
        const auto blob = vf::harness::pluginBlob(plugin->saveState());
        const auto xml = juce::AudioProcessor::getXmlFromBinary(blob.getData(), (int) blob.getSize());
        if (xml == nullptr)
            return {};
        return {xml->getStringAttribute("vfPresetRef", "(absent)"),
                xml->getStringAttribute("vfPresetName", "(absent)")};
    }

    /** The horizontal extent of the notice's red text inside an area of the window, in window
        pixels; empty when none is there. */
    juce::Range<int> redTextIn(juce::Rectangle<int> panelArea)
    {
        const auto shot = home.folder().getChildFile("shot.png");
        if (!window->capturePng(shot))
            return {};
        const auto image = juce::ImageFileFormat::loadFrom(shot);
        const auto area = (panelArea.toFloat() * window->scale()).getSmallestIntegerContainer();
        int left = -1, right = -1;
        for (int y = area.getY(); y < area.getBottom() && y < image.getHeight(); ++y)
            for (int x = area.getX(); x < area.getRight() && x < image.getWidth(); ++x)
            {
                const auto p = image.getPixelAt(x, y);
                if (p.getRed() > 120 && p.getRed() > p.getGreen() + 60 && p.getRed() > p.getBlue() + 60)
                {
                    left = left < 0 ? x : juce::jmin(left, x);
                    right = juce::jmax(right, x + 1);
                }
            }
        return left < 0 ? juce::Range<int>() : juce::Range<int>(left, right);
    }

    /** The position and size of the shown dialog with this title, as the X server reports them
        (X, Y, WIDTH, HEIGHT); empty while there is none. Asked afresh each time: a search can
        fail while other windows come and go. */
    static std::map<juce::String, int> dialogGeometry(const juce::String& title)
    {
        std::map<juce::String, int> g;
        juce::String found, geometry;
        vf::harness::runPumping({"xdotool", "search", "--onlyvisible", "--name", title}, 5000, &found);
        const auto dialog = found.trim().upToFirstOccurrenceOf("\n", false, false);
        if (dialog.isEmpty() ||
            !vf::harness::runPumping({"xdotool", "getwindowgeometry", "--shell", dialog}, 5000, &geometry))
            return g;
        for (const auto& line : juce::StringArray::fromLines(geometry))
            g[line.upToFirstOccurrenceOf("=", false, false)] =
                line.fromFirstOccurrenceOf("=", false, false).getIntValue();
        return g;
    }

    /** Opens the browser's chooser with the button at `button`, chooses `file` in it by typing
        its path into the dialog's file box, as a user does. */
    void chooseInDialog(juce::Point<float> button, const juce::String& title, const juce::File& file)
    {
        ASSERT_TRUE(window->click(lcd));
        vf::harness::pumpMessages(500);
        ASSERT_TRUE(window->click(button));
        std::map<juce::String, int> g;
        ASSERT_TRUE(vf::harness::pumpMessagesUntil([&] { return (g = dialogGeometry(title))["WIDTH"] >= 400; }, 20000))
            << "no dialog " << title;
        vf::harness::pumpMessages(300); // mapped and activated by the window manager
        // The file box runs along the dialog's bottom, above its buttons.
        const int x = g["X"] + g["WIDTH"] / 2, y = g["Y"] + g["HEIGHT"] - 63;
        ASSERT_TRUE(
            vf::harness::runPumping({"xdotool", "mousemove", juce::String(x), juce::String(y), "click", "1"}, 5000));
        vf::harness::pumpMessages(200);
        ASSERT_TRUE(window->type(file.getFullPathName()));
        // The first Return takes the typed path in, the second confirms it.
        ASSERT_TRUE(window->key("Return"));
        vf::harness::pumpMessages(300);
        ASSERT_TRUE(window->key("Return"));
    }
};

TEST_P(PresetFailureHostTest, SaysSoAndChangesNothing)
{
    const auto& c = GetParam();
    prepareDisk();
    if (HasFatalFailure())
        return;
    open();
    if (HasFatalFailure())
        return;

    if (c.command == Command::remove)
    {
        // Back from the first factory preset wraps to the last entry: the one user preset.
        ASSERT_TRUE(window->click(prevChevron));
        ASSERT_TRUE(vf::harness::pumpMessagesUntil([&] { return currentPreset().second == "Keep"; }, 10000));
    }
    vf::harness::pumpMessages(300);
    const auto presetBefore = currentPreset();
    const auto presetFiles = contentOf(presets), documentFiles = contentOf(documents);
    const bool inBrowser = c.command == Command::exportFile || c.command == Command::importFile;
    const auto noticeArea = inBrowser ? browserBottomText : lcdNameArea;

    switch (c.command)
    {
    case Command::save:
        ASSERT_TRUE(window->click(saveStamp));
        vf::harness::pumpMessages(300);
        ASSERT_TRUE(window->type(c.fault == Fault::readOnlyFolder ? "Fresh" : "Keep"));
        ASSERT_TRUE(window->key("Return"));
        break;
    case Command::remove:
        ASSERT_TRUE(window->click(deleteStamp));
        vf::harness::pumpMessages(300);
        ASSERT_TRUE(window->click(yesStamp));
        break;
    case Command::exportFile:
        chooseInDialog(exportButton, "Export the preset", documents.getChildFile("Out.vflux"));
        break;
    case Command::importFile:
        chooseInDialog(importButton, "Import a preset", elsewhere.getChildFile("Big.vflux"));
        break;
    }
    if (HasFatalFailure())
        return;

    // The notice, in the interface language: its red ink where the sentence puts ink in the
    // display's font (the English and the Japanese sentences differ far more in width).
    juce::Range<int> shown;
    vf::harness::pumpMessagesUntil([&] { return !(shown = redTextIn(noticeArea)).isEmpty(); }, 15000);
    OmbrivaleTheme::loadPanelTypefaces();
    const auto expected = juce::String(juce::CharPointer_UTF8(useEnglish() ? c.english : c.japanese));
    const auto font = inBrowser ? OmbrivaleTheme::sans(13.0f) : OmbrivaleTheme::sansBold(12.5f);
    const auto ink = inkOf(font, expected) * window->scale();
    EXPECT_FALSE(shown.isEmpty()) << "no notice: " << expected;
    EXPECT_NEAR((float) shown.getLength(), ink.getWidth(), 3.0f + 0.03f * ink.getWidth()) << expected;
    EXPECT_NEAR((float) shown.getStart(), (float) noticeArea.getX() * window->scale() + ink.getX(), 3.0f) << expected;
    window->capturePng(UiTestHost::shotsFolder().getChildFile("editor").getChildFile(
        juce::String("failed-") + c.label + (useEnglish() ? "" : "-ja") + ".png"));

    // Nothing changed: the current preset, the files (no half-written one in place of a good
    // one), and nothing left beside them.
    vf::harness::pumpMessages(300);
    EXPECT_EQ(currentPreset(), presetBefore);
    const auto presetFilesAfter = contentOf(presets), documentFilesAfter = contentOf(documents);
    EXPECT_EQ(presetFilesAfter, presetFiles) << namesOf(presetFilesAfter).joinIntoString(", ");
    EXPECT_EQ(documentFilesAfter, documentFiles) << namesOf(documentFilesAfter).joinIntoString(", ");
}

INSTANTIATE_TEST_SUITE_P(Disks, PresetFailureHostTest, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.label); });
} // namespace
} // namespace vf::test
