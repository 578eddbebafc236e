/*
 * Calls a hosted instance's VST3 audio processor directly. The JUCE extensions visitor finds the
 * IComponent, and from it the IAudioProcessor is queried. Each process call then builds an event
 * list and parameter changes on the stack from RawMessages. Notes become VST3 note events, and
 * controllers become points on the wrapper's hidden per-channel controller parameters. The call
 * carries either one two-channel output bus or no buses.
 */
#include "RawVst3.h"

#include <gtest/gtest.h>
#include <pluginterfaces/vst/ivstprocesscontext.h>

namespace vf::conformance
{
namespace
{
using namespace Steinberg;

/** The plain COM frame of a host's own objects: they live on the stack of one call. */
template <typename Interface, const TUID& interfaceIid> class HostObject : public Interface
{
public:
    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override
    {
        if (FUnknownPrivate::iidEqual(iid, FUnknown_iid) || FUnknownPrivate::iidEqual(iid, interfaceIid))
        {
            *obj = this;
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    // Reference counts are fixed at 1, and nothing is ever deleted, because these objects live on
    // the stack of one call.
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }
};

class EventList : public HostObject<Vst::IEventList, Vst::IEventList_iid>
{
public:
    int32 PLUGIN_API getEventCount() override { return (int32) events.size(); }
    tresult PLUGIN_API getEvent(int32 index, Vst::Event& e) override
    {
        if (index < 0 || index >= (int32) events.size())
            return kInvalidArgument;
        // Events are returned in the order they were added, with no sorting by offset.
        e = events[(size_t) index];
        return kResultOk;
    }
    tresult PLUGIN_API addEvent(Vst::Event& e) override
    {
        events.push_back(e);
        return kResultOk;
    }

    std::vector<Vst::Event> events;
};

class ValueQueue : public HostObject<Vst::IParamValueQueue, Vst::IParamValueQueue_iid>
{
public:
    explicit ValueQueue(Vst::ParamID paramId) : id(paramId) {}

    Vst::ParamID PLUGIN_API getParameterId() override { return id; }
    int32 PLUGIN_API getPointCount() override { return (int32) points.size(); }
    tresult PLUGIN_API getPoint(int32 index, int32& sampleOffset, Vst::ParamValue& value) override
    {
        if (index < 0 || index >= (int32) points.size())
            return kInvalidArgument;
        sampleOffset = points[(size_t) index].first;
        value = points[(size_t) index].second;
        return kResultOk;
    }
    tresult PLUGIN_API addPoint(int32 sampleOffset, Vst::ParamValue value, int32& index) override
    {
        index = (int32) points.size();
        // Points are kept in the order they are added, so the caller supplies the sample order.
        points.emplace_back(sampleOffset, value);
        return kResultOk;
    }

    Vst::ParamID id;
    std::vector<std::pair<int32, Vst::ParamValue>> points;
};

class ParameterChanges : public HostObject<Vst::IParameterChanges, Vst::IParameterChanges_iid>
{
public:
    // Pointers returned below point into this vector. Up to 64 distinct parameter ids fit without
    // reallocating, which keeps earlier pointers valid.
    ParameterChanges() { queues.reserve(64); } // the queues are handed out by address

    int32 PLUGIN_API getParameterCount() override { return (int32) queues.size(); }
    Vst::IParamValueQueue* PLUGIN_API getParameterData(int32 index) override
    {
        return index >= 0 && index < (int32) queues.size() ? &queues[(size_t) index] : nullptr;
    }
    Vst::IParamValueQueue* PLUGIN_API addParameterData(const Vst::ParamID& id, int32& index) override
    {
        // A repeated id reuses its queue, so two messages for the same controller on the same
        // channel become two points of one queue.
        for (size_t i = 0; i < queues.size(); ++i)
            if (queues[i].id == id)
            {
                index = (int32) i;
                return &queues[i];
            }
        index = (int32) queues.size();
        queues.emplace_back(id);
        return &queues.back();
    }

    std::vector<ValueQueue> queues;
};

/** The VST3 id of the wrapper's hidden parameter that carries a controller on a channel. */
Vst::ParamID controllerParameter(juce::AudioPluginInstance& plugin, int channel, int number)
{
    // Channels are 0-based in the name, so channel 1, controller 123 looks for "MIDI CC 0|123".
    // The parameter's ID string, read as an integer, is its VST3 id.
    const auto name = "MIDI CC " + juce::String(channel - 1) + "|" + juce::String(number);
    for (auto* p : plugin.getParameters())
        if (p->getName(256) == name)
            if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*>(p))
                return (Vst::ParamID) hosted->getParameterID().getLargeIntValue();
    // This failure is nonfatal. The caller then gets kNoParamId, and the point is still queued
    // under that id.
    ADD_FAILURE() << "no parameter " << name;
    return Vst::kNoParamId;
}

struct ComponentFinder : juce::ExtensionsVisitor
{
    // component is set only when the instance is a VST3 client. For any other format it stays
    // null, and valid() reports false.
    void visitVST3Client(const VST3Client& client) override { component = client.getIComponentPtr(); }
    Vst::IComponent* component = nullptr;
};
} // namespace

RawVst3Processor::RawVst3Processor(juce::AudioPluginInstance& pluginIn) : plugin(pluginIn)
{
    ComponentFinder finder;
    plugin.getExtensions(finder);
    if (finder.component != nullptr)
        finder.component->queryInterface(Vst::IAudioProcessor_iid, reinterpret_cast<void**>(&processor));
}

RawVst3Processor::~RawVst3Processor()
{
    if (processor != nullptr)
        processor->release();
}

void RawVst3Processor::process(int numSamples, bool withBuses, const std::vector<RawMessage>& messages,
                               juce::AudioBuffer<float>& out)
{
    EventList events;
    ParameterChanges changes;
    for (const auto& m : messages)
    {
        if (m.kind == RawMessage::Kind::controller)
        {
            int32 index = 0;
            if (auto* queue = changes.addParameterData(controllerParameter(plugin, m.channel, m.number), index))
                queue->addPoint(m.offset, m.value / 127.0, index);
            continue;
        }
        Vst::Event e{};
        e.sampleOffset = m.offset;
        if (m.kind == RawMessage::Kind::noteOn)
        {
            e.type = Vst::Event::kNoteOnEvent;
            // Channel becomes 0-based. The remaining fields are tuning 0, velocity scaled by
            // 1/127, length 0 and note id -1.
            e.noteOn = {(int16) (m.channel - 1), (int16) m.number, 0.0f, (float) m.value / 127.0f, 0, -1};
        }
        else
        {
            e.type = Vst::Event::kNoteOffEvent;
            // Fields are channel, pitch, release velocity, note id -1 and tuning 0.
            e.noteOff = {(int16) (m.channel - 1), (int16) m.number, (float) m.value / 127.0f, -1, 0.0f};
        }
        events.addEvent(e);
    }

    // Channels 0 and 1 of out are always used, so out needs two channels.
    float* channels[2] = {out.getWritePointer(0), out.getWritePointer(1)};
    Vst::AudioBusBuffers bus{};
    bus.numChannels = 2;
    bus.channelBuffers32 = channels;

    Vst::ProcessData data{};
    data.processMode = Vst::kRealtime;
    data.symbolicSampleSize = Vst::kSample32;
    data.numSamples = numSamples;
    data.numInputs = 0;
    // With withBuses false, the call carries neither inputs nor outputs, only the events and
    // parameter changes.
    data.numOutputs = withBuses ? 1 : 0;
    data.outputs = withBuses ? &bus : nullptr;
    data.inputParameterChanges = &changes;
    data.inputEvents = &events;
    processor->process(data);
}
} // namespace vf::conformance
