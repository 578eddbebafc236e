// VirenFluxPanel: binding controls to parameters by id.

#include "ui/editor/VirenFluxPanel.h"

#include "core/ParameterText.h"
#include "core/SteppedParameters.h"
#include "core/VirenFluxProcessor.h"

namespace
{
/** Shows a choice parameter's text at the index nearest the value (halves to even). */
std::function<juce::String(double)> choiceFormatter(const ChoiceParameter& choice)
{
    // The texts are captured by value, so the formatter keeps its own copy of the choice list and
    // does not read the parameter again.
    return [texts = choice.choices](double value) {
        // Out-of-range values clamp to the ends: with three texts, 7.0 shows index 2 and -1.0
        // shows index 0. With no texts the index is 0, and StringArray returns an empty string for
        // that.
        const int index = juce::jlimit(0, juce::jmax(0, texts.size() - 1), (int) std::nearbyint(value));
        return texts[index];
    };
}

std::function<juce::String(double)> valueFormatter(const juce::String& paramId)
{
    // The parameter id is captured by value, so each call converts through valueToText for that
    // same id.
    return [paramId](double value) { return valueToText(paramId, value); };
}
} // namespace

// Header knobs keep their attachments in headerSliderAttachments, which has no per-control key, so
// releaseControl does not remove them.
void VirenFluxPanel::addParameterKnob(OmbrivaleKnob& knob, const juce::String& componentId, const juce::String& paramId)
{
    knob.setName(paramId);
    knob.setComponentID(componentId);
    knob.setTextFormatter(valueFormatter(paramId));
    if (auto* hardware = dynamic_cast<OmbrivaleHardwareKnob*>(&knob))
        hardware->enableBezel();
    knob.repaint();
    headerSliderAttachments.push_back(
        std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment>(processor.parameters, paramId, knob));
    knobParamIds[&knob] = paramId;
    addAndMakeVisible(knob);
}

void VirenFluxPanel::attachKnob(OmbrivaleKnob& knob, const juce::String& paramId, const juce::String& caption)
{
    // Erasing first destroys the old attachment before the new one is made, so a knob that is
    // rebound never follows two parameters.
    sliderAttachments.erase(&knob);
    knob.setName(paramId);

    if (auto* choice = dynamic_cast<ChoiceParameter*>(parameter(paramId)))
        knob.setTextFormatter(choiceFormatter(*choice));
    else
        knob.setTextFormatter(valueFormatter(paramId));

    if (auto* hardware = dynamic_cast<OmbrivaleHardwareKnob*>(&knob))
        hardware->setValueTextRatio(paramId.endsWith("_fine") || paramId.endsWith("_note") ? 0.32f : 0.42f);
    knob.repaint();

    // The attachment binds nothing when the tree lacks the id; the caption still shows.
    if (parameter(paramId) != nullptr)
        sliderAttachments[&knob] =
            std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment>(processor.parameters, paramId, knob);
    // The caption and id are recorded even when no attachment was made.
    controlCaptions[&knob] = caption;
    knobParamIds[&knob] = paramId;
}

void VirenFluxPanel::attachComboBox(juce::ComboBox& box, const juce::String& paramId, const juce::String& itemPrefix)
{
    comboAttachments.erase(&box);
    // The items are cleared without notification so the rebuild reports no selection change. Item
    // ids run from i + 1 because a ComboBox item id must be non-zero.
    box.clear(juce::dontSendNotification);

    if (auto* choice = dynamic_cast<ChoiceParameter*>(parameter(paramId)))
    {
        // JUCE 7's combo-box attachment maps a value to an item by its index, so every choice
        // gets an item, in order, even one with an empty text.
        for (int i = 0; i < choice->choices.size(); ++i)
            box.addItem(itemPrefix + choice->choices[i], i + 1);
    }
    // The items are added before the attachment, so a new attachment finds the item for the
    // parameter's current value.
    if (parameter(paramId) != nullptr)
        comboAttachments[&box] =
            std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment>(processor.parameters, paramId, box);
    controlParamIds[&box] = paramId;
}

void VirenFluxPanel::attachButton(juce::Button& button, const juce::String& paramId)
{
    buttonAttachments.erase(&button);
    if (parameter(paramId) != nullptr)
        buttonAttachments[&button] =
            std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment>(processor.parameters, paramId, button);
    controlParamIds[&button] = paramId;
}

// Every per-control map entry is dropped, so the control can be destroyed or rebound without a
// stale attachment.
void VirenFluxPanel::releaseControl(juce::Component& control)
{
    sliderAttachments.erase(&control);
    knobParamIds.erase(&control);
    controlParamIds.erase(&control);
    comboAttachments.erase(&control);
    buttonAttachments.erase(&control);
    controlCaptions.erase(&control);
}
