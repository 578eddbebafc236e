#include "presets/PackKey.h"

#include <sodium.h>

namespace
{
// Four 16-byte tables, generated from the build's key setting; each key byte is the XOR of two of
// their bytes. volatile makes every byte a real load at run time, so the optimiser cannot fold the
// tables back into the plain key and store that in the module.
const volatile std::uint8_t packKeyTables[4][16] =
#include "vf_generated/PackKeyTables.inc"
    ;

// Where the two halves of key byte i sit among the 64 table bytes: slots 2i and 2i + 1 of this
// permutation (29 is odd, so it visits every slot once). The generator uses the same formula.
constexpr int tableSlot(int n)
{
    return (n * 29 + 7) % 64;
}

std::uint8_t tableByte(int slot)
{
    return packKeyTables[slot / 16][slot % 16];
}
} // namespace

void buildPackKey(std::uint8_t* out)
{
    for (int i = 0; i < static_cast<int>(packKeySize); ++i)
        out[i] = static_cast<std::uint8_t>(tableByte(tableSlot(2 * i)) ^ tableByte(tableSlot(2 * i + 1)));
}

ScopedPackKey::ScopedPackKey()
{
    buildPackKey(bytes);
}

ScopedPackKey::~ScopedPackKey()
{
    sodium_memzero(bytes, sizeof(bytes));
}
