#pragma once

#include "ui/editor/ArpUndoStrip.h"
#include "ui/editor/FxSlotBox.h"
#include "ui/editor/OscStrip.h"
#include "ui/presets/PresetBar.h"
#include "ui/presets/PresetBrowser.h"
#include "ui/editor/TabButton.h"
#include "ui/kit/ArpMidiButton.h"
#include "ui/kit/ArpStepView.h"
#include "ui/kit/EnvView.h"
#include "ui/kit/FilterCurveView.h"
#include "ui/kit/LfoEditorView.h"
#include "ui/kit/ModListView.h"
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
#include "fx/FxUnits.h"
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

    /** Shows the editor's current scale in the scale box without notifying; the scales above
        largestFitting (whose window would not fit the display) are offered disabled. */
    void showScale(float scale, float largestFitting);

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

    //==============================================================================
    // Pages and tabs.

    /** A lane button of the ARP / SEQ page: a select button that also reports double clicks. */
    class LaneButton : public OmbrivaleSelectButton
    {
    public:
        LaneButton(const juce::String& buttonName, const juce::String& text);
        std::function<void()> onDoubleClick;
        void mouseDoubleClick(const juce::MouseEvent& e) override;
    };

    /** Builds every page control, hidden, into its page's list; called once by the constructor. */
    void buildPanelPages();
    /** Shows one page (clamped to 0..7) and rebinds the page controls. */
    void selectTab(int page);
    /** Places the tabs, the page controls and the effect slot boxes, then rebinds. */
    void layoutPages();
    /** Binds the shared page controls to the selected units' parameters. */
    void bindSectionControls();
    /** Brings the selectors, mode buttons, LOCK, the step view, the LFO rate and playhead and the
        effect slot boxes in line with the sound. */
    void refreshModeControls();
    /** Shows the sequencer key in the key box, without running the key edit. */
    void syncSeqKeyBox();
    bool isSelectedFxUnitOn() const;
    /** Writes a choice parameter's index as the host's automation, without a change gesture. */
    void setChoiceParameter(const juce::String& paramId, int index);
    /** The MIDI drag button's drag test: SEQ always, ARP with captured notes. */
    bool canDragPhrase() const;

    int getCurrentTab() const noexcept { return currentTab; }
    int getFxUnit() const noexcept { return fxUnit; }

    std::unique_ptr<OmbrivaleHardwareKnob> makePageKnob(int page) const;
    std::unique_ptr<OmbrivaleSelectButton> makePageSelectButton(const juce::String& componentId,
                                                                const juce::String& text, int page) const;

    /** Effect unit words and captions, index = effect unit (the rack's order). */
    static const juce::StringArray& fxUnitKeys();
    static const juce::StringArray& fxUnitCaptions();
    /** One control of an effect unit's page: a suffix ("#" choice box, "!" switch, else knob). */
    struct FxControl
    {
        juce::String suffix;
        juce::String caption;
    };
    /** The controls an effect unit shows, in column order; the unit is clamped into range. */
    static const std::vector<FxControl>& fxUnitControls(int unit);
    /** An effect unit index (or effect order entry) clamped to the units there are. */
    static int clampFxUnit(int unit) { return juce::jlimit(0, vf::synth::numFxUnits - 1, unit); }

    //==============================================================================
    // Modulation drag-and-drop, modulation rings and hover help.

    void mouseMove(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void paintOverChildren(juce::Graphics& g) override;

    /** A drag of one knob's ring: the rows of one source kind moved together. */
    struct ModRingDrag
    {
        bool active = false;
        bool fromPanel = false; // started on the panel's own surface, not through a knob's hooks
        juce::String destinationId;
        std::vector<int> rows;          // 0-based row indexes, in row order
        std::vector<float> startAmounts; // their plain amounts when the drag began
        int startY = 0;                 // panel coordinates
    };

    /** 0 ENV, 1 LFO, 2 RND, 3 MACRO, 4 any other source. */
    static int modSourceKind(const juce::String& sourceName);
    static juce::Colour modRingColour(int kind);
    static constexpr juce::uint32 otherRingColour = 0xffb8c0cc;
    /** The kinds, ascending, with at least one connection (on, with a source) to the parameter. */
    std::vector<int> modKindsForParam(const juce::String& paramId) const;
    /** Whether a ring of the knob lies under the point (panel coordinates); on a hit, the knob's
        parameter id and the ring's kind. */
    bool hitModRing(const juce::Component* knob, juce::Point<int> point, juce::String* paramId = nullptr,
                    int* kind = nullptr) const;
    bool beginModRingDrag(const juce::Component* knob, juce::Point<int> point);
    void dragModRing(int y, bool fine);
    void endModRingDrag();
    /** The information line's text while a ring is dragged; empty otherwise. */
    juce::String modRingDragText() const;
    const ModRingDrag& getModRingDrag() const noexcept { return modRingDrag; }
    const juce::String& getRingHoverText() const noexcept { return ringHoverText; }
    /** The "Remove modulation" menu's result: frees row id - 1; nothing for ids outside 1..64. */
    void removeModulation(int resultId);

    /** The help chain for a hovered component id: section notice, header texts, page texts. */
    juce::String headerHelpText(const juce::String& id) const;
    /** The switched-off notice of a VIREN, delay or effect control, else empty. */
    std::function<juce::String(const juce::String&)> virenSectionHelpText = [this](const juce::String& id) {
        return sectionOffNotice(id);
    };
    /** The texts of the tabs, page views, selectors and browser controls, else the parameter's. */
    std::function<juce::String(const juce::String&)> helpTextForComponent = [this](const juce::String& id) {
        return componentHelpText(id);
    };
    static juce::String defaultInfoText();
    /** The hovered sequencer step's note text on the NOTE lane of the ARP / SEQ page, else empty. */
    juce::String arpStepText() const;
    /** The information line's message: the missing-table notice, the ring texts or the step text. */
    juce::String informationMessage() const;
    /** The component id the hover help names for a point (panel coordinates); empty for none. */
    juce::String hoveredIdAt(juce::Point<int> point) const;
    const InfoBar& getInfoBar() const noexcept { return infoBar; }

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

    // Page handlers.
    void selectOscUnit(int unit);
    void selectFxUnit(int unit);
    void toggleFxUnit(int unit);
    void moveFxSlot(int unit, int distance);
    void selectLane(int lane);
    void resetLane(int lane);
    void randomizeSteps();
    void randomizeXy();
    void editSeqKey();
    void refreshStepViewInputs();
    void refreshLfoRate();
    void refreshSlotBoxes();
    void bindOscControls();
    void bindFxControls();
    template <class C>
    C* addPageControl(int page, std::unique_ptr<C>& control)
    {
        addChildComponent(*control);
        pageComponents[(size_t) page].push_back(control.get());
        return control.get();
    }

    // Page model and page controls.
    int oscUnit = 0;    // 0 A, 1 B, 2 C, 3 SUB, 4 NOISE
    int filterUnit = 0; // filter 1 or 2
    int envUnit = 1;    // 0 AMP, 1..5 ENV 2..6
    int lfoUnit = 0;    // 0..7 LFO 1..8, 8 and 9 RND 1 and 2
    int fxUnit = vf::synth::fxReverbSlot; // effect unit; the reverb
    int arpLane = 0;    // 0 NOTE, 1 VEL, 2 X, 3 Y
    int currentTab = 0;
    bool lfoRateIsNote = false;
    std::array<std::unique_ptr<vf::ui::TabButton>, 8> tabButtons;
    int hoverTab = -1;
    std::array<std::vector<juce::Component*>, 8> pageComponents;
    std::vector<std::unique_ptr<OmbrivaleSelectButton>> oscSelectors, filterSelectors, envSelectors, lfoSelectors;
    std::vector<std::unique_ptr<OmbrivaleHardwareKnob>> oscKnobs, filterKnobs, envKnobs, lfoKnobs, fxKnobs, playKnobs, arpKnobs;
    std::vector<std::unique_ptr<OmbrivaleSelectButton>> filterRouteButtons, playModeButtons, arpModeButtons;
    std::vector<std::unique_ptr<LaneButton>> laneButtons;
    std::vector<std::unique_ptr<juce::ComboBox>> fxChoiceBoxes;
    std::array<std::unique_ptr<vf::ui::FxSlotBox>, vf::synth::numFxUnits> fxSlotBoxes;
    std::unique_ptr<OmbrivaleLedButton> oscPhaseLamp, filterOnLamp, fxSyncLamp, playMpeLamp, arpHoldLamp, arpLockLamp;
    std::unique_ptr<juce::ComboBox> oscRouteBox, oscStackBox, warp1TypeBox, warp1SrcBox, warp2TypeBox, warp2SrcBox;
    std::unique_ptr<juce::ComboBox> filterTypeBox, filterModeBox, filterPolBox, lfoModeBox, lfoTriggerBox, playQualityBox;
    std::unique_ptr<juce::ComboBox> arpPatternBox, seqScaleBox, seqKeyBox, seqRangeBox;
    std::unique_ptr<OmbrivaleSelectButton> lfoSyncButton, arpRandomButton, arpXyRandomButton;
    juce::Random diceRandom;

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
    // Page views, null until the pages are built.
    std::unique_ptr<vf::ui::FilterCurveView> filterCurveView;
    std::unique_ptr<vf::ui::EnvView> envView;
    std::unique_ptr<vf::ui::LfoEditorView> lfoEditorView;
    std::unique_ptr<vf::ui::ModListView> modListView;
    std::unique_ptr<vf::ui::ArpStepView> arpStepView;
    std::unique_ptr<vf::ui::ArpMidiButton> arpMidiButton;

    std::map<juce::Component*, juce::String> knobParamIds;
    juce::StringArray destinationIds;
    std::map<juce::Component*, juce::String> controlParamIds;
    int fxEnableShown = -1; // the last fxUnit x 2 + unit-on applied to the FX page's controls
    std::optional<bool> delayEnabledShown;
    bool virenOnShown = true;
    std::array<juce::String, 4> macroNamesShown;
    juce::Array<juce::Component*> ringedKnobsShown; // knobs with rings at the last tick

    // Attachments of the binding operations, at most one per control.
    std::map<juce::Component*, std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>> sliderAttachments;
    std::map<juce::Component*, std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment>> comboAttachments;
    std::map<juce::Component*, std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment>> buttonAttachments;
    std::map<juce::Component*, juce::String> controlCaptions;
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>> headerSliderAttachments;
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment>> headerButtonAttachments;

    //==============================================================================
    // Modulation drag-and-drop, modulation rings and hover help.
    /** "mod" + the row number (index + 1) as two digits + "_amt". */
    static juce::String modAmountId(int rowIndex);
    juce::String sourceNameForDrag(const juce::Component* component) const;
    static void openTabAfterHover(juce::Component::SafePointer<VirenFluxPanel> panel, int tab);
    void modulationEdited();
    void installRingHooks();
    bool onKnobRingMouseDown(const juce::MouseEvent& e);
    void onKnobRingDrag(const juce::MouseEvent& e);
    void onKnobRingMouseUp(const juce::MouseEvent& e);
    void showRemoveModulationMenu(juce::Component& knob);
    void updateRingHoverText(juce::Point<int> point);
    void repaintModulatedKnobs();
    juce::String sectionOffNotice(const juce::String& id) const;
    juce::String componentHelpText(const juce::String& id) const;
    bool isPresetBrowserShown() const;

    ModRingDrag modRingDrag;
    juce::String ringHoverText; // the ring under the mouse, read by the display timer

    /** The one-shot delay of a modulation source held over a tab. A member, so no pending delay
        outlives the panel (a free-standing delayed call would stay behind when the editor closes). */
    struct TabHoverDelay : juce::Timer
    {
        std::function<void()> onFire;
        void timerCallback() override
        {
            stopTimer();
            if (onFire)
                onFire();
        }
    };
    TabHoverDelay tabHoverDelay;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(VirenFluxPanel)
};

/** The header logo drawn from the embedded SVG, or null when it cannot be parsed. */
std::unique_ptr<juce::Drawable> makeLogoDrawable();
