#pragma once

#include "core/ParameterLayout.h"

#include <initializer_list>

/** One row of a parameter table. Its id and display name are the row's own part: the group
    builder puts the unit's prefixes in front ("osca_" + "pos", "OSC A " + "WT POSITION"). */
struct ParameterRow
{
    enum class Kind
    {
        floating,
        time,
        integer,
        boolean,
        choice
    };

    Kind kind = Kind::floating;
    juce::String id, name;
    float minimum = 0.0f, maximum = 0.0f, defaultValue = 0.0f, centre = 0.0f;
    juce::StringArray choices;
    juce::String defaultText;
};

/** The centre of a float row that has none: the range stays linear. */
constexpr float linear = 0.0f;

ParameterRow floatRow(const juce::String& id, const juce::String& name, float minimum, float maximum,
                      float defaultValue, float centre);
/** A period in seconds on the reversed 0.025..20 s axis. */
ParameterRow timeRow(const juce::String& id, const juce::String& name, float defaultSeconds, float centreSeconds);
ParameterRow intRow(const juce::String& id, const juce::String& name, int minimum, int maximum, int defaultValue);
ParameterRow boolRow(const juce::String& id, const juce::String& name, bool defaultValue);
ParameterRow choiceRow(const juce::String& id, const juce::String& name, const juce::StringArray& choices,
                       const juce::String& defaultText);

/** Appends the rows in order, each id and name behind the given prefixes. */
void addParameterRows(ParameterLayout& layout, const juce::String& idPrefix, const juce::String& namePrefix,
                      std::initializer_list<ParameterRow> rows);
/** Appends rows that carry their whole ids and names. */
void addParameterRows(ParameterLayout& layout, std::initializer_list<ParameterRow> rows);
