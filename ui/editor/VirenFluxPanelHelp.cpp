// VirenFluxPanel: the hover help of the information line (which id the mouse is over, and the
// texts chosen by id), its idle text, and the message the display timer shows over them.

#include "ui/editor/VirenFluxPanel.h"

#include "core/HelpTexts.h"
#include "core/InterfaceLanguage.h"
#include "core/VirenFluxProcessor.h"

namespace
{
// How a row's key is compared with a hovered id: `whole` needs an exact match, `prefix` uses
// startsWith and `suffix` uses endsWith.
enum class Match
{
    whole,
    prefix,
    suffix
};

// One entry of a help table, looked up by `matches` and turned into text by `textOf`. The first
// row that matches wins, so the order of rows inside each table matters.
struct HelpRow
{
    Match match;
    const char* key;
    const char* english;
    const char* japanese;
};

// Tests one row against an id. For example, a suffix row keyed "-table" accepts "osc-a-table" but
// not "osc-a-table-prev", so the prev and next rows never collide with it.
bool matches(const HelpRow& row, const juce::String& id)
{
    switch (row.match)
    {
        case Match::whole: return id == row.key;
        case Match::prefix: return id.startsWith(row.key);
        case Match::suffix: return id.endsWith(row.key);
    }
    // Reached only when `row.match` holds a value outside the three enumerators.
    return false;
}

// Hands both texts to `tr`, Japanese first and English second, the same argument order used
// everywhere else in this file.
juce::String textOf(const HelpRow& row)
{
    return tr(row.japanese, row.english);
}

// The header controls' texts, tested in this order (after the oscillator lamps' row).
const HelpRow headerRows[] = {
    {Match::suffix, "-table", "Chooses this OSC's wavetable", u8"この OSC のウェーブテーブルを選ぶ"},
    {Match::suffix, "-table-prev", "Steps to the previous wavetable", u8"前のウェーブテーブルにする"},
    {Match::suffix, "-table-next", "Steps to the next wavetable", u8"次のウェーブテーブルにする"},
    {Match::suffix, "-pos", "WT POSITION: where in the table it plays", u8"WT POSITION: テーブルのどこを鳴らすか"},
    {Match::suffix, "-level", "This OSC's level", u8"この OSC の音量"},
    {Match::suffix, "-unison", "Voices stacked. DETUNE and BLEND are on the OSC tab",
     u8"重ねるボイスの数。DETUNE と BLEND は OSC タブ"},
    {Match::whole, "viren-on", "VIREN: places the sound in space. Off: no place and no reverb",
     u8"VIREN: 音を空間に置く。オフにすると定位とリバーブが付かない"},
    {Match::whole, "play-spread", "UNISON SPREAD: spreads the stacked voices left and right",
     u8"UNISON SPREAD: 重ねたボイスを左右に広げる"},
    {Match::whole, "viren-reset", "RESET: puts the sound's place back where it starts (a double-click on the pad does too)",
     u8"RESET: 音の位置を最初の場所に戻す（パッドのダブルクリックでも戻る）"},
    {Match::prefix, "macro-",
     "MACRO: moves everything it is connected to. The window at its right shows where the sound travels when it reaches X or Y",
     u8"MACRO: アサインしたデスティネーションをまとめて動かす。右の窓は X・Y につないだときに音が通る位置"},
    {Match::whole, "space", "SPACE: how much echo and reverb", u8"SPACE: ディレイとリバーブの量"},
    {Match::whole, "out-knob", "OUT: the output level", u8"OUT: 出力の音量"},
    {Match::whole, "ui-scale", "Window size", u8"画面の大きさ"},
    {Match::whole, "manual", "Open this plug-in's manual on the official site in your browser",
     u8"このプラグインのマニュアル（公式サイト）をブラウザで開く"},
    {Match::whole, "feedback", "Open the form for feedback, bug reports and requests in your browser",
     u8"感想・不具合・要望を送るフォームをブラウザで開く"},
};

// The page texts before the FX slots' row, in order ("env-sel-1" comes before the other
// envelope selectors).
const HelpRow pageRowsBeforeFx[] = {
    {Match::prefix, "osct-sel-", "Chooses the source the OSC tab sets (A / B / C / SUB / NOISE)",
     u8"OSC タブで設定する音を選ぶ（A / B / C / SUB / NOISE）"},
    {Match::prefix, "flt-sel-", "Chooses the filter to set", u8"設定するフィルターを選ぶ"},
    {Match::whole, "env-sel-1", "AMP: the level envelope (ENV 1)", u8"AMP: 音量のエンベロープ（ENV 1）"},
    {Match::prefix, "env-sel-", "Chooses an ENV. Drag the button onto a knob to move that knob with it",
     u8"ENV を選ぶ。ボタンをノブへドラッグすると、そのノブを動かせる"},
    {Match::prefix, "lfo-sel-", "Chooses an LFO / RANDOM. Drag the button onto a knob to move that knob with it",
     u8"LFO・RANDOM を選ぶ。ボタンをノブへドラッグすると、そのノブを動かせる"},
    {Match::whole, "lfo-editor",
     "The LFO's shape: click to add a point, drag to move it, double-click to remove it. Drag the small dot half way along a line up or down to bend it (double-click: straight)",
     u8"LFO の形: 押すと点を足す、ドラッグで動かす、ダブルクリックで消す。線の中ほどの小さな丸を上下にドラッグすると曲がる（ダブルクリックで直線）"},
    {Match::whole, "env-graph",
     "The ENV's shape: drag a dot left / right for ATTACK, DECAY, RELEASE, the DECAY dot up / down for SUSTAIN; drag a small dot half way along a line up / down to bend it (double-click: back)",
     u8"ENV の形: 丸を左右にドラッグで ATTACK・DECAY・RELEASE、DECAY の丸の上下で SUSTAIN。線の中ほどの小さな丸を上下にドラッグすると曲がる（ダブルクリックで元に戻す）"},
    {Match::whole, "flt-curve", "How much of each frequency the filter lets through", u8"フィルターがどの周波数をどれだけ通すか"},
    {Match::whole, "mod-list", "MOD: ON / OFF, source -> destination, amount, BI (both ways), curve. 64 slots",
     u8"MOD: ON / OFF、ソース -> デスティネーション、量、BI（上下両方）、カーブ。64 スロット"},
    {Match::prefix, "mod-on-", "ON / OFF: OFF stops this modulation and keeps its source, destination and amount",
     u8"ON / OFF: OFF にすると、ソース・デスティネーション・量を残したまま、このモジュレーションを止める"},
    {Match::whole, "viren-x", "X: the sound's place left to right (the pad's dot). Drag an ENV, LFO and so on onto it to move it",
     u8"X: 音の左右の位置（パッドの点と同じ）。ENV・LFO などをドラッグでつなぐと動く"},
    {Match::whole, "viren-y",
     "Y: the sound's depth (farther up; the pad's dot). Drag an ENV, LFO and so on onto it to move it",
     u8"Y: 音の奥行き（上ほど遠い。パッドの点と同じ）。ENV・LFO などをドラッグでつなぐと動く"},
    {Match::whole, "xy-pad",
     "The sound's place: left / right and distance (up is farther). The head at the bottom edge is you; the line across is Y 0 (the usual distance). Drag it, double-click to put it back. Top left: X and Y now. Cyan dots are the notes sounding",
     u8"音の位置。左右と奥行き（上ほど遠い）。下の端の頭があなたの位置、横線が Y 0（いつもの奥行き）。ドラッグで動かす、ダブルクリックで戻す。左上は今の X・Y。水色の点は鳴っている音"},
    {Match::suffix, "-view",
     "This OSC's table. The bright line is WT POSITION; the marks in the band are the notes sounding. Right-click to choose a table",
     u8"この OSC のテーブル。明るい線が WT POSITION、下の帯の印は鳴っている音の位置。右クリックでテーブルを選ぶ"},
    {Match::suffix, "-trail", "Where the sound travels as the macro turns", u8"マクロを回したときに音が通る位置"},
    {Match::whole, "out-meter", "Output level", u8"出力レベル"},
    {Match::whole, "preset-bar",
     "Presets: click the name to open the list. < > step through the category shown. SAVE stores, DEL deletes",
     u8"プリセット: 名前を押すと一覧が開く。< > で今のカテゴリの中を送る。SAVE で保存、DEL で消す"},
    {Match::whole, "preset-browser",
     "Choose a category on the left, click a name on the right to load it, double-click to load it and close",
     u8"左でカテゴリを選び、右の名前を押すと読み込む。ダブルクリックで読み込んで閉じる"},
    {Match::whole, "browser-search", "Narrows the list to names holding this text (any case)",
     u8"名前の一部で絞り込む（大文字小文字は区別しない）"},
    {Match::whole, "browser-category", "The category SAVE files a preset under. Type a new name to make that category",
     u8"SAVE で保存するときのカテゴリ。新しい名前を書くと、そのカテゴリができる"},
    {Match::whole, "browser-import", "Imports a preset file (.vflux)", u8"プリセットのファイル（.vflux）を読み込む"},
    {Match::whole, "browser-export", "Exports the current sound as a preset file (.vflux)",
     u8"今の音をプリセットのファイル（.vflux）に書き出す"},
    {Match::whole, "browser-close", "Closes the list (Esc too)", u8"一覧を閉じる（Esc でも閉じる）"},
};

// The page texts after the FX slots' row and the three parameter-help rows.
const HelpRow pageRowsAfterFx[] = {
    {Match::prefix, "arp-lane-",
     "Chooses what the row below draws: NOTE the pitch (SEQ), VEL the strength, X left / right, Y depth. Double-click resets that row on all 16 steps",
     u8"下の列で描く項目を選ぶ: NOTE は音（SEQ）、VEL は強さ、X は左右、Y は奥行き。ダブルクリックでその列の 16 ステップを元に戻す"},
    {Match::whole, "arp-steps",
     "Steps: click the top row for NOTE / rest / TIE (holds the note before). Drag on the row below to draw; double-click resets",
     u8"ステップ: 上の段を押すと NOTE / 休符 / TIE（前の音をのばす）。下の列はドラッグで描き、ダブルクリックで元に戻す"},
    {Match::whole, "arp-random", "RANDOM: makes a new phrase (notes, rests, strength) by SCALE, RANGE and DENSITY. X / Y stay",
     u8"RANDOM: SCALE・RANGE・DENSITY に合わせてフレーズ（音・休符・強さ）を作り直す。X / Y は変えない"},
    {Match::whole, "arp-lock", "LOCK: while lit, loading a preset leaves ARP / SEQ as they are (the sound only)",
     u8"LOCK: 点いている間は、プリセットを読んでも ARP / SEQ を変えない（音色だけ読む）"},
    {Match::whole, "arp-undo", "UNDO: brings back the ARP / SEQ from before the preset; the sound stays",
     u8"元に戻す: プリセットを読む前の ARP / SEQ に戻す。音色は今のまま"},
    {Match::whole, "arp-xy-random", "XY RANDOM: makes new places (X / Y) for the steps only",
     u8"XY RANDOM: ステップごとの音の位置（X / Y）だけを作り直す"},
    {Match::whole, "arp-midi",
     "MIDI: drag it onto a DAW track to get one pass of the phrase as MIDI (ARP uses the chord you last held)",
     u8"MIDI: 押したまま DAW のトラックへドラッグすると、1 回分のフレーズが MIDI になる（ARP は最後に押さえた和音で）"},
};

// The controls of the FX page that set the selected unit. Their off notice depends on that unit's
// own on switch, and every other "fx-" id is treated as a slot in the FX row.
bool isFxPageControl(const juce::String& id)
{
    return id.startsWith("fx-knob-") || id.startsWith("fx-box-") || id == "fx-sync";
}

// Ids that get the VIREN-off notice while "viren_on" is below 0.5. The comparison is exact, so a
// new VIREN control needs its id added here.
const char* const virenControls[] = {"xy-pad", "space", "viren-reset", "viren-x", "viren-y"};
// Ids that get the DELAY-off notice. The movement box and knobs are left out because they work
// while the delay is off.
const char* const delayControls[] = {"dly-time-l", "dly-time-r", "dly-mix", "dly-fb", "dly-type", "dly-sync", "dly-link"};

// `n` is deduced from the array reference, so any fixed-size id list works without passing a
// count. The result is true only for an exact string match.
template <size_t n>
bool isOneOf(const juce::String& id, const char* const (&ids)[n])
{
    return std::any_of(std::begin(ids), std::end(ids), [&](const char* candidate) { return id == candidate; });
}
} // namespace

// The text shown when nothing gives a hover message. It depends only on the interface language, so
// it can be a static member.
juce::String VirenFluxPanel::defaultInfoText()
{
    return tr(u8"鍵盤を弾いてみてください。VIREN を ON にすると、パッドの点の位置で鳴ります。LFO を X・Y につなぐと音が動きます。部品にマウスを乗せると説明がここに出ます",
              "Play a key. Switch VIREN on and the sound plays at the pad point; connect an LFO to X or Y to move it. Hover over a part to see what it does here");
}

// Resolves header help in a fixed order: the `virenSectionHelpText` callback, then the oscillator
// lamps, then `headerRows`, then the `helpTextForComponent` fallback. With neither callback set,
// an unmatched id gives an empty string. For example, "macro-2" falls through the lamp test and
// stops at the MACRO prefix row.
juce::String VirenFluxPanel::headerHelpText(const juce::String& id) const
{
    // A non-empty answer from the callback overrides every table text. This lets an off notice
    // replace a control's ordinary help.
    if (virenSectionHelpText)
        if (auto notice = virenSectionHelpText(id); notice.isNotEmpty())
            return notice;

    // Both tests are needed. "viren-on" also ends with "-on" but must reach its own row in
    // `headerRows`, and "osc-b-on" is the only kind of id that passes both.
    if (id.endsWith("-on") && id.startsWith("osc-"))
        return tr(u8"この OSC を鳴らす・止める", "Turns this OSC on or off");
    for (const auto& row : headerRows)
        if (matches(row, id))
            return textOf(row);

    // Ids that no header row knows are passed to the component-help callback when one is set.
    return helpTextForComponent ? helpTextForComponent(id) : juce::String();
}

// Returns an empty string when the section is on or the id belongs to no switched section. A raw
// value below 0.5 counts as off. The VIREN list is tested first, then the delay list, and FX page
// controls ask about the selected FX unit only.
juce::String VirenFluxPanel::sectionOffNotice(const juce::String& id) const
{
    if (raw("viren_on") < 0.5f && isOneOf(id, virenControls))
        return tr(u8"VIREN がオフです。VIREN ON を押すと効きます", "VIREN is off. Press VIREN ON to use this");
    if (raw("fx_delay_on") < 0.5f && isOneOf(id, delayControls))
        return tr(u8"DELAY がオフです。DELAY を押すと効きます（MOVE はオフでも動きます）",
                  "DELAY is off. Press DELAY to use this (MOVE works while it is off)");
    if (isFxPageControl(id))
        return isSelectedFxUnitOn() ? juce::String()
                                    : tr(u8"このエフェクトはオフです。上のスロットのランプを押すと効きます",
                                         "This effect is off. Press its slot's lamp above to use it");
    return {};
}

// Resolves help for the page controls, with the first match winning. The order is tab buttons, the
// table before the FX row, FX slots, play-mode and arp-mode buttons, the table after the FX row,
// filter route buttons, and last the parameter bound to a child with this id. If nothing matches,
// the result is empty.
juce::String VirenFluxPanel::componentHelpText(const juce::String& id) const
{
    if (id.startsWith("tab-"))
    {
        // Drops the four-character "tab-" prefix. For example, "tab-arp" becomes "ARP" and then
        // "ARP / SEQ", and "tab-osc" becomes "OSC".
        const auto name = id.substring(4).toUpperCase().replace("ARP", "ARP / SEQ");
        return tr(u8"タブを切り替える: ", "Opens the tab: ") + name;
    }

    for (const auto& row : pageRowsBeforeFx)
        if (matches(row, id))
            return textOf(row);
    // Every "fx-" id that is not an FX page control is one of the slots in the FX row.
    if (id.startsWith("fx-") && !id.startsWith("fx-knob") && !id.startsWith("fx-box") && id != "fx-sync")
        return tr(u8"FX のスロット: 押すと設定、ランプでオン・オフ、横にドラッグで順番を入れ替える",
                  "An FX slot: click to set it, its lamp turns it on / off, drag it sideways to reorder");
    // Each mode button shares the help of its choice parameter, whatever number follows the
    // prefix.
    if (id.startsWith("play-mode-"))
        return helpText("play_mode");
    if (id.startsWith("arp-mode-"))
        return helpText("arp_mode");
    for (const auto& row : pageRowsAfterFx)
        if (matches(row, id))
            return textOf(row);
    if (id.startsWith("flt-route-"))
        return helpText("flt_route");

    // Otherwise the help of the parameter the control with that id is bound to.
    for (auto* child : getChildren())
    {
        // Only the component id is compared, so two children with the same id give the help of the
        // first one found in the maps. For each child, `knobParamIds` is checked before
        // `controlParamIds`.
        if (child->getComponentID() != id)
            continue;
        if (auto it = knobParamIds.find(child); it != knobParamIds.end())
            return helpText(it->second);
        if (auto it = controlParamIds.find(child); it != controlParamIds.end())
            return helpText(it->second);
    }
    // No table, prefix or bound parameter knew the id.
    return {};
}

// Describes the step under the mouse, but only on tab 7 with the note lane showing and a hover
// index inside the step array. Otherwise it returns an empty string. For example, hover index 2
// with deg 3 and oct 1 reads "3: <label> (+3 degree, OCT +1)".
juce::String VirenFluxPanel::arpStepText() const
{
    if (currentTab != 7 || arpStepView == nullptr || arpStepView->lane != vf::ui::ArpStepView::noteLane
        || arpStepView->hoverStep < 0 || arpStepView->hoverStep >= (int) processor.extraState.step.size())
        return {};

    const int s = arpStepView->hoverStep;
    const auto& step = processor.extraState.step[(size_t) s];
    // Only positive degrees get a "+". Zero prints as "0", and negative numbers bring their own
    // minus sign.
    const juce::String degree = (step.deg > 0 ? "+" : "") + juce::String(step.deg);
    // Only the sign of `oct` is shown, so any positive octave prints "OCT +1".
    const juce::String octave = step.oct > 0 ? ", OCT +1" : (step.oct < 0 ? ", OCT -1" : "");
    return juce::String(s + 1) + ": " + arpStepView->makeStepNoteLabel(step) + tr(u8"（", " (") + degree
           + tr(u8" 度", " degree") + octave + tr(u8"）", ")");
}

// Returns the message that takes priority over hover help, tested in order: a missing wavetable,
// an active ring drag, ring hover text, then the arp step. The result is empty when none of them
// applies.
juce::String VirenFluxPanel::informationMessage() const
{
    if (processor.isWavetableMissing())
        return tr(u8"Zindra 版のテーブルが必要です（このプリセットは Zindra 版のウェーブテーブルを使っています）",
                  "Requires the Zindra edition's wavetables (this preset uses a Zindra wavetable)");
    if (modRingDrag.active)
        return modRingDragText();
    if (ringHoverText.isNotEmpty())
        return ringHoverText;
    return arpStepText();
}

// Children are walked from back to front, so the last hit is the front-most. Hidden children,
// children with an empty id and the info bar itself are skipped. Only the preset browser, the undo
// strip and the modulation list are searched one level deeper, and the list only for its "mod-on-"
// toggles.
juce::String VirenFluxPanel::hoveredIdAt(juce::Point<int> p) const
{
    const juce::Component* candidate = nullptr;
    for (auto* child : getChildren())
    {
        const auto id = child->getComponentID();
        if (child->isVisible() && child->getBounds().contains(p) && id.isNotEmpty() && id != "info-bar")
            candidate = child; // the front-most such child wins
    }
    if (candidate == nullptr)
        return {};

    auto id = candidate->getComponentID();
    // One level down into the browser, the modulation list's ON toggles and the undo strip.
    const bool intoAll = candidate == presetBrowser.get() || candidate == &arpUndoStrip;
    const bool intoToggles = candidate == modListView.get();
    if (intoAll || intoToggles)
    {
        // Child bounds are relative to their parent, so the point is moved into the candidate's
        // space before testing.
        const auto inner = p - candidate->getPosition();
        for (auto* child : candidate->getChildren())
        {
            const auto childId = child->getComponentID();
            if (child->isVisible() && child->getBounds().contains(inner) && childId.isNotEmpty()
                && (intoAll || childId.startsWith("mod-on-")))
                id = childId;
        }
    }
    return id;
}

void VirenFluxPanel::mouseMove(const juce::MouseEvent& e)
{
    // The event may come from a child, so the position is converted to panel coordinates before
    // the hit test.
    const auto p = e.getEventRelativeTo(this).getPosition();
    infoBar.setHoverId(hoveredIdAt(p)); // changes nothing when the id is the same
    // This runs on every move so that ring hover text follows the pointer.
    updateRingHoverText(p);
    editionBadges.updateCursor(e);
}

void VirenFluxPanel::mouseExit(const juce::MouseEvent& e)
{
    // Moving onto a child keeps the hover; only leaving the panel clears it.
    if (getLocalBounds().contains(e.getEventRelativeTo(this).getPosition()))
        return;
    // Both hover sources are cleared, so `informationMessage` falls back to the arp step text or
    // nothing.
    infoBar.setHoverId({});
    ringHoverText = {};
}
