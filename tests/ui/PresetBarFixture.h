#pragma once

#include "PresetBarFakeSource.h"
#include "support/UiTestHost.h"
#include "ui/kit/OmbrivaleLookAndFeel.h"
#include "ui/kit/OmbrivaleTheme.h"
#include "ui/presets/PresetBar.h"
#include "ui/presets/PresetBrowser.h"

#include <gtest/gtest.h>

#include <memory>

namespace vf::test
{
/** A real window with the theme's typefaces and the panel's look, a fake preset source and helpers to show the
    bar on it or on the host processor's own bank (whose user folder lies in the test's HOME). */
class PresetUiTest : public ::testing::Test
{
protected:
    FakePresetSource fake;     // outlives the bar, which clears its change notice on destruction
    OmbrivaleLookAndFeel look; // the panel's look, which the bar and browser inherit there
    UiTestHost host;

    void SetUp() override { OmbrivaleTheme::loadPanelTypefaces(); }

    ombrivale::PresetBar& showBar(ombrivale::PresetSource* source, int width = 560, int height = 40,
                                  float scale = 1.0f)
    {
        auto bar = std::make_unique<ombrivale::PresetBar>(source);
        bar->setSize(width, height);
        bar->setLookAndFeel(&look);
        auto& shown = host.show(std::move(bar), scale);
        host.pump(30);
        return shown;
    }

    ombrivale::PresetBar& showBar(int width = 560, int height = 40) { return showBar(&fake, width, height); }

    void clickOn(const juce::Component& c) { host.click(host.boundsOf(c).getCentre()); }

    juce::Array<juce::File> userFiles(VfPresets& bank)
    {
        return bank.getUserFolder().findChildFiles(juce::File::findFiles, false, "*.vflux");
    }
};
} // namespace vf::test
