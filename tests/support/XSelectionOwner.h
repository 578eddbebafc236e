#pragma once

namespace vf::test
{
/** The X window that owns a selection on the display ($DISPLAY) now, 0 when none does (or there
    is no display). The owner of "XdndSelection" is the source of the drag-and-drop in progress. */
unsigned long xSelectionOwner(const char* selection);
} // namespace vf::test
