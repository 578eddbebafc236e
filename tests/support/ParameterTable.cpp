#include "support/ParameterTable.h"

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
        f.resize(10);
        rows.push_back({std::stoi(f[0]), f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8], f[9]});
    }
    return rows;
}
} // namespace vf::test
