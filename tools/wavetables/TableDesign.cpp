/*
 * Concatenates the eight group lists into one vector, moving each design, in the order the groups
 * are listed.
 */
#include "TableDesign.h"

namespace vfwt
{
std::vector<TableDesign> bankDesigns()
{
    std::vector<TableDesign> all;
    for (auto group : {basicTables, analogTables, digitalTables, vocalTables, organicTables, metalTables, textureTables,
                       virenTables})
        for (auto& design : group())
            all.push_back(std::move(design));
    return all;
}
} // namespace vfwt
