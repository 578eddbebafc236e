/*
 * Builds and runs the main panel. The constructor creates the header controls, oscillator strips,
 * pages and preset browser in a fixed order, sizes the panel to the base size, listens to the
 * mouse of every child and starts a 33 ms timer. The destructor stops the timers, clears the
 * callbacks it set on the preset bank and drops attachments before its controls go. Delay knobs
 * are rebound and dimmed from parameter values only when a cached switch state changes. The scale
 * box reports choices through onScaleChange and shows whatever showScale is told.
 */
#include "ui/editor/VirenFluxPanel.h"

#include "core/InterfaceLanguage.h"
#include "core/VirenFluxProcessor.h"
#include "ui/kit/OmbrivaleTheme.h"
#include "ui/kit/UiScaleSettings.h"

#include <EditorResources.h>

namespace
{
// One record shared by the manual, feedback and badge links, so all three describe the same
// product.
const ProductLinkInfo productInfo{"viren-flux", "1.0.0", {}};

juce::String hostName()
{
    // Passed to the feedback link so the report names the host the plugin runs in.
    return juce::PluginHostType().getHostDescription();
}
} // namespace

VirenFluxPanel::TypefaceLoader::TypefaceLoader()
{
    // Every panel reloads the theme typefaces before any text is measured.
    OmbrivaleTheme::loadPanelTypefaces();
}

VirenFluxPanel::VirenFluxPanel(VirenFluxProcessor& p)
    : processor(p),
      infoBar(InfoBar::TextProviders{[this](const juce::String& id) { return headerHelpText(id); },
                                     [] { return defaultInfoText(); }}),
      manualLink("manual", "Manual", [] { return makeManualUrl(productInfo, useEnglish()); }),
      feedbackLink("feedback", "Feedback", [] { return makeFeedbackUrl(productInfo, hostName()); }),
      editionBadges(*this),
      presetBar(&p.presets),
      xyPad(p.parameters),
      outMeters{{ombrivale::hardware::NeonMeter(false, -60.0f, 0.0f, OmbrivaleTheme::azure, OmbrivaleTheme::cyan),
                 ombrivale::hardware::NeonMeter(false, -60.0f, 0.0f, OmbrivaleTheme::azure, OmbrivaleTheme::cyan)}}
{
    // The destination ids are read from the engine once, at construction.
    destinationIds = processor.engine.modDestinationIds();

    // Children that set no look-and-feel of their own inherit this one; the destructor resets it
    // to null before the member is destroyed.
    setLookAndFeel(&lookAndFeel);
    logo = makeLogoDrawable();
    editionBadges.setUrls(productInfo);

    infoBar.setComponentID("info-bar");
    infoBar.setFont(OmbrivaleTheme::sans(13.5f));
    addAndMakeVisible(infoBar);
    // Added hidden; onArpReplaced shows it and UNDO hides it again.
    addChildComponent(arpUndoStrip);
    arpUndoStrip.undoButton.onClick = [this] { undoArpReplacement(); };
    // The bank calls back into this panel, which is why the destructor clears this hook.
    processor.presets.onArpReplaced = [this] { onArpReplaced(); };
    addAndMakeVisible(manualLink);
    addAndMakeVisible(feedbackLink);

    setUpOscStrips();
    setUpHeaderControls();
    setUpScaleBox();
    buildPanelPages();
    // After the pages: the browser lies over them.
    setUpPresets();

    // Laid out once everything exists, so the background is drawn with the logo.
    const auto& settings = UiScaleSettings::instance();
    setSize(settings.baseWidth, settings.baseHeight);

    // Hover help, ring hover and drag starts see the mouse over any control.
    for (auto* child : getChildren())
        child->addMouseListener(this, true);
    // Knobs bound by now take ring presses before their own handling.
    installRingHooks();

    // One tick is run at once so the controls show current values before the first 33 ms tick
    // arrives.
    timerCallback();
    startTimer(33);
}

VirenFluxPanel::~VirenFluxPanel()
{
    // Both timers stop first so no tick runs while members are being torn down.
    stopTimer();
    tabHoverDelay.stopTimer();
    // The bank outlives the panel.
    processor.presets.presetListProvider = nullptr;
    processor.presets.onArpReplaced = nullptr;
    // Attachments die before the controls they drive, and no child still refers to the
    // look-and-feel when it is destroyed.
    sliderAttachments.clear();
    comboAttachments.clear();
    buttonAttachments.clear();
    setLookAndFeel(nullptr);
    headerButtonAttachments.clear();
    headerSliderAttachments.clear();
}

void VirenFluxPanel::setLinkLauncher(std::function<void(const juce::URL&)> launcher)
{
    manualLink.launcher = launcher;
    feedbackLink.launcher = launcher;
    // Moved last, after the two links have taken their copies.
    editionBadges.launcher = std::move(launcher);
}

void VirenFluxPanel::setUpPresets()
{
    presetBar.setComponentID("preset-bar");
    presetBar.onLcdClick = [this] { togglePresetBrowser(); };
    addAndMakeVisible(presetBar);

    // Created after the pages and added hidden, so it lies above them and appears only through
    // togglePresetBrowser.
    presetBrowser = std::make_unique<vf::ui::PresetBrowser>(&processor.presets);
    presetBrowser->onClose = [this] { hidePresetBrowser(); };
    addChildComponent(*presetBrowser);
    // The bank asks this panel for the indices the browser currently lists; the answer is empty
    // when there is no browser.
    processor.presets.presetListProvider = [this] { return presetListProvider(); };
}

void VirenFluxPanel::showPresetBrowser(bool show)
{
    if (presetBrowser == nullptr)
        return;
    if (!show)
    {
        presetBrowser->setVisible(false);
        return;
    }
    // Brought up to date with the bank each time before it appears.
    presetBrowser->syncWithSource();
    presetBrowser->setVisible(true);
    presetBrowser->toFront(false);
    // Escape must reach it.
    presetBrowser->grabKeyboardFocus();
}

void VirenFluxPanel::togglePresetBrowser()
{
    // A missing browser counts as hidden, so this asks to show it and showPresetBrowser then
    // returns at its null check.
    showPresetBrowser(presetBrowser == nullptr || !presetBrowser->isVisible());
}

void VirenFluxPanel::hidePresetBrowser()
{
    if (presetBrowser != nullptr)
        presetBrowser->setVisible(false);
}

std::vector<int> VirenFluxPanel::presetListProvider() const
{
    return presetBrowser != nullptr ? presetBrowser->visibleIndices : std::vector<int>{};
}

void VirenFluxPanel::undoArpReplacement()
{
    processor.presets.undoArpReplacement();
    // The countdown is zeroed together with hiding the strip, so no time is left running for a
    // notice that is gone.
    undoCountdown = 0;
    arpUndoStrip.setVisible(false);
}

void VirenFluxPanel::onArpReplaced()
{
    undoCountdown = 180; // about six seconds of display ticks
    arpUndoStrip.setVisible(true);
    // Brought in front of its siblings so it covers the information line.
    arpUndoStrip.toFront(false);
}

void VirenFluxPanel::setUpHeaderControls()
{
    virenOnButton.setComponentID("viren-on");
    virenOnButton.setLedColour(OmbrivaleTheme::cyan);
    virenOnButton.setClickingTogglesState(true);
    // The attachment keeps the button and the viren_on parameter in step both ways.
    headerButtonAttachments.push_back(std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment>(
        processor.parameters, "viren_on", virenOnButton));
    addAndMakeVisible(virenOnButton);

    const std::pair<OmbrivaleHardwareKnob*, const char*> delayKnobs[] = {
        {&delayTimeLKnob, "dly-time-l"}, {&delayTimeRKnob, "dly-time-r"}, {&delaySpeedKnob, "dly-speed"},
        {&delayRadiusKnob, "dly-radius"}, {&delayMixKnob, "dly-mix"},     {&delayFeedbackKnob, "dly-fb"}};
    // Each delay knob gets its id, bezel and visibility here. Radius, mix and feedback are bound
    // below; the two time knobs and the speed knob are bound by rebindDelayKnobs, because their
    // parameter depends on a sync switch.
    for (auto [knob, id] : delayKnobs)
    {
        knob->setComponentID(id);
        knob->enableBezel();
        addAndMakeVisible(*knob);
    }
    attachKnob(delayRadiusKnob, "fx_delay_move_radius", {});

    for (auto [knob, id, paramId] : {std::tuple{&virenXKnob, "viren-x", "viren_x"}, std::tuple{&virenYKnob, "viren-y", "viren_y"}})
    {
        knob->setComponentID(id);
        knob->enableBezel();
        addAndMakeVisible(*knob);
        attachKnob(*knob, paramId, {});
    }

    attachKnob(delayMixKnob, "fx_delay_mix", {});
    attachKnob(delayFeedbackKnob, "fx_delay_fb", {});
    delayTypeBox.setComponentID("dly-type");
    delayMoveBox.setComponentID("dly-move");
    attachComboBox(delayTypeBox, "fx_delay_type", {});
    attachComboBox(delayMoveBox, "fx_delay_move", {});
    addAndMakeVisible(delayTypeBox);
    addAndMakeVisible(delayMoveBox);

    const std::tuple<OmbrivaleLedButton*, const char*, const char*> lamps[] = {
        {&delayOnButton, "dly-on", "fx_delay_on"},
        {&delaySyncButton, "dly-sync", "fx_delay_sync"},
        {&delayLinkButton, "dly-link", "fx_delay_link"},
        {&delayMoveSyncButton, "dly-move-sync", "fx_delay_move_sync"}};
    for (auto [button, id, paramId] : lamps)
    {
        button->setComponentID(id);
        button->setLedColour(OmbrivaleTheme::cyan);
        button->setClickingTogglesState(true);
        addAndMakeVisible(*button);
        attachButton(*button, paramId);
    }
    // A click on move sync rebinds the speed knob at once.
    delayMoveSyncButton.onClick = [this] { rebindDelayKnobs(); };
    // Switching the delay re-dims its controls straight away.
    delayOnButton.onClick = [this] { refreshEffectEnableStates(); };
    rebindDelayKnobs();

    virenResetButton.setComponentID("viren-reset");
    virenResetButton.setAccentColour(OmbrivaleTheme::cyan);
    virenResetButton.onClick = [this] { resetVirenPoint(); };
    // Double-clicking the pad does the same as pressing RESET.
    xyPad.onDoubleClick = [this] { resetVirenPoint(); };
    xyPad.setComponentID("xy-pad");
    addAndMakeVisible(xyPad);
    // RESET lies inside the pad's area: it must sit in front of the pad to be reachable.
    addAndMakeVisible(virenResetButton);

    static const char* const viewIds[] = {"osc-a-view", "osc-b-view", "osc-c-view"};
    for (size_t i = 0; i < oscViews.size(); ++i)
    {
        oscViews[i].setComponentID(viewIds[i]);
        // The views only display; clicks on them reach whatever lies beneath.
        oscViews[i].setInterceptsMouseClicks(false, false);
        addAndMakeVisible(oscViews[i]);
    }

    for (auto& meter : outMeters)
    {
        meter.setPeakHold(true, 1.5f, 12.0f);
        meter.setComponentID("out-meter");
        addAndMakeVisible(meter);
    }

    for (int n = 1; n <= 4; ++n)
    {
        // n runs from 1 to 4 for the ids, so n - 1 indexes the arrays: macro 1 is element 0.
        macroTrails[(size_t) n - 1].setComponentID("macro-" + juce::String(n) + "-trail");
        addAndMakeVisible(macroTrails[(size_t) n - 1]);
    }
    // Trails are added before the knobs, so each knob sits in front of its trail.
    for (int n = 1; n <= 4; ++n)
        addParameterKnob(macroKnobs[(size_t) n - 1], "macro-" + juce::String(n), "macro" + juce::String(n));

    addParameterKnob(spaceKnob, "space", "space");
    addParameterKnob(outKnob, "out-knob", "out");
}

void VirenFluxPanel::setUpScaleBox()
{
    const auto& settings = UiScaleSettings::instance();
    uiScaleBox.setComponentID("ui-scale");
    uiScaleBox.clear(juce::dontSendNotification);
    // Item ids are positions plus one, because a combo box id of 0 means no selection: scale k
    // becomes id k + 1, labelled as a percentage, so 1.25 shows as 125 %.
    for (size_t k = 0; k < settings.allowedScales.size(); ++k)
        uiScaleBox.addItem(juce::String(juce::roundToInt(settings.allowedScales[k] * 100.0f)) + " %", (int) k + 1);
    // Set without notification, so no onChange fires during setup; the editor's showScale later
    // selects the scale in use.
    uiScaleBox.setSelectedId(settings.scaleMenuId(1.0f), juce::dontSendNotification);
    uiScaleBox.onChange = [this] { onScaleBoxChanged(); };
    addAndMakeVisible(uiScaleBox);
}

void VirenFluxPanel::showScale(float scale, float largestFitting)
{
    const auto& scales = UiScaleSettings::instance().allowedScales;
    for (size_t k = 0; k < scales.size(); ++k)
        uiScaleBox.setItemEnabled((int) k + 1, scales[k] <= largestFitting);
    // Without notification, so showing a scale never loops back through onChange into applyScale
    // and showScale again.
    uiScaleBox.setSelectedId(UiScaleSettings::instance().scaleMenuId(scale), juce::dontSendNotification);
}

void VirenFluxPanel::onScaleBoxChanged()
{
    // With no listener the choice goes nowhere, though the box still shows it.
    if (!onScaleChange)
        return;
    const auto& scales = UiScaleSettings::instance().allowedScales;
    const int id = uiScaleBox.getSelectedId();
    // Ids map back to positions by subtracting one; any id outside the list, such as 0 with
    // nothing selected, falls back to the allowed scale nearest 1.
    const float scale = (id >= 1 && id <= (int) scales.size()) ? scales[(size_t) id - 1]
                                                                : UiScaleSettings::instance().nearestScale(1.0f);
    onScaleChange(scale);
}

juce::RangedAudioParameter* VirenFluxPanel::parameter(const juce::String& id) const
{
    return processor.parameters.getParameter(id);
}

bool VirenFluxPanel::isParameterOn(const juce::String& id) const
{
    const auto* raw = processor.parameters.getRawParameterValue(id);
    // A missing parameter reads as off; any raw value at or above 0.5 reads as on.
    return raw != nullptr && raw->load() >= 0.5f;
}

void VirenFluxPanel::rebindDelayKnobs()
{
    // A knob is rebound only when its switch changed, so a drag in progress survives the ticks.
    const bool moveSync = isParameterOn("fx_delay_move_sync");
    // Each switch is compared with its own cached state, and the left and right time knobs are
    // swapped together.
    if (moveSyncShown != moveSync)
    {
        moveSyncShown = moveSync;
        attachKnob(delaySpeedKnob, moveSync ? "fx_delay_move_note" : "fx_delay_move_speed", {});
    }
    const bool sync = isParameterOn("fx_delay_sync");
    if (delaySyncShown != sync)
    {
        delaySyncShown = sync;
        attachKnob(delayTimeLKnob, sync ? "fx_delay_note" : "fx_delay_time", {});
        attachKnob(delayTimeRKnob, sync ? "fx_delay_note_r" : "fx_delay_time_r", {});
    }
}

void VirenFluxPanel::refreshEffectEnableStates()
{
    constexpr float dimmed = 0.35f;
    const bool on = isParameterOn("fx_delay_on");
    const bool link = isParameterOn("fx_delay_link");

    // Work is done only on a change, so the frequent calls neither repaint nor clear the hover
    // help needlessly.
    if (delayEnabledShown != on)
    {
        delayEnabledShown = on;
        for (juce::Component* c : std::initializer_list<juce::Component*>{
                 &delayTimeLKnob, &delayMixKnob, &delayFeedbackKnob, &delayTypeBox, &delaySyncButton, &delayLinkButton})
        {
            c->setEnabled(on);
            c->setAlpha(on ? 1.0f : dimmed);
        }
        // The right time knob is only dimmed here, because its enabled state also depends on LINK
        // and is set below.
        delayTimeRKnob.setAlpha(on ? 1.0f : dimmed);
        // Clears the hover help, which could still describe a control whose state just changed.
        infoBar.setHoverId({});
        repaint();
    }

    // Enabled only with the delay on and LINK off; with the delay on and LINK on it is disabled
    // yet drawn at full alpha.
    const bool timeREnabled = on && !link;
    if (delayTimeRKnob.isEnabled() != timeREnabled)
    {
        delayTimeRKnob.setEnabled(timeREnabled);
        // Only a fixed area is repainted, intersected with the panel's bounds so it never reaches
        // past them.
        repaint(juce::Rectangle<int>(1134, 482, 100, 16).getIntersection(getLocalBounds()));
    }

    // The FX page's unit controls follow the selected effect's switch.
    const bool unitOn = isSelectedFxUnitOn();
    // Packs the selected unit and its switch into one key: unit 3 on gives 7 and unit 3 off gives
    // 6, so a change of either redoes the dimming.
    const int key = fxUnit * 2 + (unitOn ? 1 : 0);
    // The key is not stored while the FX page has no knobs, so the dimming still runs once they
    // exist.
    if (key == fxEnableShown || fxKnobs.empty())
        return;
    fxEnableShown = key;
    std::vector<juce::Component*> unitControls;
    for (auto& knob : fxKnobs)
        unitControls.push_back(knob.get());
    for (auto& box : fxChoiceBoxes)
        unitControls.push_back(box.get());
    unitControls.push_back(fxSyncLamp.get());
    for (auto* c : unitControls)
    {
        c->setEnabled(unitOn);
        c->setAlpha(unitOn ? 1.0f : dimmed);
    }
    infoBar.setHoverId({});
    repaint();
}

void VirenFluxPanel::resetVirenPoint()
{
    for (const char* id : {"viren_x", "viren_y"})
    {
        if (auto* param = parameter(id))
        {
            // Each reset is wrapped in a gesture so the host sees one complete edit per parameter;
            // an id with no parameter is skipped.
            param->beginChangeGesture();
            param->setValueNotifyingHost(param->getDefaultValue());
            param->endChangeGesture();
        }
    }
    xyPad.repaint();
}

juce::String VirenFluxPanel::boundParameterId(const juce::Component* control) const
{
    // Both maps are keyed by non-const pointers, so the const is cast away only for the lookup and
    // nothing is written through it.
    auto* key = const_cast<juce::Component*>(control);
    // The knob map is checked first, so a control found in both maps gets its knob id; a control
    // in neither gives an empty id.
    if (auto it = knobParamIds.find(key); it != knobParamIds.end())
        return it->second;
    if (auto it = controlParamIds.find(key); it != controlParamIds.end())
        return it->second;
    return {};
}

std::unique_ptr<juce::Drawable> makeLogoDrawable()
{
    // The embedded SVG is read as UTF-8 text from the resource's bytes and size.
    const juce::String text = juce::String::fromUTF8(EditorResources::virenfluxlogo_svg,
                                                     EditorResources::virenfluxlogo_svgSize);
    auto svg = juce::parseXML(text);
    // A document that fails to parse yields no logo, and the caller gets null.
    if (svg == nullptr)
        return nullptr;

    // The next sibling is taken before any removal, because passing true to removeChildElement
    // deletes the element. Only top-level text elements are removed; nested ones stay.
    for (auto* child = svg->getFirstChildElement(); child != nullptr;)
    {
        auto* next = child->getNextElement();
        if (child->getTagName() == "text")
            svg->removeChildElement(child, true);
        child = next;
    }
    // The view box and size are forced to 40 by 40, so the drawable is laid out in that square
    // whatever the file declared.
    svg->setAttribute("viewBox", "0 0 40 40");
    svg->setAttribute("width", "40");
    svg->setAttribute("height", "40");
    return juce::Drawable::createFromSVG(*svg);
}
