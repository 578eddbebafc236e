// The information line's hover help in the main panel, by real pointer moves in a real window:
// which control's text it shows, the switched-off notices, the idle text, the message that
// takes precedence over hover help, and the sequencer step texts. Runs in English and Japanese.

#include "PanelTestSupport.h"
#include "core/HelpTexts.h"
#include "core/InterfaceLanguage.h"
#include "ui/kit/UiScaleSettings.h"

namespace vf::test
{
namespace
{
// Swaps the argument order for tr, which takes the Japanese text first, so the tables below can
// list English first.
juce::String pick(const char* english, const char* japanese)
{
    return tr(japanese, english);
}

// The fixture keeps a pointer to the shown panel so shown() can read what its information line
// displays at that moment. show() must be called before any hover check.
class PanelHelp : public ::testing::Test
{
protected:
    VirenFluxPanel& show(float scale = 1.0f)
    {
        panel = &showPanel(host, scale);
        return *panel;
    }
    VirenFluxProcessor& proc() { return host.processor(); }
    juce::String shown() const { return panel->getInfoBar().getShownText(); }

    /** Moves the pointer there and waits for the information line to show the text. */
    void expectHoverText(juce::Point<float> p, const juce::String& expected, const juce::String& what)
    {
        host.move(p);
        // The message loop runs until the text matches or the limit of 1000 passes, so help that
        // is updated by a timer is waited for instead of read at once.
        EXPECT_TRUE(host.pumpUntil([&] { return shown() == expected; }, 1000))
            << what << ": shows \"" << shown() << "\", wanted \"" << expected << "\"";
    }
    void expectHoverText(const char* id, const juce::String& expected)
    {
        // gtest's ASSERT returns from this helper only, so a missing ID skips this one check and
        // the calling test goes on.
        ASSERT_NE(host.find(id), nullptr) << id;
        expectHoverText(host.centreOf(id), expected, id);
    }
    /** A point outside every control, on the panel's own surface. */
    void moveToBareSurface() { host.move({1240.0f, 560.0f}); }

    UiTestHost host;
    VirenFluxPanel* panel = nullptr;
};

// One hover check: the tab to open first, the control's ID, and either its expected text in both
// languages or a parameter ID whose help text is expected instead.
struct HoverCase
{
    const char* tab; // nullptr: the header
    const char* id;
    const char* english; // nullptr: the parameter help of helpParam
    const char* japanese;
    const char* helpParam = nullptr;
};

// Cases that share a tab follow each other, because the test clicks a tab only when it changes.
// Header and tab-button cases come first; they need no tab, and the header stays on screen
// whichever tab is open.
const HoverCase hoverCases[] = {
    // Header.
    {nullptr, "osc-a-on", "Turns this OSC on or off", u8"この OSC を鳴らす・止める"},
    {nullptr, "osc-b-table", "Chooses this OSC's wavetable", u8"この OSC のウェーブテーブルを選ぶ"},
    {nullptr, "osc-c-table-prev", "Steps to the previous wavetable", u8"前のウェーブテーブルにする"},
    {nullptr, "osc-a-table-next", "Steps to the next wavetable", u8"次のウェーブテーブルにする"},
    {nullptr, "osc-b-pos", "WT POSITION: where in the table it plays", u8"WT POSITION: テーブルのどこを鳴らすか"},
    {nullptr, "osc-c-level", "This OSC's level", u8"この OSC の音量"},
    {nullptr, "osc-a-unison", "Voices stacked. DETUNE and BLEND are on the OSC tab", u8"重ねるボイスの数。DETUNE と BLEND は OSC タブ"},
    {nullptr, "viren-on", "VIREN: places the sound in space. Off: no place and no reverb",
     u8"VIREN: 音を空間に置く。オフにすると定位とリバーブが付かない"},
    {nullptr, "viren-reset", "RESET: puts the sound's place back where it starts (a double-click on the pad does too)",
     u8"RESET: 音の位置を最初の場所に戻す（パッドのダブルクリックでも戻る）"},
    {nullptr, "macro-3",
     "MACRO: moves everything it is connected to. The window at its right shows where the sound travels when it reaches X or Y",
     u8"MACRO: アサインしたデスティネーションをまとめて動かす。右の窓は X・Y につないだときに音が通る位置"},
    {nullptr, "space", "SPACE: how much echo and reverb", u8"SPACE: ディレイとリバーブの量"},
    {nullptr, "out-knob", "OUT: the output level", u8"OUT: 出力の音量"},
    {nullptr, "ui-scale", "Window size", u8"画面の大きさ"},
    {nullptr, "manual", "Open this plug-in's manual on the official site in your browser",
     u8"このプラグインのマニュアル（公式サイト）をブラウザで開く"},
    {nullptr, "feedback", "Open the form for feedback, bug reports and requests in your browser",
     u8"感想・不具合・要望を送るフォームをブラウザで開く"},
    {nullptr, "viren-x", "X: the sound's place left to right (the pad's dot). Drag an ENV, LFO and so on onto it to move it",
     u8"X: 音の左右の位置（パッドの点と同じ）。ENV・LFO などをドラッグでつなぐと動く"},
    {nullptr, "viren-y", "Y: the sound's depth (farther up; the pad's dot). Drag an ENV, LFO and so on onto it to move it",
     u8"Y: 音の奥行き（上ほど遠い。パッドの点と同じ）。ENV・LFO などをドラッグでつなぐと動く"},
    {nullptr, "xy-pad",
     "The sound's place: left / right and distance (up is farther). The head at the bottom edge is you; the line across is Y 0 (the usual distance). Drag it, double-click to put it back. Top left: X and Y now. Cyan dots are the notes sounding",
     u8"音の位置。左右と奥行き（上ほど遠い）。下の端の頭があなたの位置、横線が Y 0（いつもの奥行き）。ドラッグで動かす、ダブルクリックで戻す。左上は今の X・Y。水色の点は鳴っている音"},
    {nullptr, "osc-b-view",
     "This OSC's table. The bright line is WT POSITION; the marks in the band are the notes sounding. Right-click to choose a table",
     u8"この OSC のテーブル。明るい線が WT POSITION、下の帯の印は鳴っている音の位置。右クリックでテーブルを選ぶ"},
    {nullptr, "out-meter", "Output level", u8"出力レベル"},
    {nullptr, "preset-bar", "Presets: click the name to open the list. < > step through the category shown. SAVE stores, DEL deletes",
     u8"プリセット: 名前を押すと一覧が開く。< > で今のカテゴリの中を送る。SAVE で保存、DEL で消す"},
    {nullptr, "dly-mix", nullptr, nullptr, "fx_delay_mix"},
    {nullptr, "dly-type", nullptr, nullptr, "fx_delay_type"},
    // Tabs.
    {nullptr, "tab-arp", "Opens the tab: ARP / SEQ", u8"タブを切り替える: ARP / SEQ"},
    {nullptr, "tab-lfo", "Opens the tab: LFO", u8"タブを切り替える: LFO"},
    {nullptr, "tab-filter", "Opens the tab: FILTER", u8"タブを切り替える: FILTER"},
    // Page controls.
    {"tab-osc", "osct-sel-b", "Chooses the source the OSC tab sets (A / B / C / SUB / NOISE)",
     u8"OSC タブで設定する音を選ぶ（A / B / C / SUB / NOISE）"},
    {"tab-osc", "osct-detune", nullptr, nullptr, "osca_detune"},
    {"tab-filter", "flt-sel-2", "Chooses the filter to set", u8"設定するフィルターを選ぶ"},
    {"tab-filter", "flt-curve", "How much of each frequency the filter lets through", u8"フィルターがどの周波数をどれだけ通すか"},
    {"tab-filter", "flt-route-parallel", nullptr, nullptr, "flt_route"},
    {"tab-filter", "flt-cutoff", nullptr, nullptr, "flt1_cutoff"},
    {"tab-env", "env-sel-1", "AMP: the level envelope (ENV 1)", u8"AMP: 音量のエンベロープ（ENV 1）"},
    {"tab-env", "env-sel-3", "Chooses an ENV. Drag the button onto a knob to move that knob with it",
     u8"ENV を選ぶ。ボタンをノブへドラッグすると、そのノブを動かせる"},
    {"tab-env", "env-graph",
     "The ENV's shape: drag a dot left / right for ATTACK, DECAY, RELEASE, the DECAY dot up / down for SUSTAIN; drag a small dot half way along a line up / down to bend it (double-click: back)",
     u8"ENV の形: 丸を左右にドラッグで ATTACK・DECAY・RELEASE、DECAY の丸の上下で SUSTAIN。線の中ほどの小さな丸を上下にドラッグすると曲がる（ダブルクリックで元に戻す）"},
    {"tab-lfo", "lfo-sel-2", "Chooses an LFO / RANDOM. Drag the button onto a knob to move that knob with it",
     u8"LFO・RANDOM を選ぶ。ボタンをノブへドラッグすると、そのノブを動かせる"},
    {"tab-lfo", "lfo-sel-10", "Chooses an LFO / RANDOM. Drag the button onto a knob to move that knob with it",
     u8"LFO・RANDOM を選ぶ。ボタンをノブへドラッグすると、そのノブを動かせる"},
    {"tab-lfo", "lfo-editor",
     "The LFO's shape: click to add a point, drag to move it, double-click to remove it. Drag the small dot half way along a line up or down to bend it (double-click: straight)",
     u8"LFO の形: 押すと点を足す、ドラッグで動かす、ダブルクリックで消す。線の中ほどの小さな丸を上下にドラッグすると曲がる（ダブルクリックで直線）"},
    {"tab-fx", "fx-reverb", "An FX slot: click to set it, its lamp turns it on / off, drag it sideways to reorder",
     u8"FX のスロット: 押すと設定、ランプでオン・オフ、横にドラッグで順番を入れ替える"},
    {"tab-fx", "fx-knob-1", nullptr, nullptr, "fx_reverb_size"},
    {"tab-play", "play-mode-mono", nullptr, nullptr, "play_mode"},
    {"tab-play", "play-spread", "UNISON SPREAD: spreads the stacked voices left and right", u8"UNISON SPREAD: 重ねたボイスを左右に広げる"},
    {"tab-play", "play-voices", nullptr, nullptr, "voices"},
    {"tab-arp", "arp-mode-seq", nullptr, nullptr, "arp_mode"},
    {"tab-arp", "arp-lane-vel",
     "Chooses what the row below draws: NOTE the pitch (SEQ), VEL the strength, X left / right, Y depth. Double-click resets that row on all 16 steps",
     u8"下の列で描く項目を選ぶ: NOTE は音（SEQ）、VEL は強さ、X は左右、Y は奥行き。ダブルクリックでその列の 16 ステップを元に戻す"},
    {"tab-arp", "arp-random", "RANDOM: makes a new phrase (notes, rests, strength) by SCALE, RANGE and DENSITY. X / Y stay",
     u8"RANDOM: SCALE・RANGE・DENSITY に合わせてフレーズ（音・休符・強さ）を作り直す。X / Y は変えない"},
    {"tab-arp", "arp-lock", "LOCK: while lit, loading a preset leaves ARP / SEQ as they are (the sound only)",
     u8"LOCK: 点いている間は、プリセットを読んでも ARP / SEQ を変えない（音色だけ読む）"},
    {"tab-arp", "arp-xy-random", "XY RANDOM: makes new places (X / Y) for the steps only",
     u8"XY RANDOM: ステップごとの音の位置（X / Y）だけを作り直す"},
    {"tab-arp", "arp-midi", "MIDI: drag it onto a DAW track to get one pass of the phrase as MIDI (ARP uses the chord you last held)",
     u8"MIDI: 押したまま DAW のトラックへドラッグすると、1 回分のフレーズが MIDI になる（ARP は最後に押さえた和音で）"},
    {"tab-arp", "arp-pattern", nullptr, nullptr, "arp_pattern"},
};

// These texts are checked outside hoverCases: the modulation list's help, its ON toggles' help,
// and the notices that replace help over switched-off sections.
const char* const modListText = "MOD: ON / OFF, source -> destination, amount, BI (both ways), curve. 64 slots";
const char* const modListTextJa = u8"MOD: ON / OFF、ソース -> デスティネーション、量、BI（上下両方）、カーブ。64 スロット";
const char* const modOnText = "ON / OFF: OFF stops this modulation and keeps its source, destination and amount";
const char* const modOnTextJa = u8"ON / OFF: OFF にすると、ソース・デスティネーション・量を残したまま、このモジュレーションを止める";
const char* const virenOff = "VIREN is off. Press VIREN ON to use this";
const char* const virenOffJa = u8"VIREN がオフです。VIREN ON を押すと効きます";
const char* const delayOff = "DELAY is off. Press DELAY to use this (MOVE works while it is off)";
const char* const delayOffJa = u8"DELAY がオフです。DELAY を押すと効きます（MOVE はオフでも動きます）";
const char* const effectOff = "This effect is off. Press its slot's lamp above to use it";
const char* const effectOffJa = u8"このエフェクトはオフです。上のスロットのランプを押すと効きます";
} // namespace

// VIREN, delay and reverb are switched on first, so no off notice takes the place of a control's
// help. Before each case the pointer goes to bare surface, so a case whose text equals the
// previous one cannot pass just because the old text stayed (lfo-sel-2 and lfo-sel-10 share a
// text).
TEST_F(PanelHelp, EachHoveredControlShowsItsText)
{
    auto& p = proc();
    setPlain(p, "viren_on", 1.0f);
    setPlain(p, "fx_delay_on", 1.0f);
    setPlain(p, "fx_reverb_on", 1.0f);
    show();

    const char* shownTab = nullptr;
    for (const auto& c : hoverCases)
    {
        // Tabs are compared as text, not as pointers, because equal literals in different cases
        // need not share one address.
        if (c.tab != nullptr && (shownTab == nullptr || juce::String(shownTab) != c.tab))
        {
            host.click(c.tab);
            shownTab = c.tab;
        }
        // Cases with no English text expect the parameter's own help. An empty help would make the
        // check meaningless, so the next line requires text.
        const auto expected = c.english != nullptr ? pick(c.english, c.japanese) : helpText(c.helpParam);
        EXPECT_TRUE(expected.isNotEmpty()) << c.id;
        moveToBareSurface();
        expectHoverText(c.id, expected);
    }

    // The modulation list: its ON toggles have their own text, everything else the list's.
    host.click("tab-mod");
    // Rows of the mod list have no IDs in the panel, so their controls are found by their bounds
    // in the list, offset by the list's position on the panel.
    auto* list = host.find<vf::ui::ModListView>("mod-list");
    ASSERT_NE(list, nullptr);
    const auto origin = host.boundsOf("mod-list").getPosition();
    // The order toggle, source box, then another toggle makes the text change in both directions
    // between the toggle help and the list help.
    expectHoverText(list->editor(2).onButton.getBoundsInParent().toFloat().getCentre() + origin, pick(modOnText, modOnTextJa), "mod-on-3");
    expectHoverText(list->editor(2).sourceBox.getBoundsInParent().toFloat().getCentre() + origin, pick(modListText, modListTextJa),
                    "a source box");
    expectHoverText(list->editor(0).onButton.getBoundsInParent().toFloat().getCentre() + origin, pick(modOnText, modOnTextJa), "mod-on-1");
}

// The preset browser's controls are hovered with a move to the browser's centre between each one,
// so every control's text has to replace the browser's own text, and the browser's text has to
// come back each time.
TEST_F(PanelHelp, TheOpenBrowsersControlsAndTheUndoButtonHaveTheirOwnTexts)
{
    show();
    panel->showPresetBrowser(true);
    host.pump(40);
    const HoverCase cases[] = {
        {nullptr, "browser-search", "Narrows the list to names holding this text (any case)", u8"名前の一部で絞り込む（大文字小文字は区別しない）"},
        {nullptr, "browser-category", "The category SAVE files a preset under. Type a new name to make that category",
         u8"SAVE で保存するときのカテゴリ。新しい名前を書くと、そのカテゴリができる"},
        {nullptr, "browser-import", "Imports a preset file (.vflux)", u8"プリセットのファイル（.vflux）を読み込む"},
        {nullptr, "browser-export", "Exports the current sound as a preset file (.vflux)", u8"今の音をプリセットのファイル（.vflux）に書き出す"},
        {nullptr, "browser-close", "Closes the list (Esc too)", u8"一覧を閉じる（Esc でも閉じる）"},
    };
    for (const auto& c : cases)
    {
        expectHoverText(c.id, pick(c.english, c.japanese));
        expectHoverText(host.boundsOf("preset-browser").getCentre(),
                        pick("Choose a category on the left, click a name on the right to load it, double-click to load it and close",
                             u8"左でカテゴリを選び、右の名前を押すと読み込む。ダブルクリックで読み込んで閉じる"),
                        "the browser's own area");
    }
    panel->showPresetBrowser(false);

    // The undo button sits inside its strip, over the information line.
    proc().presets.arpUndoPending = true;
    proc().presets.onArpReplaced();
    host.pump(40);
    ASSERT_TRUE(host.find("arp-undo-strip")->isVisible());
    expectHoverText("arp-undo", pick("UNDO: brings back the ARP / SEQ from before the preset; the sound stays",
                                     u8"元に戻す: プリセットを読む前の ARP / SEQ に戻す。音色は今のまま"));
}

// With VIREN, delay and reverb off, the controls they govern show a notice instead of their help.
// The delay's movement controls and the FX slot button keep their own texts, and once the sections
// are switched back on the notices give way to help again.
TEST_F(PanelHelp, SwitchedOffSectionsShowANoticeInsteadOfTheControlsHelp)
{
    auto& p = proc();
    setPlain(p, "viren_on", 0.0f);
    setPlain(p, "fx_delay_on", 0.0f);
    setPlain(p, "fx_reverb_on", 0.0f);
    show();

    for (const char* id : {"viren-x", "viren-y", "space", "xy-pad", "viren-reset"})
    {
        moveToBareSurface();
        expectHoverText(id, pick(virenOff, virenOffJa));
    }
    for (const char* id : {"dly-mix", "dly-fb", "dly-type", "dly-sync", "dly-link", "dly-time-l", "dly-time-r"})
    {
        moveToBareSurface();
        expectHoverText(id, pick(delayOff, delayOffJa));
    }
    // The delay's movement runs while the delay is off: its own help.
    for (const char* id : {"dly-move", "dly-speed", "dly-radius", "dly-move-sync"})
    {
        moveToBareSurface();
        // The movement controls bind to different parameters depending on the sync switches, so
        // the expected text comes from whichever parameter is bound. If that parameter has no
        // help, the idle text is expected.
        const auto help = helpText(panel->boundParameterId(host.find(id)));
        expectHoverText(id, help.isNotEmpty() ? help : VirenFluxPanel::defaultInfoText());
    }

    host.click("tab-fx");
    moveToBareSurface();
    // On the FX tab the first knob belongs to the reverb, as the fx_reverb_size check below shows,
    // and the reverb is off, so the effect notice appears.
    expectHoverText("fx-knob-1", pick(effectOff, effectOffJa));
    moveToBareSurface();
    // The slot button itself keeps its help while its effect is off.
    expectHoverText("fx-reverb", pick("An FX slot: click to set it, its lamp turns it on / off, drag it sideways to reorder",
                                      u8"FX のスロット: 押すと設定、ランプでオン・オフ、横にドラッグで順番を入れ替える"));

    // Switched on, the notices give way.
    setPlain(p, "viren_on", 1.0f);
    setPlain(p, "fx_delay_on", 1.0f);
    setPlain(p, "fx_reverb_on", 1.0f);
    host.pump(80);
    expectHoverText("fx-knob-1", helpText("fx_reverb_size"));
    expectHoverText("viren-x", pick("X: the sound's place left to right (the pad's dot). Drag an ENV, LFO and so on onto it to move it",
                                    u8"X: 音の左右の位置（パッドの点と同じ）。ENV・LFO などをドラッグでつなぐと動く"));
    expectHoverText("dly-mix", helpText("fx_delay_mix"));
}

// The idle text shows whenever nothing with help is under the pointer: over bare surface, outside
// the window, and over the information line itself. Each of those points follows a control, so the
// text must actually change back to idle.
TEST_F(PanelHelp, LeavingTheEditorShowsTheIdleText)
{
    show();
    const auto idle = pick("Play a key. Switch VIREN on and the sound plays at the pad point; connect an LFO to X or Y to move it. Hover over a part to see what it does here",
                           u8"鍵盤を弾いてみてください。VIREN を ON にすると、パッドの点の位置で鳴ります。LFO を X・Y につなぐと音が動きます。部品にマウスを乗せると説明がここに出ます");
    EXPECT_EQ(VirenFluxPanel::defaultInfoText(), idle);
    expectHoverText("ui-scale", pick("Window size", u8"画面の大きさ"));
    // From a control onto the panel's surface: nothing with help is hovered, the idle text shows.
    expectHoverText({1240.0f, 560.0f}, idle, "the bare surface");
    expectHoverText("out-knob", pick("OUT: the output level", u8"OUT: 出力の音量"));
    // Out of the window.
    expectHoverText({-30.0f, 400.0f}, idle, "outside the editor");
    // The information line itself is never the hovered item.
    expectHoverText(host.boundsOf("info-bar").getCentre(), idle, "the information line");
}

// Four sources of text are stacked on the ARP tab, and each must beat the one before: a step's
// text, then a modulation ring's hover text, then a ring drag, then the missing-table notice. The
// table name and the hovered step are put back at the end.
TEST_F(PanelHelp, MessagesTakePrecedenceZindraThenRingDragThenRingHoverThenStepText)
{
    auto& p = proc();
    show();
    host.click("tab-arp");
    auto* steps = host.find<vf::ui::ArpStepView>("arp-steps");
    ASSERT_NE(steps, nullptr);
    ASSERT_EQ(steps->lane, 0);
    // Step 5 (index 4) gets degree 0 and octave 0, so its text reads "(0 degree)" with no OCT
    // part.
    p.extraState.step[4].deg = 0;
    p.extraState.step[4].oct = 0;
    const auto stepArea = host.boundsOf("arp-steps");
    // The view spans 16 equal columns; this gives step s's column centre, 20 pixels above the
    // view's bottom.
    const auto overStep = [&](int s) {
        return juce::Point<float>(stepArea.getX() + stepArea.getWidth() * ((float) s + 0.5f) / 16.0f, stepArea.getBottom() - 20.0f);
    };
    const auto stepText = juce::String("5: ") + steps->makeStepNoteLabel(p.extraState.step[4]) + pick(" (", u8"（") + "0"
                          + pick(" degree", u8" 度") + pick(")", u8"）");
    expectHoverText(overStep(4), stepText, "step 5");

    // A ring under the pointer wins over a step text.
    p.extraState.mod[0] = ModRow{"LFO1", "viren_x", true, 0.0f, true};
    setPlain(p, "mod01_amt", 25.0f);
    p.compileModulation();
    p.parameters.getParameter("viren_x")->setValueNotifyingHost(0.5f);
    const juce::Point<float> ringTop{832.0f, 138.0f}; // VIREN X's ring, straight up from its centre
    const auto hint = pick("  Drag the arc up / down to change the amount (Shift: fine)",
                           u8"  弧を上下にドラッグでモジュレーションの量（Shift で細かく）");
    host.move(ringTop);
    steps->hoverStep = 4; // as if the step were still hovered
    // The ring's hover text gives the source and signed amount, LFO1 +25, followed by the drag
    // hint.
    EXPECT_TRUE(host.pumpUntil([&] { return shown() == "LFO1 +25" + hint; }, 1000)) << shown();

    // A ring drag wins over the hover text.
    host.press(ringTop);
    // Dragging 10 pixels up from the ring raises the amount from 25 to 30, shown as source ->
    // parameter name: +30.
    host.dragTo(ringTop.translated(0.0f, -10.0f));
    // The parameter's name is read from the parameter itself, cut to at most 64 characters, as the
    // same call produces it for the text.
    const auto name = p.parameters.getParameter("viren_x")->getName(64);
    EXPECT_TRUE(host.pumpUntil([&] { return shown() == "LFO1 -> " + name + ": +30"; }, 1000)) << shown();

    // The missing-table notice wins over everything.
    p.extraState.oscTable[0] = "NO SUCH TABLE";
    // updateWavetables with a table name the bank lacks marks the wavetable as missing. Its notice
    // must show even though the ring drag is still held.
    p.updateWavetables(48000.0);
    ASSERT_TRUE(p.isWavetableMissing());
    const auto zindra = pick("Requires the Zindra edition's wavetables (this preset uses a Zindra wavetable)",
                             u8"Zindra 版のテーブルが必要です（このプリセットは Zindra 版のウェーブテーブルを使っています）");
    EXPECT_TRUE(host.pumpUntil([&] { return shown() == zindra; }, 1000)) << shown();
    // The drag is released, and the empty table name and the step hover are put back.
    host.release(ringTop.translated(0.0f, -10.0f));
    p.extraState.oscTable[0] = {};
    p.updateWavetables(48000.0);
    steps->hoverStep = -1;
}

// Each case sets a step's degree and octave and hovers it. The text is the step number counting
// from 1, the note label and the signed degree, plus the signed octave only when it is not 0. For
// example, index 2 with degree 2 and octave 1 reads "3: label (+2 degree, OCT +1)" in English.
TEST_F(PanelHelp, StepTextsNameTheNoteDegreeAndOctaveOnTheNoteLaneOnly)
{
    auto& p = proc();
    show();
    host.click("tab-arp");
    auto* steps = host.find<vf::ui::ArpStepView>("arp-steps");
    ASSERT_NE(steps, nullptr);
    struct Case
    {
        int step, deg, oct;
        const char* degree;
        const char* octave;
    };
    const Case cases[] = {{2, 2, 1, "+2", ", OCT +1"}, {4, 0, 0, "0", ""}, {9, -3, -1, "-3", ", OCT -1"}, {15, 7, 0, "+7", ""}};
    const auto stepArea = host.boundsOf("arp-steps");
    for (const auto& c : cases)
    {
        p.extraState.step[(size_t) c.step].deg = c.deg;
        p.extraState.step[(size_t) c.step].oct = c.oct;
        const auto text = juce::String(c.step + 1) + ": " + steps->makeStepNoteLabel(p.extraState.step[(size_t) c.step])
                          + pick(" (", u8"（") + c.degree + pick(" degree", u8" 度") + c.octave + pick(")", u8"）");
        // This is the column centre for the step, 20 pixels above the bottom, as in the precedence
        // test.
        const juce::Point<float> at{stepArea.getX() + stepArea.getWidth() * ((float) c.step + 0.5f) / 16.0f, stepArea.getBottom() - 20.0f};
        expectHoverText(at, text, "step " + juce::String(c.step + 1));
    }

    // On the VEL lane the steps show the view's own help.
    host.click("arp-lane-vel");
    const juce::Point<float> at{stepArea.getX() + stepArea.getWidth() * 4.5f / 16.0f, stepArea.getBottom() - 20.0f};
    expectHoverText(at,
                    pick("Steps: click the top row for NOTE / rest / TIE (holds the note before). Drag on the row below to draw; double-click resets",
                         u8"ステップ: 上の段を押すと NOTE / 休符 / TIE（前の音をのばす）。下の列はドラッグで描き、ダブルクリックで元に戻す"),
                    "the VEL lane");
}

// At each allowed scale, two controls are hovered in turn, and the test counts pixels in the left
// part of the information line that are clearly brighter than its empty right end, showing the
// text's glyphs were actually drawn.
TEST_F(PanelHelp, PicturesOfTheInformationLineAtEveryScale)
{
    setPlain(proc(), "viren_on", 1.0f);
    for (float scale : UiScaleSettings::instance().allowedScales)
    {
        show(scale);
        for (const char* id : {"xy-pad", "tab-arp"})
        {
            host.move(host.centreOf(id));
            host.pump(60);
            const auto shot = host.snapshot();
            host.savePng("info-line", juce::String("hover-") + id);
            // Glyphs are drawn (a missing glyph draws nothing): the text's start holds many pixels
            // well brighter than the line's empty end.
            const auto bar = host.boundsOf("info-bar");
            const float ground = host.colourAt(shot, {bar.getRight() - 4.0f, bar.getCentreY()}).getBrightness();
            int bright = 0;
            // A step of 1/scale in panel coordinates is about one pixel in the scaled snapshot, so
            // a 300-wide strip is sampled pixel by pixel at every scale.
            for (float x = bar.getX() + 30.0f; x < bar.getX() + 330.0f; x += 1.0f / scale)
                for (float y = bar.getY() + 2.0f; y < bar.getBottom() - 2.0f; y += 1.0f / scale)
                    if (host.colourAt(shot, {x, y}).getBrightness() > ground + 0.2f)
                        ++bright;
            // The needed count grows with the square of the scale, because the same text covers
            // that many more pixels: at 1.25 it must pass 200 × 1.5625 = 312.5.
            EXPECT_GT(bright, 200.0f * scale * scale) << id << " at " << scale;
        }
        // Clearing the host lets the next scale build a new editor from the start.
        host.clear();
    }
}
} // namespace vf::test
