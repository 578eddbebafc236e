/*
 * Finds the English and Japanese help texts for a parameter id, and builds the messages shown when
 * a preset operation fails. findHelpText walks the helpRows table from the top. Each row first
 * checks that the id belongs to its group by prefix, then that both of its Match tests hold, and
 * the first row that passes gives the pair. The single fxUnits row works differently: it asks
 * effectHelpText, which searches the effect units' descriptors, and when that finds nothing the
 * walk goes on to the general rows below it. helpText hands the found pair to tr, and
 * presetFailureText picks one language by a flag or by the interface setting.
 */
#include "core/HelpTexts.h"

#include "core/InterfaceLanguage.h"
#include "fx/FxUnits.h"

namespace
{
// A row applies only to ids of its group; an id that no row of its own group names goes on to
// the general rows after it.
enum Group
{
    // Rows of anyId are tried for every id. Each other group limits its rows to ids with one
    // prefix, as inGroup checks; for example, osc admits "osc1_oct" but not "flt1_cutoff". Because
    // of this, a suffix such as "_mode" can carry different texts in the flt and lfoRnd groups.
    anyId,
    osc,
    flt,
    env,
    lfoRnd,
    fxUnits // the effect units' texts (their descriptors), tried at this place
};

// One test on an id. A row's second test is usually always (how left at none), which passes every
// id, so most rows rest on their first test alone.
struct Match
{
    enum How
    {
        none,
        equals,
        startsWith,
        endsWith,
        contains
    };
    How how = none;
    const char* text = "";

    // Compares the id with text in the way that how selects; every comparison is case-sensitive,
    // as juce::String's plain comparisons are.
    bool matches(const juce::String& id) const
    {
        switch (how)
        {
        case equals:
            return id == text;
        case startsWith:
            return id.startsWith(text);
        case endsWith:
            return id.endsWith(text);
        case contains:
            return id.contains(text);
        case none:
            break;
        }
        // Reached only for none, so an unset test never rejects an id.
        return true;
    }
};

// Short builders for the table's tests; each is constexpr, so the table's Match values are fixed
// at compile time.
constexpr Match is(const char* text)
{
    return {Match::equals, text};
}
constexpr Match starts(const char* text)
{
    return {Match::startsWith, text};
}
constexpr Match ends(const char* text)
{
    return {Match::endsWith, text};
}
constexpr Match contains(const char* text)
{
    return {Match::contains, text};
}
// The test that holds for any id, used as the second test of single-test rows and as both tests of
// the fxUnits row.
constexpr Match always{};

// Tells whether an id may use a row of the given group. lfoRnd takes both "lfo" and "rnd" ids; its
// two "_mode" rows tell them apart by a second starts test, so "lfo1_mode" gets the LOOP text and
// "rnd1_mode" gets the S&H text.
bool inGroup(Group group, const juce::String& id)
{
    switch (group)
    {
    case osc:
        return id.startsWith("osc");
    case flt:
        return id.startsWith("flt");
    case env:
        return id.startsWith("env");
    case lfoRnd:
        return id.startsWith("lfo") || id.startsWith("rnd");
    case fxUnits:
        return id.startsWith("fx_");
    case anyId:
        break;
    }
    // Only anyId reaches here, and it admits every id.
    return true;
}

// One entry of the table. A row with fxUnits as its group has null texts, because findHelpText
// never reads them and asks effectHelpText instead.
struct HelpRow
{
    Group group;
    Match first, second;
    const char* english;
    const char* japanese;
};

// Tried from the top; the first row whose group and both tests hold gives the text.
// clang-format off
const HelpRow helpRows[] = {
    {osc,    ends("_oct"),              always,          "OCT: shifts the pitch in octaves",
                                                       u8"OCT: ピッチをオクターブ単位でずらす"},
    {osc,    ends("_semi"),             always,          "SEMI: shifts the pitch in semitones",
                                                       u8"SEMI: ピッチを半音単位でずらす"},
    {osc,    ends("_fine"),             always,          "FINE: tunes the pitch in cents",
                                                       u8"FINE: ピッチをセント単位で微調整する"},
    {osc,    ends("_pan"),              always,          "PAN: this OSC's left / right place (with VIREN off)",
                                                       u8"PAN: この OSC の左右の位置（VIREN がオフのとき）"},
    {osc,    ends("_phase_rand"),       always,          "RANDOM PHASE: each note starts the wave at a random point",
                                                       u8"RANDOM PHASE: ノートごとに波形のランダムな位置から鳴らす"},
    {osc,    ends("_phase"),            always,          "PHASE: where in the wave a note starts",
                                                       u8"PHASE: ノートが波形のどこから始まるか"},
    {osc,    ends("_detune"),           always,          "DETUNE: how far the stacked voices are detuned; higher is thicker",
                                                       u8"DETUNE: 重ねたボイスのずれ幅。上げるほど厚くなる"},
    {osc,    ends("_blend"),            always,          "BLEND: the outer voices' level; lower brings the centre forward",
                                                       u8"BLEND: 外側のボイスの音量。下げると中央の音が前に出る"},
    {osc,    ends("_stack"),            always,          "STACK: adds octaves, fifths or a chord to the stacked voices",
                                                       u8"STACK: 重ねたボイスにオクターブ・5 度・コードを加える"},
    {osc,    ends("_dest"),             always,          "ROUTE: which filter this sound goes through",
                                                       u8"ROUTE: この音を通すフィルター"},
    {osc,    contains("_warp"),         ends("_type"),   "WARP: bends how the wave is read. SYNC, FM and RM are heavy: use them when needed",
                                                       u8"WARP: 波形の読み方を変える。SYNC・FM・RM は重いので必要なときだけ"},
    {osc,    contains("_warp"),         ends("_amt"),    "How much WARP",
                                                       u8"WARP の量"},
    {osc,    contains("_warp"),         ends("_src"),    "WARP SOURCE: the OSC that FM / RM uses",
                                                       u8"WARP SOURCE: FM / RM に使う OSC"},
    {anyId,  is("sub_on"),              always,          "SUB: adds a tone an octave below",
                                                       u8"SUB: 1 オクターブ下の音を加える"},
    {anyId,  is("sub_shape"),           always,          "The SUB's wave",
                                                       u8"SUB の波形"},
    {anyId,  is("noise_on"),            always,          "NOISE: adds noise",
                                                       u8"NOISE: ノイズを加える"},
    {anyId,  is("noise_type"),          always,          "The noise's kind. COLORED takes TONE",
                                                       u8"ノイズの種類。COLORED では TONE が効く"},
    {anyId,  is("noise_tone"),          always,          "TONE: the brightness of COLORED noise",
                                                       u8"TONE: COLORED ノイズの明るさ"},
    {anyId,  ends("_level"),            always,          "Level",
                                                       u8"音量"},
    {flt,    ends("_on"),               always,          "Turns this filter on or off",
                                                       u8"このフィルターを通す・通さない"},
    {flt,    ends("_type"),             always,          "TYPE: CLEAN cuts cleanly, LADDER is analog-like, COMB rings metallic, FORMANT makes vowels",
                                                       u8"TYPE: CLEAN はすっきり、LADDER はアナログ風、COMB は金属的な響き、FORMANT は母音のような音"},
    {flt,    ends("_mode"),             always,          "MODE: low pass (LP), high pass (HP) and so on",
                                                       u8"MODE: ローパス（LP）、ハイパス（HP）など"},
    {flt,    ends("_comb_pol"),         always,          "POLARITY: the COMB's sign",
                                                       u8"POLARITY: COMB の極性"},
    {flt,    ends("_cutoff"),           always,          "CUTOFF: where the filter starts to cut. With FORMANT: the vowel",
                                                       u8"CUTOFF: フィルターが効き始める周波数。FORMANT では母音"},
    {flt,    ends("_reso"),             always,          "RESO: emphasis round CUTOFF; high values ring",
                                                       u8"RESO: CUTOFF 付近を強調する。上げると鳴くような音になる"},
    {flt,    ends("_drive"),            always,          "DRIVE: distorts the sound into the filter",
                                                       u8"DRIVE: フィルターに入る音を歪ませる"},
    {flt,    ends("_keytrk"),           always,          "KEY TRK: higher notes raise CUTOFF",
                                                       u8"KEY TRK: 高いノートほど CUTOFF が上がる"},
    {flt,    ends("_env_amt"),          always,          "ENV AMT: how far ENV 2 moves CUTOFF",
                                                       u8"ENV AMT: ENV 2 で CUTOFF を動かす量"},
    {flt,    is("flt_route"),           always,          "ROUTING: the two filters in series or in parallel",
                                                       u8"ROUTING: 2 つのフィルターを直列か並列でつなぐ"},
    {flt,    is("flt_blend"),           always,          "BLEND: FILTER 1 against 2 in PARALLEL",
                                                       u8"BLEND: PARALLEL での FILTER 1 と 2 のバランス"},
    {env,    ends("_delay"),            always,          "DELAY: the time before it starts",
                                                       u8"DELAY: 始まるまでの時間"},
    {env,    ends("_attack"),           always,          "ATTACK: the rise time",
                                                       u8"ATTACK: 立ち上がりの時間"},
    {env,    ends("_hold"),             always,          "HOLD: the time held at the top",
                                                       u8"HOLD: 最大のまま保つ時間"},
    {env,    ends("_decay"),            always,          "DECAY: the time down to SUSTAIN",
                                                       u8"DECAY: SUSTAIN まで下がる時間"},
    {env,    ends("_sustain"),          always,          "SUSTAIN: the level held while the key is down",
                                                       u8"SUSTAIN: 鍵盤を押している間のレベル"},
    {env,    ends("_release"),          always,          "RELEASE: the time to fade after the key is let go",
                                                       u8"RELEASE: 鍵盤を離してから消えるまでの時間"},
    {env,    contains("_curve_"),       always,          "CURVE: how the stage bends; 0 is straight",
                                                       u8"CURVE: その段の曲がり方。0 で直線"},
    {lfoRnd, ends("_sync"),             always,          "SYNC: on follows the DAW's tempo",
                                                       u8"SYNC: オンで DAW のテンポに合わせる"},
    {lfoRnd, ends("_note"),             always,          "RATE: the length of one cycle; turning right is faster",
                                                       u8"RATE: 1 周期の長さ。右に回すほど速い"},
    {lfoRnd, ends("_period"),           always,          "RATE: the length of one cycle; turning right is faster",
                                                       u8"RATE: 1 周期の長さ。右に回すほど速い"},
    {lfoRnd, ends("_voice"),            always,          "TRIGGER: VOICE restarts per note, GLOBAL is shared by all notes",
                                                       u8"TRIGGER: VOICE はノートごとに最初から、GLOBAL は全ノートで共通"},
    {lfoRnd, ends("_mode"),             starts("lfo"),   "MODE: LOOP repeats, ONE SHOT runs once",
                                                       u8"MODE: LOOP はくり返し、ONE SHOT は 1 回だけ"},
    {lfoRnd, ends("_mode"),             starts("rnd"),   "MODE: S&H steps, SMOOTH glides",
                                                       u8"MODE: S&H は段々に、SMOOTH はなめらかに変わる"},
    {lfoRnd, ends("_fade"),             always,          "FADE IN: the time it takes to come in",
                                                       u8"FADE IN: 効き始めるまでの時間"},
    {lfoRnd, ends("_phase"),            always,          "PHASE: where in the shape it starts",
                                                       u8"PHASE: 波形のどこから始めるか"},
    {fxUnits, always,                   always,          nullptr, nullptr}, // each effect unit's own texts
    {anyId,  is("voices"),              always,          "VOICES: how many notes can sound at once",
                                                       u8"VOICES: 同時に鳴らせる音の数"},
    {anyId,  is("play_mode"),           always,          "MODE: POLY plays chords, MONO one note, LEGATO glides between joined notes",
                                                       u8"MODE: POLY は和音、MONO は単音、LEGATO はつなげて弾いた音の間をなめらかに移る"},
    {anyId,  is("glide"),               always,          "GLIDE: the time to slide to the next note",
                                                       u8"GLIDE: 次の音へすべるまでの時間"},
    {anyId,  is("bend_range"),          always,          "BEND: the pitch bend range in semitones",
                                                       u8"BEND: ピッチベンドの幅（半音単位）"},
    {anyId,  is("mpe"),                 always,          "MPE: on takes each note's bend, pressure and slide from an MPE keyboard",
                                                       u8"MPE: オンで MPE キーボードからノートごとのベンド・プレッシャー・スライドを受ける"},
    {anyId,  is("mpe_bend"),            always,          "MPE BEND: the bend range with MPE, in semitones",
                                                       u8"MPE BEND: MPE でのベンド幅（半音単位）"},
    {anyId,  is("quality"),             always,          "QUALITY: oversampling of the filters and DRIVE (ECO 1x / NORMAL 2x / HIGH 4x)",
                                                       u8"QUALITY: フィルターと DRIVE のオーバーサンプリング（ECO 1 倍 / NORMAL 2 倍 / HIGH 4 倍）"},
    {anyId,  is("arp_mode"),            always,          "MODE: ARP plays the held chord note by note. SEQ plays a phrase in the scale from the key you hold (hold a chord and the chord moves). OFF plays as usual",
                                                       u8"MODE: ARP は押さえた和音を 1 音ずつ弾く。SEQ は押さえたキーからスケールに沿ったフレーズを弾く（和音を押さえるとコードごと動く）。OFF は通常どおり"},
    {anyId,  is("arp_rate"),            always,          "RATE: one step's length, in time with the tempo",
                                                       u8"RATE: 1 ステップの長さ。テンポに合わせる"},
    {anyId,  is("arp_gate"),            always,          "GATE: how much of a step the note lasts",
                                                       u8"GATE: 1 ステップのうち音が鳴る長さ"},
    {anyId,  is("arp_swing"),           always,          "SWING: pushes every second step later for a shuffle",
                                                       u8"SWING: 1 つおきにステップを遅らせて、はねたリズムにする"},
    {anyId,  is("arp_length"),          always,          "LENGTH: how many steps repeat",
                                                       u8"LENGTH: くり返すステップの数"},
    {anyId,  is("arp_pattern"),         always,          "PATTERN: the order the chord's notes play in (CHORD: all at once)",
                                                       u8"PATTERN: 和音の音を弾く順番（CHORD は全部同時）"},
    {anyId,  is("arp_octaves"),         always,          "OCTAVES: spreads the notes over more octaves upwards",
                                                       u8"OCTAVES: 上のオクターブへ音を広げる"},
    {anyId,  is("arp_hold"),            always,          "HOLD: keeps playing after you let go; the next chord takes over",
                                                       u8"HOLD: 鍵盤を離しても弾き続ける。次の和音で切り替わる"},
    {anyId,  is("arp_xy_amt"),          always,          "XY AMOUNT: how far the steps' X / Y move the sound's place (with VIREN on)",
                                                       u8"XY AMOUNT: ステップの X / Y で音の位置を動かす量（VIREN がオンのとき）"},
    {anyId,  is("seq_scale"),           always,          "SCALE: the scale SEQ uses",
                                                       u8"SCALE: SEQ が使うスケール"},
    {anyId,  is("seq_key_mode"),        always,          "ROOT / KEY: ROOT makes the key you hold the tonic. KEY fixes the notes by KEY and SCALE; the key you hold only sets where it starts",
                                                       u8"ROOT / KEY: ROOT は押さえたキーを主音にする。KEY は KEY と SCALE で音を固定し、押さえたキーは始まる位置だけを決める"},
    {anyId,  is("seq_key"),             always,          "KEY: PLAYED = the key you play is the tonic (play another and the phrase moves). C..B = fixed to that key; the key you play sets only where it starts",
                                                       u8"KEY: PLAYED は弾いたキーが主音（別のキーを弾くとフレーズが移る）。C..B はそのキーに固定し、弾いたキーは始まる位置だけを決める"},
    {anyId,  is("seq_range"),           always,          "RANGE: how wide RANDOM's phrase goes, in octaves",
                                                       u8"RANGE: RANDOM で作るフレーズの音域（オクターブ）"},
    {anyId,  is("seq_density"),         always,          "DENSITY: how many steps RANDOM's phrase fills",
                                                       u8"DENSITY: RANDOM で作るフレーズでステップが埋まる割合"},
};
// clang-format on
} // namespace

namespace
{
/** An effect parameter's text: its own, else the one of every slot's mix, else its unit's. */
HelpTextPair effectHelpText(const juce::String& id)
{
    // Converted once, so that each descriptor's id is compared with the same std::string.
    const auto key = id.toStdString();
    // A unit's own per-parameter texts come first, so they win over the shared MIX text and the
    // unit's general text below.
    for (const auto* unit : vf::synth::fxUnits)
        for (const auto& help : unit->ownHelp)
            if (key == help.id)
                return {help.english, help.japanese};
    // Any id ending in "_mix" that no unit names itself gets this one text, whichever slot it
    // belongs to.
    if (id.endsWith("_mix"))
        return {"MIX: how much of the effect", u8"MIX: エフェクトのかかり具合"};
    // Falls back to the whole unit's text when the id maps to a unit at all; an id that maps to
    // none skips this and gets the default pair.
    if (const auto* unit = vf::synth::fxUnitOfId(key))
        return {unit->helpEnglish, unit->helpJapanese};
    // The default pair; findHelpText treats a pair whose english is null as no answer and keeps
    // walking.
    return {};
}
} // namespace

// Row order decides the result. Take "osc1_level": no osc row ends in "_level", so the walk
// reaches the anyId "_level" row and returns "Level". An effect id ending in "_level" is also
// answered by that general row, because it sits above the fxUnits row.
HelpTextPair findHelpText(const juce::String& id)
{
    for (const auto& row : helpRows)
    {
        // Rows of another group are skipped without running their tests.
        if (!inGroup(row.group, id))
            continue;
        // For an "fx_" id, this row is where the effect descriptors are consulted. This is after
        // every osc, flt, env and lfoRnd row and the anyId rows above it, but before the anyId
        // rows that follow.
        if (row.group == fxUnits)
        {
            // Only a pair with English text ends the search. Otherwise the walk continues, so an
            // effect id with no descriptor text can still match a later general row.
            if (const auto pair = effectHelpText(id); pair.english != nullptr)
                return pair;
        }
        else if (row.first.matches(id) && row.second.matches(id))
            return {row.english, row.japanese};
    }
    // No row matched, so the caller gets the default pair.
    return {};
}

juce::String helpText(const juce::String& id)
{
    // For an id with no row, tr receives whatever the default pair holds.
    const auto pair = findHelpText(id);
    // tr takes the Japanese text first and the English second.
    return tr(pair.japanese, pair.english);
}

// NAME in each template stands for the preset's name. The English sentence quotes it, and the
// Japanese sentence opens with it.
juce::String presetFailureText(bool english, PresetFailure failure, const juce::String& name)
{
    // NAME stands for the name; the Japanese sentence puts it first, in corner brackets.
    HelpTextPair text;
    // Chooses the template pair for the failed operation; each of the four cases fills both
    // languages.
    switch (failure)
    {
    case PresetFailure::save:
        text = {"Could not save \"NAME\"", u8"「NAME」を保存できませんでした"};
        break;
    case PresetFailure::remove:
        text = {"Could not delete \"NAME\"", u8"「NAME」を削除できませんでした"};
        break;
    case PresetFailure::exportFile:
        text = {"Could not export \"NAME\"", u8"「NAME」を書き出せませんでした"};
        break;
    case PresetFailure::importFile:
        text = {"Could not import \"NAME\"", u8"「NAME」を読み込めませんでした"};
        break;
    }
    // A long name is cut, so that the sentence around it stays in view.
    constexpr int maxNameChars = 32;
    // A name of up to 32 characters is shown whole. A 40-character name keeps its first 31
    // characters, followed by the UTF-8 sequence built here.
    const auto shown = name.length() > maxNameChars
                           ? name.substring(0, maxNameChars - 1) + juce::String(juce::CharPointer_UTF8("\xe2\x80\xa6"))
                           : name;
    // pickText chooses the English or Japanese template by the flag. The replace runs on the
    // template only, so NAME inside the name itself is left alone.
    return pickText(english, text.japanese, text.english).replace("NAME", shown);
}

// Same as the overload above, with the language taken from the interface setting through
// useEnglish.
juce::String presetFailureText(PresetFailure failure, const juce::String& name)
{
    return presetFailureText(useEnglish(), failure, name);
}
