#pragma once

#include "PresetBarFixture.h"
#include "presets/BankTestFixture.h"

#include <memory>
#include <vector>

namespace vf::test
{
/** A bank of the test's own factory records and user files, wired to the host's processor, and
    a browser on it in the host's window. */
class PresetBrowserTest : public PresetUiTest
{
protected:
    std::unique_ptr<VfPresets> bank;
    juce::File folder = VfPresets::getUserPresetFolder(); // inside the host's temporary HOME
    int closes = 0;

    void TearDown() override { host.clear(); } // the browser goes before the bank

    void makeBank(std::vector<PresetRecord> factory)
    {
        auto& p = host.processor();
        bank = std::make_unique<VfPresets>(
            p.parameters, [&p](const ParamValueMap& values, const juce::String& xml) { p.applyPresetValues(values, xml); },
            [&p] { return p.extraStateAsXml(); }, folder, packBytes(std::move(factory)));
    }

    /** INIT, then (sorted) Acid Line ARP 1, Bell Tower BELL 2, Deep Sub BASS 3, Glass Pad PAD 4,
        Lonely (no category, hidden under ALL) 5, Pad Warm PAD 6, Saw Lead LEAD 7, Soft Keys KEYS 8. */
    void makeStandardBank()
    {
        makeBank({record("INIT"), record("Saw Lead", "LEAD"), record("Deep Sub", "BASS"), record("Pad Warm", "PAD"),
                  record("Glass Pad", "PAD"), record("Lonely"), record("Bell Tower", "BELL"),
                  record("Acid Line", "ARP"), record("Soft Keys", "KEYS")});
    }

    void writeUser(const juce::String& fileName, const juce::String& name, const juce::String& category)
    {
        ASSERT_TRUE(folder.createDirectory());
        ASSERT_TRUE(writePresetFile(folder.getChildFile(fileName), packBytes({record(name, category)})));
    }

    vf::ui::PresetBrowser& showBrowser(int width = 1280, int height = 600, float scale = 1.0f)
    {
        auto browser = std::make_unique<vf::ui::PresetBrowser>(bank.get());
        browser->setSize(width, height);
        browser->setLookAndFeel(&look);
        browser->onClose = [this] { ++closes; };
        auto& shown = host.show(std::move(browser), scale);
        host.pump(30);
        return shown;
    }

    int indexOf(const juce::String& name)
    {
        for (int i = 0; i < bank->getNumPresets(); ++i)
            if (bank->getPresetName(i) == name)
                return i;
        return -1;
    }

    std::vector<juce::String> visibleNames(const vf::ui::PresetBrowser& browser)
    {
        std::vector<juce::String> names;
        for (int i : browser.visibleIndices)
            names.push_back(bank->getPresetName(i));
        return names;
    }

    juce::Point<float> centreOfCell(const vf::ui::PresetBrowser& browser, int position)
    {
        return browser.getCellBounds(position).toFloat().getCentre();
    }

    juce::Point<float> centreOfCategory(const vf::ui::PresetBrowser& browser, const juce::String& category)
    {
        return browser.getCategoryRowBounds(category).toFloat().getCentre();
    }
};
} // namespace vf::test
