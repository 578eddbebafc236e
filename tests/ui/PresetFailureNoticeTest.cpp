// What the preset bar and browser say when a command fails: the notice names the preset (for an
// import, the file) in the interface language, stays for its time, and goes when the bar moves on.

#include "PresetBrowserFixture.h"
#include "core/InterfaceLanguage.h"

namespace vf::test
{
namespace
{
juce::String inInterfaceLanguage(const char* english, const char* japanese)
{
    return juce::String(juce::CharPointer_UTF8(useEnglish() ? english : japanese));
}

// The host's temporary home.
juce::File testHome()
{
    return juce::File::getSpecialLocation(juce::File::userHomeDirectory);
}

TEST_F(PresetUiTest, AFailedCommandSaysSoInTheDisplayForItsTime)
{
    fake.factory = {{"INIT", {}}};
    fake.user = {{"Keep", {}}};
    fake.current = 1;
    fake.currentName = "Keep";
    fake.saveResult = fake.exportResult = fake.importResult = false;
    auto& bar = showBar(900);
    bar.stopTimer(); // the test counts the ticks itself
    const auto big = testHome().getChildFile("Big.vflux");
    ASSERT_TRUE(big.replaceWithText("not a preset"));

    struct Case
    {
        std::function<void()> command;
        const char* english;
        const char* japanese;
    };
    const Case cases[] = {
        {[&]
         {
             clickOn(bar.saveButton);
             host.type("Fresh");
             host.key(juce::KeyPress::returnKey);
         },
         "Could not save \"Fresh\"", u8"「Fresh」を保存できませんでした"},
        {[&]
         {
             clickOn(bar.deleteButton);
             clickOn(bar.yesButton);
         },
         "Could not delete \"Keep\"", u8"「Keep」を削除できませんでした"},
        {[&] { bar.exportChosen(testHome().getChildFile("Out.vflux")); }, "Could not export \"Keep\"",
         u8"「Keep」を書き出せませんでした"},
        {[&] { bar.importChosen(big); }, "Could not import \"Big.vflux\"", u8"「Big.vflux」を読み込めませんでした"},
    };
    for (const auto& c : cases)
    {
        c.command();
        host.pump(30);
        EXPECT_EQ(bar.notice, inInterfaceLanguage(c.english, c.japanese));
        EXPECT_TRUE(bar.lcd.isVisible());
        for (int tick = 1; tick < ombrivale::PresetBar::noticeTimerTicks; ++tick)
            bar.timerCallback();
        EXPECT_TRUE(bar.notice.isNotEmpty()) << "one tick before its time";
        bar.timerCallback();
        EXPECT_TRUE(bar.notice.isEmpty());
    }
    EXPECT_EQ(fake.saved, juce::StringArray{"Fresh"});
    EXPECT_EQ(fake.deleteCalls, 1);
}

TEST_F(PresetUiTest, NoNoticeWithoutAFailureAndNoneAfterTheSourceChanged)
{
    fake.factory = {{"INIT", {}}};
    fake.current = -1; // no preset: YES deletes nothing, and nothing failed
    auto& bar = showBar(900);
    clickOn(bar.deleteButton);
    clickOn(bar.yesButton);
    EXPECT_EQ(fake.deleteCalls, 1);
    EXPECT_TRUE(bar.notice.isEmpty());

    clickOn(bar.saveButton);
    host.type("Fine");
    host.key(juce::KeyPress::returnKey);
    EXPECT_TRUE(bar.notice.isEmpty());

    // A long name is cut so that the sentence stays in view; a load ends the notice.
    fake.saveResult = false;
    const auto longName = juce::String::repeatedString("x", 40);
    clickOn(bar.saveButton);
    host.type(longName);
    host.key(juce::KeyPress::returnKey);
    const auto cut = juce::String::repeatedString("x", 31) + juce::String(juce::CharPointer_UTF8("\xe2\x80\xa6"));
    EXPECT_EQ(bar.notice, useEnglish() ? "Could not save \"" + cut + "\""
                                       : juce::String(juce::CharPointer_UTF8(u8"「")) + cut +
                                             juce::String(juce::CharPointer_UTF8(u8"」を保存できませんでした")));
    fake.onChange();
    EXPECT_TRUE(bar.notice.isEmpty());
}

TEST_F(PresetBrowserTest, ARefusedImportOrExportSaysSoAndChangesNothing)
{
    makeStandardBank();
    auto& browser = showBrowser();
    browser.stopTimer(); // the test counts the ticks itself
    bank->loadPreset(indexOf("Deep Sub"));
    browser.syncWithSource();
    const int count = bank->getNumPresets();
    const auto ref = bank->getCurrentPresetRef();
    ASSERT_TRUE(folder.createDirectory());

    // A file that holds no preset, and an export onto the name of a folder.
    const auto junk = testHome().getChildFile("junk.vflux");
    ASSERT_TRUE(junk.replaceWithText("junk"));
    const auto occupied = testHome().getChildFile("Occupied.vflux");
    ASSERT_TRUE(occupied.createDirectory());

    browser.importChosen(junk);
    EXPECT_EQ(browser.notice,
              inInterfaceLanguage("Could not import \"junk.vflux\"", u8"「junk.vflux」を読み込めませんでした"));
    browser.exportChosen(occupied);
    EXPECT_EQ(browser.notice,
              inInterfaceLanguage("Could not export \"Deep Sub\"", u8"「Deep Sub」を書き出せませんでした"));
    EXPECT_TRUE(occupied.isDirectory());
    EXPECT_EQ(bank->getNumPresets(), count);
    EXPECT_EQ(bank->getCurrentPresetRef(), ref);
    EXPECT_EQ(folder.getNumberOfChildFiles(juce::File::findFilesAndDirectories), 0);
    EXPECT_EQ(testHome().getNumberOfChildFiles(juce::File::findFiles), 1) << "nothing left beside the files";

    // The notice stands in the bottom bar for its time, then the description comes back.
    host.pump(30);
    host.savePng("presets", "browser-failed-export");
    for (int tick = 0; tick < vf::ui::PresetBrowser::noticeTimerTicks; ++tick)
        browser.timerCallback();
    EXPECT_TRUE(browser.notice.isEmpty());
}
} // namespace
} // namespace vf::test
