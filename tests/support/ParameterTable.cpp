/*
 * Reads the expected-parameter table and turns a plain value from a row into the normalised value
 * a host would send, by the row's kind.
 */
#include "support/ParameterTable.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

namespace vf::test
{
std::vector<ExpectedParameter> readExpectedParameters(const std::string& path)
{
    std::ifstream file(path);
    std::vector<ExpectedParameter> rows;
    std::string line;
    while (std::getline(file, line))
    {
        if (line.empty() || line[0] == '#')
            continue;
        std::vector<std::string> f;
        std::stringstream fields(line);
        for (std::string field; std::getline(fields, field, '\t');)
            f.push_back(field);
        // Pads short rows with empty fields so every index below can be read; stoi on the first
        // field throws when it is not a number.
        f.resize(10);
        rows.push_back({std::stoi(f[0]), f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8], f[9]});
    }
    return rows;
}

double normalisedValue(const ExpectedParameter& row, const std::string& plain)
{
    if (row.kind == "choice")
    {
        std::vector<std::string> choices;
        std::stringstream list(row.choices);
        for (std::string choice; std::getline(list, choice, '|');)
            choices.push_back(choice);
        const auto found = std::find(choices.begin(), choices.end(), plain);
        if (found == choices.end() || choices.size() < 2)
            return -1.0;
        // Choices spread evenly over 0..1: "b" in "a|b|c" gives 1 / 2 = 0.5; an unknown text, or
        // fewer than two choices, gives -1.
        return (double) (found - choices.begin()) / (double) (choices.size() - 1);
    }
    if (row.kind == "bool")
        return plain == "on" ? 1.0 : 0.0;

    const double lo = std::stod(row.minimum), hi = std::stod(row.maximum);
    const double proportion = (std::stod(plain) - lo) / (hi - lo);
    if (row.kind == "int" || row.centre == "linear")
        return proportion;
    // The skew sends the centre to 0.5: for range 0..100 with centre 25 it is log 0.5 / log 0.25 =
    // 0.5, and 25 maps to 0.25^0.5 = 0.5.
    const double skew = std::log(0.5) / std::log((std::stod(row.centre) - lo) / (hi - lo));
    const double normalised = std::pow(proportion, skew);
    return row.kind == "time" ? 1.0 - normalised : normalised;
}
} // namespace vf::test
