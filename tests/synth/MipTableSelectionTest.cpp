/*
 * Checks selectMipTables, which turns three slot names into shared mip tables. An empty name takes
 * the slot's default, equal names share one table, and tables already installed at the same rate
 * are kept without a build. An unknown name leaves a null gap, which anyMipTableMissing reports.
 * MipTable::buildCount tells builds apart from reuse.
 */
#include "synth/MipTableCache.h"
#include "synth/MipTableSelection.h"
#include "synth/WavetableBank.h"

#include <gtest/gtest.h>

namespace
{
using vf::synth::MipTable;
using vf::synth::MipTableSet;
using vf::synth::selectMipTables;
} // namespace

TEST(MipTableSelection, EmptyNamesPickDefaultsAndOneNameGetsOneTable)
{
    vf::synth::releaseRetainedMipTables(); // tables of earlier tests would serve these without a build
    const auto builds = MipTable::buildCount();
    // A's default is "BASIC SINE-SAW", which C names too.
    const auto tables = selectMipTables({"", "METAL BELL", "BASIC SINE-SAW"}, {}, 0.0, 48000.0);

    ASSERT_FALSE(vf::synth::anyMipTableMissing(tables));
    EXPECT_EQ(tables[0], tables[2]);
    EXPECT_EQ(tables[0]->name, "BASIC SINE-SAW");
    EXPECT_EQ(tables[1]->name, "METAL BELL");
    EXPECT_EQ(tables[1]->sampleRate, 48000.0);
    // Two builds for three slots, because A and C name the same table.
    EXPECT_EQ(MipTable::buildCount(), builds + 2);

    // The defaults of B and C.
    const auto defaults = selectMipTables({"", "", ""}, tables, 48000.0, 48000.0);
    EXPECT_EQ(defaults[0], tables[0]);
    EXPECT_EQ(defaults[1]->name, "ANALOG WARM SAW");
    EXPECT_EQ(defaults[2]->name, "DIGITAL FM 2:1");
}

TEST(MipTableSelection, InstalledTablesAreKeptAndAMissingNameLeavesAGap)
{
    const auto installed = selectMipTables({"VIREN HALO", "", "VIREN HALO"}, {}, 0.0, 48000.0);
    const auto builds = MipTable::buildCount();

    // Same names at the installed rate: the same pointers come back, with no build.
    const auto same = selectMipTables({"VIREN HALO", "", "VIREN HALO"}, installed, 48000.0, 48000.0);
    EXPECT_EQ(same, installed);
    EXPECT_EQ(MipTable::buildCount(), builds);

    const auto gap = selectMipTables({"VIREN HALO", "A TABLE FROM ELSEWHERE", ""}, installed, 48000.0, 48000.0);
    EXPECT_EQ(gap[0], installed[0]);
    EXPECT_EQ(gap[1], nullptr);
    EXPECT_EQ(gap[2]->name, "DIGITAL FM 2:1");
    EXPECT_TRUE(vf::synth::anyMipTableMissing(gap));
}
