// VirenFluxPanel: the eight tabbed pages, their controls and where they sit.

#include "ui/editor/VirenFluxPanel.h"

#include "core/InterfaceLanguage.h"
#include "core/VirenFluxProcessor.h"
#include "synth/ModulationSources.h"
#include "ui/kit/OmbrivaleTheme.h"

namespace
{
// Builds the panel's eight tabbed pages (OSC, FILTER, ENV, LFO, MOD, FX, PLAY, ARP / SEQ), then
// shows one page at a time and places every control at fixed pixel positions. buildPanelPages
// makes each control with small factories, registers it with addPageControl under its page, and
// for PLAY and ARP / SEQ attaches it to parameters. selectTab then makes only the current page's
// components visible. The OSC, FILTER, ENV and LFO pages share one set of controls across their
// units: selector buttons store a unit index and call bindSectionControls to rebind. layoutPages
// does nothing until buildPanelPages has made the tabs, and both it and selectTab end by rebinding
// the section controls.
constexpr int numPages = 8;
// Tab captions and component-id words, indexed like the Page enum.
const char* const tabTexts[numPages] = {"OSC", "FILTER", "ENV", "LFO", "MOD", "FX", "PLAY", "ARP / SEQ"};
const char* const tabWords[numPages] = {"osc", "filter", "env", "lfo", "mod", "fx", "play", "arp"};
// Accent kind given to every knob made for each page, indexed by page.
constexpr int pageKnobAccentKinds[numPages] = {0, 1, 5, 4, 4, 2, 3, 4};

// Values index tabButtons, pageComponents and the arrays above, so this order must match theirs.
enum Page
{
    oscPage = 0,
    filterPage,
    envPage,
    lfoPage,
    modPage,
    fxPage,
    playPage,
    arpPage
};

// pageAccentColours is indexed by page and so needs at least numPages entries.
juce::Colour accentOf(int page)
{
    return OmbrivaleTheme::pageAccentColours[(size_t) page];
}

std::unique_ptr<juce::ComboBox> makeChoiceBox(const juce::String& componentId)
{
    auto box = std::make_unique<juce::ComboBox>();
    box->setComponentID(componentId);
    return box;
}

std::unique_ptr<OmbrivaleLedButton> makeLamp(const juce::String& componentId, const juce::String& text, int page)
{
    auto lamp = std::make_unique<OmbrivaleLedButton>(componentId, text, juce::String());
    lamp->setComponentID(componentId);
    lamp->setLedColour(accentOf(page));
    // The lamp flips its own state on click, so attachments and onClick handlers read the new
    // state.
    lamp->setClickingTogglesState(true);
    return lamp;
}

// The ENV knobs in list order (delay, attack, hold, decay, sustain, release, curves) with where
// each sits: the top row shows attack, decay, sustain and release.
struct KnobSpot
{
    // Component id of the knob and the top-left corner of its 80 by 80 box, in panel pixels.
    const char* id;
    int x, y;
};
// envKnobs are made in this order, so envKnobs[i] lays out at envKnobSpots[i].
const KnobSpot envKnobSpots[] = {{"env-delay", 344, 734},   {"env-attack", 344, 636},  {"env-hold", 450, 734},
                                 {"env-decay", 450, 636},   {"env-sustain", 556, 636}, {"env-release", 662, 636},
                                 {"env-curve-a", 556, 734}, {"env-curve-d", 662, 734}, {"env-curve-r", 768, 734}};
} // namespace

VirenFluxPanel::LaneButton::LaneButton(const juce::String& buttonName, const juce::String& text)
    : OmbrivaleSelectButton(buttonName, text, {})
{
}

void VirenFluxPanel::LaneButton::mouseDoubleClick(const juce::MouseEvent&)
{
    // A double-click with no handler set is ignored; the ARP lanes use this handler to reset a
    // lane.
    if (onDoubleClick)
        onDoubleClick();
}

std::unique_ptr<OmbrivaleHardwareKnob> VirenFluxPanel::makePageKnob(int page) const
{
    // The accent kind depends only on the page; the repaint makes the newly enabled bezel show.
    auto knob = std::make_unique<OmbrivaleHardwareKnob>(pageKnobAccentKinds[page], 0, 0);
    knob->enableBezel();
    knob->repaint();
    return knob;
}

std::unique_ptr<OmbrivaleSelectButton> VirenFluxPanel::makePageSelectButton(const juce::String& componentId,
                                                                           const juce::String& text, int page) const
{
    auto button = std::make_unique<OmbrivaleSelectButton>(componentId, text, juce::String());
    button->setComponentID(componentId);
    // Callers may override the page accent, as the OSC unit selectors do.
    button->setAccentColour(accentOf(page));
    return button;
}

void VirenFluxPanel::buildPanelPages()
{
    // 1. Tabs: always visible, in no page list.
    for (int i = 0; i < numPages; ++i)
    {
        auto& tab = tabButtons[(size_t) i];
        tab = vf::ui::makeTabButton(tabTexts[i]);
        tab->setComponentID(juce::String("tab-") + tabWords[i]);
        tab->accent = accentOf(i);
        // selectTab clamps the index.
        tab->onClick = [this, i] { selectTab(i); };
        addAndMakeVisible(*tab);
    }

    // 2. OSC.
    {
        const char* const words[] = {"a", "b", "c", "sub", "noise"};
        const char* const texts[] = {"A", "B", "C", "SUB", "NOISE"};
        for (int i = 0; i < 5; ++i)
        {
            // Ids run "osct-sel-a" through "osct-sel-noise". Indices 3 and 4 (SUB, NOISE) fall to
            // oscUnitColour's default colour.
            oscSelectors.push_back(makePageSelectButton(juce::String("osct-sel-") + words[i], texts[i], oscPage));
            oscSelectors.back()->setAccentColour(oscUnitColour(i));
            oscSelectors.back()->onClick = [this, i] { selectOscUnit(i); };
            addPageControl(oscPage, oscSelectors.back());
        }
        oscPhaseLamp = makeLamp("osct-random-phase", "RANDOM PHASE", oscPage);
        addPageControl(oscPage, oscPhaseLamp);
        // Each pair holds the address of a member pointer and its id, so the loop fills the
        // members themselves.
        for (auto [box, id] : {std::pair{&oscRouteBox, "osct-route"}, std::pair{&oscStackBox, "osct-stack"},
                               std::pair{&warp1TypeBox, "osct-warp1-type"}, std::pair{&warp1SrcBox, "osct-warp1-src"},
                               std::pair{&warp2TypeBox, "osct-warp2-type"}, std::pair{&warp2SrcBox, "osct-warp2-src"}})
        {
            *box = makeChoiceBox(id);
            addPageControl(oscPage, *box);
        }
        // layoutPages puts the first seven in one row and places indices 7 and 8, the two warp
        // amounts, on their own, so this order matters.
        for (const char* id : {"osct-oct", "osct-semi", "osct-fine", "osct-pan", "osct-phase", "osct-detune", "osct-blend",
                               "osct-warp1-amt", "osct-warp2-amt"})
        {
            oscKnobs.push_back(makePageKnob(oscPage));
            oscKnobs.back()->setComponentID(id);
            addPageControl(oscPage, oscKnobs.back());
        }
    }

    // 3. FILTER.
    {
        for (int i = 0; i < 2; ++i)
        {
            filterSelectors.push_back(makePageSelectButton("flt-sel-" + juce::String(i + 1), "FILTER " + juce::String(i + 1), filterPage));
            // Switching filters rebinds the shared type, mode and knob controls to that filter's
            // parameters.
            filterSelectors.back()->onClick = [this, i] {
                filterUnit = i;
                bindSectionControls();
            };
            addPageControl(filterPage, filterSelectors.back());
        }
        filterOnLamp = makeLamp("flt-on", "ON", filterPage);
        addPageControl(filterPage, filterOnLamp);
        for (auto [box, id] : {std::pair{&filterTypeBox, "flt-type"}, std::pair{&filterModeBox, "flt-mode"},
                               std::pair{&filterPolBox, "flt-pol"}})
        {
            *box = makeChoiceBox(id);
            addPageControl(filterPage, *box);
        }
        const char* const routeIds[] = {"flt-route-serial", "flt-route-parallel"};
        const char* const routeTexts[] = {"SERIAL", "PARALLEL"};
        for (int i = 0; i < 2; ++i)
        {
            filterRouteButtons.push_back(makePageSelectButton(routeIds[i], routeTexts[i], filterPage));
            // Choice index 0 (SERIAL) or 1 (PARALLEL) is written to flt_route.
            filterRouteButtons.back()->onClick = [this, i] { setChoiceParameter("flt_route", i); };
            addPageControl(filterPage, filterRouteButtons.back());
        }
        filterCurveView = std::make_unique<vf::ui::FilterCurveView>(processor.parameters, accentOf(filterPage));
        filterCurveView->setComponentID("flt-curve");
        addPageControl(filterPage, filterCurveView);
        for (const char* id : {"flt-cutoff", "flt-reso", "flt-drive", "flt-keytrk", "flt-envamt", "flt-blend"})
        {
            filterKnobs.push_back(makePageKnob(filterPage));
            filterKnobs.back()->setComponentID(id);
            addPageControl(filterPage, filterKnobs.back());
        }
    }

    // 4. ENV.
    {
        const char* const texts[] = {"AMP", "ENV 2", "ENV 3", "ENV 4", "ENV 5", "ENV 6"};
        for (int i = 0; i < 6; ++i)
        {
            envSelectors.push_back(makePageSelectButton("env-sel-" + juce::String(i + 1), texts[i], envPage));
            envSelectors.back()->onClick = [this, i] {
                envUnit = i;
                bindSectionControls();
            };
            addPageControl(envPage, envSelectors.back());
        }
        for (const auto& spot : envKnobSpots)
        {
            envKnobs.push_back(makePageKnob(envPage));
            envKnobs.back()->setComponentID(spot.id);
            addPageControl(envPage, envKnobs.back());
        }
        // The envelope graph reads processor.parameters directly.
        envView = std::make_unique<vf::ui::EnvView>(processor.parameters, accentOf(envPage));
        envView->setComponentID("env-graph");
        addPageControl(envPage, envView);
    }

    // 5. LFO.
    {
        for (int i = 0; i < 10; ++i)
        {
            // Labels are "1" to "8" for i from 0 to 7, then "RND 1" and "RND 2" for i of 8 and 9.
            const juce::String text = i < 8 ? juce::String(i + 1) : "RND " + juce::String(i - 7);
            lfoSelectors.push_back(makePageSelectButton("lfo-sel-" + juce::String(i + 1), text, lfoPage));
            lfoSelectors.back()->onClick = [this, i] {
                lfoUnit = i;
                bindSectionControls();
            };
            addPageControl(lfoPage, lfoSelectors.back());
        }
        for (const char* id : {"lfo-rate", "lfo-fade", "lfo-phase"})
        {
            lfoKnobs.push_back(makePageKnob(lfoPage));
            lfoKnobs.back()->setComponentID(id);
            addPageControl(lfoPage, lfoKnobs.back());
        }
        lfoSyncButton = makePageSelectButton("lfo-sync", "SYNC", lfoPage);
        lfoSyncButton->setClickingTogglesState(true);
        addPageControl(lfoPage, lfoSyncButton);
        lfoEditorView = std::make_unique<vf::ui::LfoEditorView>(accentOf(lfoPage));
        lfoEditorView->setComponentID("lfo-editor");
        // Every edit of the LFO shape recompiles the processor's modulation.
        lfoEditorView->onChange = [this] { processor.compileModulation(); };
        addPageControl(lfoPage, lfoEditorView);
        lfoModeBox = makeChoiceBox("lfo-mode");
        addPageControl(lfoPage, lfoModeBox);
        lfoTriggerBox = makeChoiceBox("lfo-trigger");
        addPageControl(lfoPage, lfoTriggerBox);
    }

    // 6. MOD.
    modListView = std::make_unique<vf::ui::ModListView>(processor.parameters, processor.extraState,
                                                        vf::synth::modSourceNames(), destinationIds);
    modListView->setComponentID("mod-list");
    modListView->onChange = [this] { processor.compileModulation(); };
    addPageControl(modPage, modListView);

    // 7. FX: the delay's box is built but never shown (the header has the delay's section).
    {
        for (int unit = 0; unit < vf::synth::numFxUnits; ++unit)
        {
            auto& box = fxSlotBoxes[(size_t) unit];
            box = std::make_unique<vf::ui::FxSlotBox>(unit, fxUnitKeys()[unit], fxUnitCaptions()[unit]);
            box->onSelect = [this](int u) { selectFxUnit(u); };
            box->onToggle = [this](int u) { toggleFxUnit(u); };
            box->onMove = [this](int u, int distance) { moveFxSlot(u, distance); };
            // Header-section units still get a slot box for the layout and callbacks, but it is
            // not added to the page; layoutPages skips them too.
            if (!vf::synth::fxUnits[unit]->headerSection)
                addPageControl(fxPage, box);
        }
        for (int i = 1; i <= 10; ++i)
        {
            fxKnobs.push_back(makePageKnob(fxPage));
            fxKnobs.back()->setComponentID("fx-knob-" + juce::String(i));
            addPageControl(fxPage, fxKnobs.back());
        }
        for (int i = 1; i <= 4; ++i)
        {
            fxChoiceBoxes.push_back(makeChoiceBox("fx-box-" + juce::String(i)));
            addPageControl(fxPage, fxChoiceBoxes.back());
        }
        fxSyncLamp = makeLamp("fx-sync", "SYNC", fxPage);
        addPageControl(fxPage, fxSyncLamp);
    }

    // 8. PLAY.
    {
        const char* const texts[] = {"POLY", "MONO", "LEGATO"};
        for (int i = 0; i < 3; ++i)
        {
            // Ids are "play-mode-poly", "play-mode-mono" and "play-mode-legato"; the choice index
            // i goes to play_mode.
            playModeButtons.push_back(makePageSelectButton("play-mode-" + juce::String(texts[i]).toLowerCase(), texts[i], playPage));
            playModeButtons.back()->onClick = [this, i] { setChoiceParameter("play_mode", i); };
            addPageControl(playPage, playModeButtons.back());
        }
        playMpeLamp = makeLamp("play-mpe", "MPE", playPage);
        addPageControl(playPage, playMpeLamp);
        playQualityBox = makeChoiceBox("play-quality");
        addPageControl(playPage, playQualityBox);
        for (const char* id : {"play-voices", "play-glide", "play-bend", "play-mpe-bend", "play-spread"})
        {
            playKnobs.push_back(makePageKnob(playPage));
            playKnobs.back()->setComponentID(id);
            addPageControl(playPage, playKnobs.back());
        }
        // Index 4 is the spread knob.
        playKnobs[4]->customColour = OmbrivaleTheme::cyan;
        playKnobs[4]->repaint();

        attachButton(*playMpeLamp, "mpe");
        attachComboBox(*playQualityBox, "quality", {});
        // Both arrays follow the order of playKnobs, whose five entries were made above.
        const char* const params[] = {"voices", "glide", "bend_range", "mpe_bend", "unison_spread"};
        const char* const captions[] = {"VOICES", "GLIDE", "BEND", "MPE BEND", "U.SPREAD"};
        for (size_t i = 0; i < playKnobs.size(); ++i)
            attachKnob(*playKnobs[i], params[i], captions[i]);
    }

    // 9. ARP / SEQ.
    {
        const char* const modeTexts[] = {"OFF", "ARP", "SEQ"};
        for (int i = 0; i < 3; ++i)
        {
            arpModeButtons.push_back(makePageSelectButton("arp-mode-" + juce::String(modeTexts[i]).toLowerCase(), modeTexts[i], arpPage));
            arpModeButtons.back()->onClick = [this, i] { setChoiceParameter("arp_mode", i); };
            addPageControl(arpPage, arpModeButtons.back());
        }
        arpPatternBox = makeChoiceBox("arp-pattern");
        addPageControl(arpPage, arpPatternBox);
        arpHoldLamp = makeLamp("arp-hold", "HOLD", arpPage);
        addPageControl(arpPage, arpHoldLamp);
        seqScaleBox = makeChoiceBox("seq-scale");
        addPageControl(arpPage, seqScaleBox);
        seqKeyBox = makeChoiceBox("seq-key");
        addPageControl(arpPage, seqKeyBox);
        seqRangeBox = makeChoiceBox("seq-range");
        addPageControl(arpPage, seqRangeBox);
        arpLockLamp = makeLamp("arp-lock", "LOCK", arpPage);
        // The lock is held by the preset manager rather than by a parameter. The lamp starts from
        // it without notifying, and each click writes it back and calls the manager's onChange
        // listener if one is set.
        arpLockLamp->setToggleState(processor.presets.arpLock, juce::dontSendNotification);
        arpLockLamp->onClick = [this] {
            processor.presets.arpLock = arpLockLamp->getToggleState();
            if (processor.presets.onChange)
                processor.presets.onChange();
        };
        addPageControl(arpPage, arpLockLamp);

        const char* const laneTexts[] = {"NOTE", "VEL", "X", "Y"};
        // One accent per lane, in the order of laneTexts.
        const juce::uint32 laneAccents[] = {0xff36d6e7, 0xffc5f636, 0xff5aa2ec, 0xfff5a623};
        for (int i = 0; i < 4; ++i)
        {
            const juce::String id = "arp-lane-" + juce::String(laneTexts[i]).toLowerCase();
            laneButtons.push_back(std::make_unique<LaneButton>(id, laneTexts[i]));
            auto& lane = *laneButtons.back();
            lane.setComponentID(id);
            lane.setAccentColour(juce::Colour(laneAccents[i]));
            lane.onClick = [this, i] { selectLane(i); };
            lane.onDoubleClick = [this, i] { resetLane(i); };
            addPageControl(arpPage, laneButtons.back());
        }

        arpStepView = std::make_unique<vf::ui::ArpStepView>(accentOf(arpPage));
        arpStepView->setComponentID("arp-steps");
        // The view edits processor.extraState.step in place through this pointer, and its onChange
        // recompiles modulation.
        arpStepView->steps = &processor.extraState.step;
        arpStepView->lane = arpLane; // the view's own default is the X lane
        arpStepView->onChange = [this] { processor.compileModulation(); };
        addPageControl(arpPage, arpStepView);

        for (const char* id : {"arp-rate", "arp-gate", "arp-swing", "arp-length", "arp-octaves", "arp-xy-amt", "arp-density"})
        {
            arpKnobs.push_back(makePageKnob(arpPage));
            arpKnobs.back()->setComponentID(id);
            addPageControl(arpPage, arpKnobs.back());
        }
        // The octaves, XY amount and density knobs get accent kinds other than this page's
        // default; the repaints make them show.
        arpKnobs[4]->accentKind = 3;
        arpKnobs[5]->accentKind = 2;
        arpKnobs[6]->accentKind = 3;
        for (size_t i : {4u, 5u, 6u})
            arpKnobs[i]->repaint();
        // The octaves knob covers its full range in 90 pixels of drag.
        arpKnobs[4]->setMouseDragSensitivity(90);

        arpRandomButton = makePageSelectButton("arp-random", "RANDOM", arpPage);
        arpRandomButton->onClick = [this] { randomizeSteps(); };
        addPageControl(arpPage, arpRandomButton);
        arpXyRandomButton = makePageSelectButton("arp-xy-random", "XY RANDOM", arpPage);
        arpXyRandomButton->onClick = [this] { randomizeXy(); };
        addPageControl(arpPage, arpXyRandomButton);

        arpMidiButton = std::make_unique<vf::ui::ArpMidiButton>(accentOf(arpPage));
        arpMidiButton->setComponentID("arp-midi");
        // The MIDI file is made only when the button asks for it, and dragging is allowed only
        // while canDragPhrase holds.
        arpMidiButton->makeFile = [this] { return processor.exportPhraseMidiFile(); };
        arpMidiButton->canDrag = [this] { return canDragPhrase(); };
        addPageControl(arpPage, arpMidiButton);

        // The key box: PLAYED, then the twelve keys; its edits are the key edit's own.
        seqKeyBox->clear(juce::dontSendNotification);
        // Id 1 is the played-key choice; the twelve keys then take ids 2 to 13, so "KEY: D" is id
        // 4.
        seqKeyBox->addItem(tr("KEY: \xe5\xbc\xbe\xe3\x81\x84\xe3\x81\x9f\xe9\x9f\xb3", "KEY: PLAYED"), 1);
        const char* const keys[] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
        for (int k = 0; k < 12; ++k)
            seqKeyBox->addItem(juce::String("KEY: ") + keys[k], k + 2);
        seqKeyBox->onChange = [this] { editSeqKey(); };
        // Selects the item that matches the current key before any edit can come in.
        syncSeqKeyBox();

        attachButton(*arpHoldLamp, "arp_hold");
        attachComboBox(*arpPatternBox, "arp_pattern", "PATTERN: ");
        attachComboBox(*seqScaleBox, "seq_scale", {});
        // seq_key is only recorded in controlParamIds; the box itself is driven by editSeqKey and
        // syncSeqKeyBox, not by an attachment.
        controlParamIds[seqKeyBox.get()] = "seq_key";
        attachComboBox(*seqRangeBox, "seq_range", "OCT ");
        const char* const params[] = {"arp_rate", "arp_gate", "arp_swing", "arp_length", "arp_octaves", "arp_xy_amt", "seq_density"};
        const char* const captions[] = {"RATE", "GATE", "SWING", "LENGTH", "OCTAVES", "XY AMOUNT", "DENSITY"};
        for (size_t i = 0; i < arpKnobs.size(); ++i)
            attachKnob(*arpKnobs[i], params[i], captions[i]);
    }

    // 10.
    selectTab(0);
}

void VirenFluxPanel::selectTab(int page)
{
    // An out-of-range page is clamped, so 9 shows the ARP / SEQ page and -1 shows OSC.
    currentTab = juce::jlimit(0, numPages - 1, page);
    for (int i = 0; i < numPages; ++i)
    {
        const bool shown = i == currentTab;
        // Null tab slots are skipped, so this also runs before the tabs exist.
        if (auto& tab = tabButtons[(size_t) i])
        {
            tab->selected = shown;
            tab->repaint();
        }
        // Hiding and showing goes through each page's registered components, which makes
        // addPageControl the only way a control joins a page.
        for (auto* c : pageComponents[(size_t) i])
            c->setVisible(shown);
    }
    bindSectionControls();
    repaint();
}

void VirenFluxPanel::layoutPages()
{
    // After this check every control indexed below is taken to exist, since buildPanelPages makes
    // them all.
    if (tabButtons[0] == nullptr)
        return; // the pages are not built yet

    // Tab i starts at x = 28 + 104i, so the last tab starts at 756.
    for (int i = 0; i < numPages; ++i)
        tabButtons[(size_t) i]->setBounds(28 + 104 * i, 556, 100, 28);

    // OSC.
    for (int i = 0; i < 5; ++i)
        oscSelectors[(size_t) i]->setBounds(28 + 70 * i, 596, 64, 26);
    oscPhaseLamp->setBounds(400, 596, 150, 26);
    oscRouteBox->setBounds(560, 596, 150, 26);
    oscStackBox->setBounds(720, 596, 152, 26);
    warp1TypeBox->setBounds(28, 740, 150, 26);
    warp1SrcBox->setBounds(186, 740, 110, 26);
    warp2TypeBox->setBounds(28, 784, 150, 26);
    warp2SrcBox->setBounds(186, 784, 110, 26);
    for (int i = 0; i < 7; ++i)
        oscKnobs[(size_t) i]->setBounds(28 + 120 * i, 636, 80, 80);
    // The two warp amount knobs sit beside the warp boxes.
    oscKnobs[7]->setBounds(312, 734, 80, 80);
    oscKnobs[8]->setBounds(432, 734, 80, 80);

    // FILTER.
    filterSelectors[0]->setBounds(28, 596, 92, 26);
    filterSelectors[1]->setBounds(124, 596, 92, 26);
    filterOnLamp->setBounds(228, 596, 70, 26);
    filterTypeBox->setBounds(306, 596, 130, 26);
    filterModeBox->setBounds(444, 596, 90, 26);
    filterPolBox->setBounds(542, 596, 60, 26);
    filterRouteButtons[0]->setBounds(626, 596, 112, 26);
    filterRouteButtons[1]->setBounds(742, 596, 128, 26);
    filterCurveView->setBounds(624, 640, 248, 172);
    for (int i = 0; i < 6; ++i)
        filterKnobs[(size_t) i]->setBounds(28 + 100 * i, 644, 80, 80);

    // ENV.
    for (int i = 0; i < 6; ++i)
        envSelectors[(size_t) i]->setBounds(28 + 70 * i, 596, 64, 26);
    envView->setBounds(28, 632, 300, 166);
    // Each knob takes the spot with its own index.
    for (size_t i = 0; i < envKnobs.size(); ++i)
        envKnobs[i]->setBounds(envKnobSpots[i].x, envKnobSpots[i].y, 80, 80);

    // LFO.
    for (int i = 0; i < 8; ++i)
        lfoSelectors[(size_t) i]->setBounds(28 + 37 * i, 596, 33, 26);
    // The two random LFO selectors are wider and follow the eight numbered ones.
    for (int j = 0; j < 2; ++j)
        lfoSelectors[(size_t) j + 8]->setBounds(336 + 61 * j, 596, 57, 26);
    lfoKnobs[0]->setBounds(572, 634, 80, 80);
    lfoKnobs[1]->setBounds(668, 634, 80, 80);
    lfoKnobs[2]->setBounds(764, 634, 80, 80);
    lfoSyncButton->setBounds(572, 744, 80, 26);
    lfoEditorView->setBounds(28, 630, 520, 150);
    lfoModeBox->setBounds(660, 744, 96, 26);
    lfoTriggerBox->setBounds(764, 744, 108, 26);

    // MOD.
    modListView->setBounds(28, 596, 844, 222);

    // PLAY.
    for (int i = 0; i < 3; ++i)
        playModeButtons[(size_t) i]->setBounds(28 + 100 * i, 596, 96, 26);
    playMpeLamp->setBounds(340, 596, 100, 26);
    playQualityBox->setBounds(452, 596, 260, 26);
    for (int i = 0; i < 5; ++i)
        playKnobs[(size_t) i]->setBounds(28 + 110 * i, 644, 80, 80);

    // ARP / SEQ.
    for (int i = 0; i < 3; ++i)
        arpModeButtons[(size_t) i]->setBounds(28 + 66 * i, 596, 62, 26);
    arpPatternBox->setBounds(230, 596, 136, 26);
    arpHoldLamp->setBounds(374, 596, 76, 26);
    seqScaleBox->setBounds(466, 596, 116, 26);
    seqKeyBox->setBounds(590, 596, 124, 26);
    seqRangeBox->setBounds(722, 596, 86, 26);
    arpLockLamp->setBounds(816, 596, 56, 26);
    for (int i = 0; i < 4; ++i)
        laneButtons[(size_t) i]->setBounds(28, 632 + 23 * i, 82, 21);
    arpStepView->setBounds(118, 632, 752, 90);
    for (int i = 0; i < 7; ++i)
        arpKnobs[(size_t) i]->setBounds(28 + 94 * i, 728, 80, 80);
    arpRandomButton->setBounds(690, 730, 182, 24);
    arpXyRandomButton->setBounds(690, 758, 182, 24);
    arpMidiButton->setBounds(690, 786, 182, 24);

    // FX slot row, in effect order; the delay is skipped and out-of-range entries are clamped.
    int place = 0;
    // place counts only the slots shown. If the delay is the second entry, the third entry takes
    // place 1 at x = 122.
    for (int entry : processor.extraState.fxOrder)
    {
        // clampFxUnit keeps a stored entry inside the range of fxSlotBoxes and fxUnits.
        const int unit = clampFxUnit(entry);
        if (vf::synth::fxUnits[unit]->headerSection)
            continue;
        fxSlotBoxes[(size_t) unit]->setBounds(28 + 94 * place, 596, 88, 84);
        ++place;
    }

    // Rebinding after layout makes the shared controls match the current units again.
    bindSectionControls();
}
