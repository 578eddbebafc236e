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

/** The normalised value a host sends for a plain value of the row: a choice by its text, a switch
    by "on" or "off", a number through the row's range and skew (reversed for times). */
double normalisedValue(const ExpectedParameter& row, const std::string& plain);
} // namespace vf::test
