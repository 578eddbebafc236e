#pragma once

#include "ui/editor/ArpUndoStrip.h"
#include "ui/editor/OscStrip.h"
#include "presets/PresetBar.h"
#include "presets/PresetBrowser.h"
#include "ui/kit/EditionBadgeRegistry.h"
#include "ui/kit/HeaderLink.h"
#include "ui/kit/InfoBar.h"
#include "ui/kit/MacroTrailView.h"
#include "ui/kit/NeonMeter.h"
#include "ui/kit/OmbrivaleHardwareKnob.h"
#include "ui/kit/OmbrivaleLedButton.h"
#include "ui/kit/OmbrivaleLookAndFeel.h"
#include "ui/kit/OmbrivaleSelectButton.h"
#include "ui/kit/OscWaveView.h"
#include "ui/kit/XyPadView.h"
#include "synth/EngineUiSnapshot.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class VirenFluxProcessor;

/** The main panel: the one component inside the editor window. It owns every control, view and
    widget the editor shows and wires them to the processor's parameters, its extra state and its
    preset bank. Always laid out at 1280 x 844; the editor scales it as a whole.
    Message thread only. */
class VirenFluxPanel : public juce::Component,
                       public juce::DragAndDropContainer,
                       public juce::DragAndDropTarget,
                       public juce::Timer
{
public:
    explicit VirenFluxPanel(VirenFluxProcessor& processor);
    ~VirenFluxPanel() override;

    /** Called with the scale the user picked in the scale box (the editor installs its handler). */
    std::function<void(float)> onScaleChange;
    juce::ComboBox uiScaleBox;

    /** Shows the editor's current scale in the scale box without notifying. */
    void showScale(float scale);

    void paint(juce::Graphics& g) override;
    void resized() override;

    bool isInterestedInDragSource(const SourceDetails& details) override;
    void itemDragMove(const SourceDetails& details) override;
    void itemDragExit(const SourceDetails& details) override;
    void itemDropped(const SourceDetails& details) override;

    void timerCallback() override;

    // Header operations.
    void rebindDelayKnobs();
    void refreshEffectEnableStates();
    void resetVirenPoint();
    void showPresetBrowser(bool show);
    void togglePresetBrowser();
    void hidePresetBrowser();
    /** The bank indices the browser shows, also while it is hidden: the bar's navigation order. */
    std::vector<int> presetListProvider() const;

    // Binding: every editor control goes through these, so a control edits at most one parameter.
    void addParameterKnob(OmbrivaleKnob& knob, const juce::String& componentId, const juce::String& paramId);
    void attachKnob(OmbrivaleKnob& knob, const juce::String& paramId, const juce::String& caption);
    void attachComboBox(juce::ComboBox& box, const juce::String& paramId, const juce::String& itemPrefix);
    void attachButton(juce::Button& button, const juce::String& paramId);
    void releaseControl(juce::Component& control);

    // Preset bank callbacks.
    void undoArpReplacement();
    void onArpReplaced();

    // Oscillator strip callbacks.
    void selectOscTable(int oscillator);
    void stepOscTable(int oscillator, bool next);

    /** The parameter id bound to a knob, button or choice box ("" when none). */
    juce::String boundParameterId(const juce::Component* control) const;

    /** The table names in the order the table boxes list them, grouped by their first word when
        there are more than 32. */
    static juce::StringArray wavetableMenuOrder(const juce::StringArray& bankNames);
    /** Fills a table box from wavetableMenuOrder: a flat list, or one sub-menu per group. */
    static void fillTableBox(juce::ComboBox& box, const juce::StringArray& bankNames);

    /** The browser opener for the header links; tests inject a recorder. */
    void setLinkLauncher(std::function<void(const juce::URL&)> launcher);

private:
    struct TypefaceLoader
    {
        TypefaceLoader();
    };

    void setUpHeaderControls();
    void setUpOscStrips();
    void setUpScaleBox();
    void setUpPresets();
    void onScaleBoxChanged();
    void renderBackground(juce::Graphics& g);
    void paintHeaderCaptions(juce::Graphics& g);
    void refreshVirenSwitch();
    void refreshMacroNames();
    void refreshUndoStrip();
    void refreshVoiceDisplays(const vf::synth::EngineUiSnapshot& snapshot);
    void refreshMacroTrails();
    void refreshMeters();
    float raw(const juce::String& id) const;
    double pitchOf(int oscillator) const;
    juce::String tableNameOf(int oscillator) const;
    void paintPageCaptions(juce::Graphics& g);
    bool isParameterOn(const juce::String& id) const;
    juce::RangedAudioParameter* parameter(const juce::String& id) const;

    TypefaceLoader typefaceLoader;
    VirenFluxProcessor& processor;
    OmbrivaleLookAndFeel lookAndFeel;
    std::unique_ptr<juce::Drawable> logo;
    juce::Image background;

    InfoBar infoBar;
    ArpUndoStrip arpUndoStrip;
    int undoCountdown = 0; // display-timer ticks left before the undo strip hides
    ombrivale::hardware::HeaderLink manualLink;
    ombrivale::hardware::HeaderLink feedbackLink;
    EditionBadgeRegistry editionBadges;
    ombrivale::PresetBar presetBar;
    std::unique_ptr<vf::ui::PresetBrowser> presetBrowser; // created hidden; overlays the panel when shown

    std::array<OscStrip, 3> oscStrips;

    // Header controls (VIREN switch, the VIREN delay row, the VIREN point, RESET).
    OmbrivaleLedButton virenOnButton{"virenOn", "VIREN ON", {}};
    OmbrivaleHardwareKnob delayTimeLKnob{2, 0, 0};
    OmbrivaleHardwareKnob delayTimeRKnob{2, 0, 0};
    OmbrivaleHardwareKnob delaySpeedKnob{2, 0, 0};
    OmbrivaleHardwareKnob delayRadiusKnob{2, 0, 0};
    OmbrivaleHardwareKnob delayMixKnob{2, 0, 0};
    OmbrivaleHardwareKnob delayFeedbackKnob{2, 0, 0};
    OmbrivaleHardwareKnob virenXKnob{2, 0, 0};
    OmbrivaleHardwareKnob virenYKnob{2, 0, 0};
    juce::ComboBox delayTypeBox;
    juce::ComboBox delayMoveBox;
    OmbrivaleLedButton delayOnButton{"dlyOn", "DELAY", {}};
    OmbrivaleLedButton delaySyncButton{"dlySync", "SYNC", {}};
    OmbrivaleLedButton delayLinkButton{"dlyLink", "LINK", {}};
    OmbrivaleLedButton delayMoveSyncButton{"dlyMoveSync", "M.SYNC", {}};
    OmbrivaleSelectButton virenResetButton{"placeReset", "RESET", {}};
    // Unset until the first rebind, so that it binds both pairs.
    std::optional<bool> moveSyncShown;
    std::optional<bool> delaySyncShown;

    std::array<OmbrivaleHardwareKnob, 4> macroKnobs{{{4, 0, 0}, {4, 0, 0}, {4, 0, 0}, {4, 0, 0}}};
    OmbrivaleHardwareKnob spaceKnob{2, 0, 0};
    OmbrivaleHardwareKnob outKnob{3, 0, 0};
    vf::ui::XyPadView xyPad;
    std::array<vf::ui::OscWaveView, 3> oscViews;
    std::array<ombrivale::hardware::NeonMeter, 2> outMeters;
    std::array<float, 2> meterLevels{{-100.0f, -100.0f}};
    std::array<vf::ui::MacroTrailView, 4> macroTrails;

    std::map<juce::Component*, juce::String> knobParamIds;
    juce::StringArray destinationIds;
    std::map<juce::Component*, juce::String> controlParamIds;
    std::optional<bool> delayEnabledShown;
    bool virenOnShown = true;
    std::array<juce::String, 4> macroNamesShown;

    // Attachments of the binding operations, at most one per control.
    std::map<juce::Component*, std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>> sliderAttachments;
    std::map<juce::Component*, std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment>> comboAttachments;
    std::map<juce::Component*, std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment>> buttonAttachments;
    std::map<juce::Component*, juce::String> controlCaptions;
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>> headerSliderAttachments;
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment>> headerButtonAttachments;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(VirenFluxPanel)
};

/** The header logo drawn from the embedded SVG, or null when it cannot be parsed. */
std::unique_ptr<juce::Drawable> makeLogoDrawable();
