#include "fx/FxUnits.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace
{
using vf::synth::FxParameterRow;
using vf::synth::fxUnits;

const FxParameterRow* rowNamed(const vf::synth::FxUnitDescriptor& unit, const std::string& id)
{
    for (const auto& row : unit.rows)
        if (id == row.id)
            return &row;
    return nullptr;
}

// A unit's page shows its own parameters only, each on the control its kind needs: a choice in a
// box ("#"), a switch on the SYNC lamp ("!"), a number on a knob; within what the page holds.
TEST(FxUnitsTest, PageControlsNameTheUnitsOwnParametersOnTheControlOfTheirKind)
{
    for (const auto* unit : fxUnits)
    {
        int knobs = 0, boxes = 0, switches = 0;
        const std::string prefix = std::string("fx_") + unit->key + "_";
        for (const auto& control : unit->controls)
        {
            std::string suffix = control.suffix;
            const char mark = suffix.empty() ? '\0' : suffix[0];
            if (mark == '#' || mark == '!')
                suffix = suffix.substr(1);
            const auto id = prefix + suffix;
            if (suffix == "mix")
            {
                EXPECT_TRUE(mark != '#' && mark != '!') << id;
                ++knobs;
                continue;
            }
            const auto* row = rowNamed(*unit, id);
            ASSERT_NE(row, nullptr) << id << " is no row of " << unit->key;
            if (mark == '#')
            {
                EXPECT_EQ(row->kind, FxParameterRow::Kind::choice) << id;
                ++boxes;
            }
            else if (mark == '!')
            {
                EXPECT_EQ(row->kind, FxParameterRow::Kind::boolean) << id;
                ++switches;
            }
            else
            {
                EXPECT_TRUE(row->kind != FxParameterRow::Kind::boolean) << id;
                ++knobs;
            }
        }
        EXPECT_LE(knobs, 10) << unit->key;
        EXPECT_LE(boxes, 4) << unit->key;
        EXPECT_LE(switches, 1) << unit->key;
    }
}

// Every id is the unit's own ("fx_" + key + "_"), unique across the rack, and finds its row again;
// a unit's own help names its own parameters.
TEST(FxUnitsTest, RowsCarryTheirUnitsPrefixAndAreFoundById)
{
    std::set<std::string> ids;
    for (const auto* unit : fxUnits)
    {
        const std::string prefix = std::string("fx_") + unit->key + "_";
        EXPECT_TRUE(ids.insert(prefix + "on").second && ids.insert(prefix + "mix").second) << unit->key;
        for (const auto& row : unit->rows)
        {
            const std::string id = row.id;
            EXPECT_EQ(id.rfind(prefix, 0), 0u) << id;
            EXPECT_TRUE(ids.insert(id).second) << id << " twice";
            EXPECT_EQ(vf::synth::fxRowOfId(id), &row) << id;
            EXPECT_EQ(vf::synth::fxUnitOfId(id), unit) << id;
        }
        for (const auto& help : unit->ownHelp)
        {
            const std::string id = help.id;
            EXPECT_TRUE(rowNamed(*unit, id) != nullptr || id == prefix + "mix") << id;
        }
    }
    EXPECT_EQ(vf::synth::fxRowOfId("fx_drive_on"), nullptr) << "a slot's switch is no unit row";
    EXPECT_EQ(vf::synth::fxUnitOfId("fx_drivex_amt"), nullptr);
    EXPECT_EQ(vf::synth::fxUnitOfId("viren_x"), nullptr);
}
} // namespace
