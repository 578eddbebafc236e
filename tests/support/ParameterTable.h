#pragma once

#include <string>
#include <vector>

namespace vf::test
{
/** One row of tests/data/parameters.tsv: a host parameter as written down for the instrument,
    independent of the tables in the code. Numbers are kept as their text; choices are joined by "|". */
struct ExpectedParameter
{
    int position = 0;
    std::string id, name, kind, minimum, maximum, defaultValue, centre, choices, defaultText;
};

/** Every row of the data file in host order; empty when the file cannot be read. */
std::vector<ExpectedParameter> readExpectedParameters(const std::string& path);
} // namespace vf::test
