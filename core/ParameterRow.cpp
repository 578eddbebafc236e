/*
 * Builds parameter table rows and turns them into parameters. Each row maker fills one
 * ParameterRow, storing every number as float. addParameterRows puts the prefixes in front of each
 * row's id and name, then hands the row to the adder for its kind, in the order given. The
 * overload without prefixes passes empty ones, so each row's id and name are used whole.
 */
#include "core/ParameterRow.h"

ParameterRow floatRow(const juce::String& id, const juce::String& name, float minimum, float maximum,
                      float defaultValue, float centre)
{
    return {ParameterRow::Kind::floating, id, name, minimum, maximum, defaultValue, centre, {}, {}};
}

ParameterRow timeRow(const juce::String& id, const juce::String& name, float defaultSeconds, float centreSeconds)
{
    // Minimum and maximum stay 0 because a time range is fixed at 0.025..20 s; the centre field
    // carries the centre in seconds.
    return {ParameterRow::Kind::time, id, name, 0.0f, 0.0f, defaultSeconds, centreSeconds, {}, {}};
}

ParameterRow intRow(const juce::String& id, const juce::String& name, int minimum, int maximum, int defaultValue)
{
    // Integers travel as float and are cast back by truncation in addParameterRows; values within
    // plus or minus 2^24 survive the round trip exactly.
    return {
        ParameterRow::Kind::integer, id, name, (float) minimum, (float) maximum, (float) defaultValue, 0.0f, {}, {}};
}

ParameterRow boolRow(const juce::String& id, const juce::String& name, bool defaultValue)
{
    // Stored as 0 or 1; addParameterRows reads any non-zero default back as true.
    return {ParameterRow::Kind::boolean, id, name, 0.0f, 1.0f, defaultValue ? 1.0f : 0.0f, 0.0f, {}, {}};
}

ParameterRow choiceRow(const juce::String& id, const juce::String& name, const juce::StringArray& choices,
                       const juce::String& defaultText)
{
    // Only choices and defaultText matter here; addChoiceParameter resolves the default by its
    // text.
    return {ParameterRow::Kind::choice, id, name, 0.0f, 0.0f, 0.0f, 0.0f, choices, defaultText};
}

void addParameterRows(ParameterLayout& layout, const juce::String& idPrefix, const juce::String& namePrefix,
                      std::initializer_list<ParameterRow> rows)
{
    for (const auto& row : rows)
    {
        const auto id = idPrefix + row.id;
        const auto name = namePrefix + row.name;
        switch (row.kind)
        {
        case ParameterRow::Kind::floating:
            addFloatParameter(layout, id, name, row.minimum, row.maximum, row.defaultValue, row.centre);
            break;
        case ParameterRow::Kind::time:
            addInvertedTimeParameter(layout, id, name, row.defaultValue, row.centre);
            break;
        case ParameterRow::Kind::integer:
            addIntParameter(layout, id, name, (int) row.minimum, (int) row.maximum, (int) row.defaultValue);
            break;
        case ParameterRow::Kind::boolean:
            addBoolParameter(layout, id, name, row.defaultValue != 0.0f);
            break;
        case ParameterRow::Kind::choice:
            addChoiceParameter(layout, id, name, row.choices, row.defaultText);
            break;
        }
    }
}

void addParameterRows(ParameterLayout& layout, std::initializer_list<ParameterRow> rows)
{
    addParameterRows(layout, {}, {}, rows);
}
