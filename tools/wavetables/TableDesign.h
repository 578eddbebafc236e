#pragma once

#include "Spectrum.h"

#include <functional>
#include <string>
#include <vector>

namespace vfwt
{
/** One table of the bank: its name and the cycle it plays at each position (0 first frame, 1
    last). Levels are free: the bank balances loudness across frames and scales the table. */
struct TableDesign
{
    std::string name;
    std::function<Spectrum(double position)> frame;
};

// The eight groups of four, in bank order.
std::vector<TableDesign> basicTables();
std::vector<TableDesign> analogTables();
std::vector<TableDesign> digitalTables();
std::vector<TableDesign> vocalTables();
std::vector<TableDesign> organicTables();
std::vector<TableDesign> metalTables();
std::vector<TableDesign> textureTables();
std::vector<TableDesign> virenTables();

/** All 32 tables in record order. */
std::vector<TableDesign> bankDesigns();
} // namespace vfwt
