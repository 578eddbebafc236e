#pragma once

#include "ui/kit/OmbrivaleKnob.h"

/** The look of every knob: a ring with a value arc, a cap, a pointer and the value text. */
struct HardwareKnobStyle
{
    juce::Colour trackColour{0xff26303b};
    juce::Colour trackColourDisabled{0xff1f262f};
    juce::Colour capTop{0xff2a323c};
    juce::Colour capBottom{0xff141a21};
    juce::Colour capOutline{0xff3a4450};
    juce::Colour capDisabled{0xff12171d};
    juce::Colour capOutlineDisabled{0xff262e38};
    juce::Colour pointerColour{0xffe8e8e8};
    juce::Colour valueTextColour{0xffe8e8e8};
    float trackWidth = 6.0f;
    float inset = 8.0f;     // ring radius = half the smaller side minus this
    float capRatio = 0.78f; // cap radius / ring radius
    float textRatio = 0.42f; // value text height / ring radius
    bool segmented = false;  // value arc as a colour ramp of segments
    bool bezel = false;      // metal ring around the cap
    juce::Colour bezelTop{0xff8e98a3};
    juce::Colour bezelMiddle{0xff4a535d};
    juce::Colour bezelBottom{0xff232a33};
};

/** Every rotary control of the editor. */
class OmbrivaleHardwareKnob : public OmbrivaleKnob
{
public:
    enum StyleFlags
    {
        segmentedFlag = 1,
        bezelFlag = 2
    };

    OmbrivaleHardwareKnob(int accentKind, int unitKind, int styleFlags = 0);

    void enableBezel();
    /** Value text height as a share of the ring radius; repaints on a change. */
    void setValueTextRatio(float ratio);
    const HardwareKnobStyle& getStyle() const noexcept { return style; }

    void paint(juce::Graphics& g) override;

private:
    HardwareKnobStyle style;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(OmbrivaleHardwareKnob)
};

/** The whole knob into `area`: nothing when the ring radius would be under 8 px; a disabled knob
    shows only its track and a dark cap. */
void drawHardwareKnobRing(juce::Graphics& g, const OmbrivaleKnob& knob, juce::Rectangle<float> area,
                          const HardwareKnobStyle& style, bool enabled);
/** Round ends of a segmented arc: a dot of the track width on the ring at each end angle. */
void drawArcEndCaps(juce::Graphics& g, float cx, float cy, float r, float width, float angleLo, juce::Colour colourLo,
                    float angleHi, juce::Colour colourHi);
void drawKnobValueText(juce::Graphics& g, const OmbrivaleKnob& knob, juce::Rectangle<float> area,
                       const HardwareKnobStyle& style, juce::Colour colour);
