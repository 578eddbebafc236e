// Builds the instrument's wavetable bank from the designs in this folder, and writes the tables
// as WAV files for listening.
//
//   vf_wavetables --bank OUT.bin                 the bank resource
//   vf_wavetables --wav DIR [--pitch HZ] [--seconds S]
//       one WAV per table: the frames one after another as stored, or with --pitch a sweep
//       through the table at that pitch lasting S seconds (6 by default)

#include "Bank.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

namespace
{
int usage()
{
    std::fprintf(stderr, "usage: vf_wavetables [--bank OUT.bin] [--wav DIR [--pitch HZ] [--seconds S]]\n");
    return 2;
}

std::string fileNameFor(int index, const std::string& name)
{
    std::string safe;
    for (char c : name)
        safe += (std::isalnum((unsigned char) c) != 0) ? c : '_';
    char prefix[8];
    std::snprintf(prefix, sizeof(prefix), "%02d_", index);
    return prefix + safe + ".wav";
}
} // namespace

int main(int argc, char** argv)
{
    std::string bankPath, wavFolder;
    double pitch = 0.0, seconds = 6.0;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        if (i + 1 >= argc)
            return usage();
        const std::string value = argv[++i];
        if (arg == "--bank")
            bankPath = value;
        else if (arg == "--wav")
            wavFolder = value;
        else if (arg == "--pitch")
            pitch = std::atof(value.c_str());
        else if (arg == "--seconds")
            seconds = std::atof(value.c_str());
        else
            return usage();
    }
    if (bankPath.empty() && wavFolder.empty())
        return usage();

    try
    {
        std::vector<vfwt::GeneratedTable> tables;
        for (const auto& design : vfwt::bankDesigns())
            tables.push_back(vfwt::generateTable(design));

        if (!bankPath.empty() && !vfwt::writeBank(tables, bankPath))
        {
            std::fprintf(stderr, "vf_wavetables: cannot write %s\n", bankPath.c_str());
            return 1;
        }
        for (size_t i = 0; i < tables.size() && !wavFolder.empty(); ++i)
        {
            const auto path = wavFolder + "/" + fileNameFor((int) i, tables[i].name);
            if (!vfwt::writeWav(tables[i], path, pitch, seconds))
            {
                std::fprintf(stderr, "vf_wavetables: cannot write %s\n", path.c_str());
                return 1;
            }
        }
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "vf_wavetables: %s\n", e.what());
        return 1;
    }
    return 0;
}
