#pragma once

#include <cstddef>
#include <memory>

namespace vf::synth
{
class FxUnit;

/** A fixed list in static storage, walked with a range-for. */
template <typename T>
struct FxList
{
    const T* items = nullptr;
    int count = 0;

    constexpr FxList() = default;
    template <size_t n>
    constexpr FxList(const T (&array)[n]) : items(array), count((int) n)
    {
    }
    constexpr const T* begin() const { return items; }
    constexpr const T* end() const { return items + count; }
    constexpr const T& operator[](int i) const { return items[i]; }
};

/** One parameter row of an effect unit, in host order. Ids and display names are whole
    ("fx_drive_amt", "FX DRIVE AMOUNT"); the layout appends the rows as they stand. */
struct FxParameterRow
{
    enum class Kind
    {
        floating,
        time, // a period in seconds on the reversed 0.025..20 s axis
        integer,
        boolean,
        choice
    };

    /** Where a choice row's texts come from: its own list, or one the layout shares. */
    enum class Choices
    {
        own,
        filterTypes,
        filterModes,
        polarities,
        delayNotes,
        moveCycles
    };

    /** Whether the modulation may reach the row, and where its destination is listed: among its
        unit's rows, or after every slot's mix (where a later destination keeps the ones before). */
    enum class Reach
    {
        none,
        unitRow,
        afterMixes
    };

    /** How the value reads as text where its id's ending does not say. */
    enum class Text
    {
        byId,
        seconds,
        signedNumber,
        hertzOffAtMinimum, // a cut that is off at the bottom of its range
        hertzOffAtMaximum  // a cut that is off at the top of its range
    };

    /** Minimum, maximum, default value and centre. */
    struct Range
    {
        float minimum, maximum, defaultValue, centre;
    };

    constexpr FxParameterRow() = default;
    constexpr FxParameterRow(Kind k, const char* rowId, const char* rowName, Range range)
        : kind(k), id(rowId), name(rowName), minimum(range.minimum), maximum(range.maximum),
          defaultValue(range.defaultValue), centre(range.centre)
    {
    }

    Kind kind = Kind::floating;
    const char* id = "";
    const char* name = "";
    float minimum = 0.0f, maximum = 0.0f, defaultValue = 0.0f, centre = 0.0f;
    Choices choiceList = Choices::own;
    FxList<const char*> choices;
    const char* defaultText = "";
    Reach reach = Reach::none;
    Text text = Text::byId;

    constexpr FxParameterRow modulated() const { return with(Reach::unitRow, text); }
    constexpr FxParameterRow modulatedAfterMixes() const { return with(Reach::afterMixes, text); }
    constexpr FxParameterRow inSeconds() const { return with(reach, Text::seconds); }
    constexpr FxParameterRow signedText() const { return with(reach, Text::signedNumber); }
    constexpr FxParameterRow cutOffAtMinimum() const { return with(reach, Text::hertzOffAtMinimum); }
    constexpr FxParameterRow cutOffAtMaximum() const { return with(reach, Text::hertzOffAtMaximum); }

private:
    constexpr FxParameterRow with(Reach r, Text t) const
    {
        FxParameterRow row = *this;
        row.reach = r;
        row.text = t;
        return row;
    }
};

using FxChoices = FxParameterRow::Choices;

/** The centre of a float row that has none: the range stays linear. */
inline constexpr float fxLinear = 0.0f;

constexpr FxParameterRow fxFloatRow(const char* id, const char* name, float minimum, float maximum, float defaultValue,
                                    float centre)
{
    return FxParameterRow(FxParameterRow::Kind::floating, id, name, {minimum, maximum, defaultValue, centre});
}

constexpr FxParameterRow fxTimeRow(const char* id, const char* name, float defaultSeconds, float centreSeconds)
{
    FxParameterRow row = fxFloatRow(id, name, 0.025f, 20.0f, defaultSeconds, centreSeconds);
    row.kind = FxParameterRow::Kind::time;
    return row;
}

constexpr FxParameterRow fxIntRow(const char* id, const char* name, int minimum, int maximum, int defaultValue)
{
    FxParameterRow row = fxFloatRow(id, name, (float) minimum, (float) maximum, (float) defaultValue, fxLinear);
    row.kind = FxParameterRow::Kind::integer;
    return row;
}

constexpr FxParameterRow fxBoolRow(const char* id, const char* name, bool defaultValue)
{
    FxParameterRow row = fxFloatRow(id, name, 0.0f, 1.0f, defaultValue ? 1.0f : 0.0f, fxLinear);
    row.kind = FxParameterRow::Kind::boolean;
    return row;
}

constexpr FxParameterRow fxChoiceRow(const char* id, const char* name, FxList<const char*> texts,
                                     const char* defaultText)
{
    FxParameterRow row = fxFloatRow(id, name, 0.0f, (float) (texts.count - 1), 0.0f, fxLinear);
    row.kind = FxParameterRow::Kind::choice;
    row.choices = texts;
    row.defaultText = defaultText;
    return row;
}

constexpr FxParameterRow fxChoiceRow(const char* id, const char* name, FxParameterRow::Choices shared,
                                     const char* defaultText)
{
    FxParameterRow row = fxFloatRow(id, name, 0.0f, 0.0f, 0.0f, fxLinear);
    row.kind = FxParameterRow::Kind::choice;
    row.choiceList = shared;
    row.defaultText = defaultText;
    return row;
}

/** One control of the unit's part of the FX page: the parameter suffix after "fx_" + key + "_"
    ("#" in front for a choice box, "!" for the SYNC lamp, else a knob) and its caption. */
struct FxPageControl
{
    const char* suffix;
    const char* caption;
};

/** A parameter of the unit with an explanation of its own (the others take the unit's). */
struct FxHelp
{
    const char* id;
    const char* english;
    const char* japanese;
};

/** Everything the product knows of one effect unit besides its sound: the rack, the parameter
    layout, the modulation destinations, the destination menu, the FX page and the help all read
    it from here. */
struct FxUnitDescriptor
{
    const char* key;     // the slot word of its ids: "fx_" + key + "_on"
    const char* name;    // the slot word of its display names: "FX " + name + " ON"
    const char* caption; // its caption on the FX page
    bool startsOn;       // a fresh sound has it on at mix 25 (else off at mix 100)
    bool fadesIn;        // its input fades in over 10 ms when the slot starts to sound
    /** Has its own section in the panel's header (no box on the FX page) and its own section of
        the destination menu. */
    bool headerSection;
    FxList<FxParameterRow> rows;
    FxList<FxPageControl> controls;
    const char* helpEnglish; // the explanation of its parameters
    const char* helpJapanese;
    FxList<FxHelp> ownHelp; // tried before the explanation of every slot's mix
    /** A unit that runs in line, one instance per bus; null for the send units (the VIREN delay
        and the reverb), which the rack's frame runs itself. */
    std::unique_ptr<FxUnit> (*create)();
};
} // namespace vf::synth
