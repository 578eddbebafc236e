#pragma once

#include "ui/kit/LampToggle.h"
#include "ui/kit/OmbrivaleHardwareKnob.h"
#include "ui/kit/TableStepButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** One oscillator's strip in the OSC section: its lamp, its table box with previous and next
    buttons, and the WT POS, LEVEL and UNISON knobs. The panel owns three and wires them. */
struct OscStrip
{
    vf::ui::LampToggle lamp;
    juce::ComboBox tableBox;
    vf::ui::TableStepButton prevButton{"previous table", false};
    vf::ui::TableStepButton nextButton{"next table", true};
    OmbrivaleHardwareKnob posKnob{2, 0, 0};
    OmbrivaleHardwareKnob levelKnob{0, 0, 0};
    OmbrivaleHardwareKnob unisonKnob{0, 0, 0};
};

/** The colour of an oscillator unit: A, B, C; the OSC page's SUB and NOISE units take lime. */
juce::Colour oscUnitColour(int unit);
