/*
 * Converts an ExtraState record to and from a juce::ValueTree of type EXTRA, and converts parsed
 * XML into such a tree. Writing emits one indexed child per oscillator, LFO, modulation row, macro
 * and arp step, plus a single FX child that holds the effect order as text. Reading starts from a
 * default record and overwrites only the fields whose child is recognised and has an index in
 * range. All reading goes through Attributes, which parses each property as text, so a tree read
 * back from XML strings and a freshly written typed tree read alike.
 */
#include "records/ExtraStateXml.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace
{
// Element and attribute names, case-sensitive, made once for the module.
namespace ids
{
const juce::Identifier extra{"EXTRA"}, osc{"OSC"}, lfo{"LFO"}, pt{"PT"}, mod{"MOD"}, fx{"FX"}, macro{"MACRO"},
    arp{"ARP"};
const juce::Identifier i{"i"}, table{"table"}, x{"x"}, y{"y"}, curve{"curve"}, legacyFilterLevel{"legacyFilterLevel"},
    src{"src"}, dst{"dst"}, bipolar{"bipolar"}, on{"on"}, order{"order"}, name{"name"}, gate{"gate"}, vel{"vel"},
    deg{"deg"}, oct{"oct"};
} // namespace ids

// The leading decimal integer of a text (after white space, with an optional minus); 0 when there
// is none. Saturates far outside every range it is clamped to, so long digit runs cannot wrap.
int64_t leadingInteger(const juce::String& text)
{
    // 2^40 is about 1.1e12, so value * 10 stays below 2^44 and cannot overflow int64; a run like
    // "99999999999999" reads 2^40 and then clamps to the caller's high bound.
    constexpr int64_t saturation = int64_t(1) << 40;
    auto p = text.getCharPointer().findEndOfWhitespace();
    const bool negative = *p == '-';
    if (negative)
        ++p;

    // Worked example: "  -12ab" reads -12. A leading '+' or a letter stops the scan at once, so
    // "+5" and "abc" both read 0.
    int64_t value = 0;
    for (auto c = *p; c >= '0' && c <= '9'; c = *++p)
        value = std::min(value * 10 + (int64_t) (c - '0'), saturation);
    return negative ? -value : value;
}

/** Reads one element's attributes by the text rules every attribute follows. */
class Attributes
{
public:
    // Keeps a reference to the tree, so the tree must outlive this reader.
    explicit Attributes(const juce::ValueTree& t) : tree(t) {}

    bool has(const juce::Identifier& id) const { return tree.hasProperty(id); }
    // A typed property, such as the double or bool that writeExtraState stores, is also read
    // through its text, so both kinds of tree go through the same parsing.
    juce::String text(const juce::Identifier& id) const { return tree.getProperty(id).toString(); }

    int integer(const juce::Identifier& id, int fallback, int lo, int hi) const
    {
        if (!has(id))
            return fallback;
        return (int) std::clamp(leadingInteger(text(id)), (int64_t) lo, (int64_t) hi);
    }

    // A number that does not parse finite ("nan", "inf", "1e999") counts as absent.
    float number(const juce::Identifier& id, float fallback, float lo, float hi) const
    {
        if (!has(id))
            return fallback;
        const double value = text(id).getDoubleValue();
        // Text such as "nan" or "1e999" gives the fallback. A finite value is clamped, so "2.5"
        // read for the range 0..1 gives 1.
        if (!std::isfinite(value))
            return fallback;
        return std::clamp((float) std::clamp(value, (double) lo, (double) hi), lo, hi);
    }

    bool boolean(const juce::Identifier& id, bool fallback) const
    {
        if (!has(id))
            return fallback;
        const auto t = text(id);
        // An attribute that is present but empty reads false, even when the fallback is true. "2",
        // " TRUE " and "yes" read true; "no" and "0" read false.
        return leadingInteger(t) != 0 || t.trim().equalsIgnoreCase("true") || t.trim().equalsIgnoreCase("yes");
    }

private:
    const juce::ValueTree& tree;
};

// The nine slot indices as "0,1,...,8"; accepted only as a permutation of 0..8 written in bare
// digits (an empty piece reads 0), otherwise nothing.
bool parseFxOrder(const juce::String& text, std::array<int, ExtraState::numFxSlots>& order)
{
    std::array<int, ExtraState::numFxSlots> parsed{};
    std::array<bool, ExtraState::numFxSlots> seen{};
    size_t pieces = 0;
    // value is capped at nine, so a long digit run cannot overflow; inRange records that some
    // piece went past 8.
    int value = 0;
    bool inRange = true;

    auto endPiece = [&]
    {
        // inRange is tested first, so seen is never indexed with the capped value 9. A tenth piece
        // or a repeated slot refuses the whole text.
        if (!inRange || pieces >= parsed.size() || seen[(size_t) value])
            return false;
        seen[(size_t) value] = true;
        parsed[pieces++] = value;
        value = 0;
        return true;
    };

    for (auto p = text.getCharPointer(); !p.isEmpty(); ++p)
    {
        const auto c = *p;
        if (c == ',')
        {
            if (!endPiece())
                return false;
        }
        else if (c >= '0' && c <= '9')
        {
            value = value * 10 + (int) (c - '0');
            inRange = inRange && value < ExtraState::numFxSlots;
            value = std::min(value, ExtraState::numFxSlots);
        }
        else
        {
            // Spaces, signs and any other character refuse the text.
            return false;
        }
    }

    // The last piece has no trailing comma, so it ends here. "0,1,2,3,4,5,6,7,8" passes; "0,1,2"
    // fails because it has only three pieces.
    if (!endPiece() || pieces != parsed.size())
        return false;
    // order is assigned only on success, so a refused text leaves the caller's value unchanged.
    order = parsed;
    return true;
}

std::vector<vf::synth::LfoPoint> readCurve(const juce::ValueTree& lfo)
{
    std::vector<vf::synth::LfoPoint> points;
    // Only PT children count, taken in document order; the points are not sorted here.
    for (const auto& child : lfo)
    {
        if (!child.hasType(ids::pt))
            continue;
        const Attributes a(child);
        points.push_back({a.number(ids::x, 0.0f, 0.0f, 1.0f), a.number(ids::y, 0.0f, 0.0f, 1.0f),
                          a.number(ids::curve, 0.0f, -1.0f, 1.0f)});
    }
    return points;
}

ModRow readRow(const Attributes& a)
{
    ModRow row;
    row.src = a.text(ids::src);
    row.dst = a.text(ids::dst);
    row.bipolar = a.boolean(ids::bipolar, false);
    row.curve = a.number(ids::curve, 0.0f, -1.0f, 1.0f);
    row.on = a.boolean(ids::on, true);
    return row;
}

ArpStep readStep(const Attributes& a)
{
    ArpStep step;
    step.gate = a.integer(ids::gate, 0, 0, 2);
    step.vel = a.number(ids::vel, 1.0f, 0.01f, 1.0f);
    step.x = a.number(ids::x, 0.0f, -1.0f, 1.0f);
    step.y = a.number(ids::y, 0.0f, -1.0f, 1.0f);
    step.deg = a.integer(ids::deg, 0, -7, 14);
    step.oct = a.integer(ids::oct, 0, -1, 1);
    return step;
}

juce::ValueTree indexed(const juce::Identifier& type, int index)
{
    juce::ValueTree child(type);
    child.setProperty(ids::i, index, nullptr);
    return child;
}
} // namespace

juce::ValueTree writeExtraState(const ExtraState& state)
{
    juce::ValueTree tree(ids::extra);
    // A false flag is simply not written; reading a missing flag gives false anyway.
    if (state.legacyFilterLevel)
        tree.setProperty(ids::legacyFilterLevel, true, nullptr);

    for (int i = 0; i < ExtraState::numOscillators; ++i)
    {
        auto osc = indexed(ids::osc, i);
        osc.setProperty(ids::table, state.oscTable[(size_t) i], nullptr);
        tree.appendChild(osc, nullptr);
    }

    for (int i = 0; i < ExtraState::numLfos; ++i)
    {
        auto lfo = indexed(ids::lfo, i);
        for (const auto& point : state.lfoCurve[(size_t) i])
        {
            juce::ValueTree pt(ids::pt);
            // Floats are stored as double properties.
            pt.setProperty(ids::x, (double) point.x, nullptr);
            pt.setProperty(ids::y, (double) point.y, nullptr);
            pt.setProperty(ids::curve, (double) point.curve, nullptr);
            lfo.appendChild(pt, nullptr);
        }
        tree.appendChild(lfo, nullptr);
    }

    for (int i = 0; i < ExtraState::numModRows; ++i)
    {
        const auto& row = state.mod[(size_t) i];
        auto mod = indexed(ids::mod, i);
        mod.setProperty(ids::src, row.src, nullptr);
        mod.setProperty(ids::dst, row.dst, nullptr);
        mod.setProperty(ids::bipolar, row.bipolar, nullptr);
        mod.setProperty(ids::curve, (double) row.curve, nullptr);
        mod.setProperty(ids::on, row.on, nullptr);
        tree.appendChild(mod, nullptr);
    }

    juce::StringArray order;
    for (const int slot : state.fxOrder)
        order.add(juce::String(slot));
    juce::ValueTree fx(ids::fx);
    // For example, the order is written as "0,1,2,3,4,5,6,7,8"; parseFxOrder accepts exactly this
    // form.
    fx.setProperty(ids::order, order.joinIntoString(","), nullptr);
    tree.appendChild(fx, nullptr);

    for (int i = 0; i < ExtraState::numMacros; ++i)
    {
        auto macro = indexed(ids::macro, i);
        macro.setProperty(ids::name, state.macroName[(size_t) i], nullptr);
        tree.appendChild(macro, nullptr);
    }

    for (int i = 0; i < ExtraState::numSteps; ++i)
    {
        const auto& step = state.step[(size_t) i];
        auto arp = indexed(ids::arp, i);
        arp.setProperty(ids::gate, step.gate, nullptr);
        arp.setProperty(ids::vel, (double) step.vel, nullptr);
        arp.setProperty(ids::x, (double) step.x, nullptr);
        arp.setProperty(ids::y, (double) step.y, nullptr);
        arp.setProperty(ids::deg, step.deg, nullptr);
        arp.setProperty(ids::oct, step.oct, nullptr);
        tree.appendChild(arp, nullptr);
    }
    return tree;
}

juce::String writeExtraStateLine(const ExtraState& state)
{
    return writeExtraState(state).toXmlString(juce::XmlElement::TextFormat().singleLine().withoutHeader());
}

ExtraState readExtraState(const juce::ValueTree& tree)
{
    // Starts from the defaults; a tree that is invalid or of another type returns them unchanged.
    ExtraState state;
    if (!tree.isValid() || !tree.hasType(ids::extra))
        return state;

    state.legacyFilterLevel = Attributes(tree).boolean(ids::legacyFilterLevel, false);

    for (const auto& child : tree)
    {
        const Attributes a(child);
        // The index is read over the whole int range. A missing index gives -1, which inside()
        // refuses, and i="3x" reads 3.
        const int i = a.integer(ids::i, -1, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
        // If two children share a type and index, the later one overwrites the earlier.
        auto inside = [i](int count) { return i >= 0 && i < count; };

        if (child.hasType(ids::osc) && inside(ExtraState::numOscillators))
        {
            state.oscTable[(size_t) i] = a.text(ids::table);
        }
        else if (child.hasType(ids::lfo) && inside(ExtraState::numLfos))
        {
            auto points = readCurve(child);
            // A curve with fewer than two points keeps the LFO's default shape.
            if (points.size() >= 2)
                state.lfoCurve[(size_t) i] = std::move(points);
        }
        else if (child.hasType(ids::mod) && inside(ExtraState::numModRows))
        {
            state.mod[(size_t) i] = readRow(a);
        }
        else if (child.hasType(ids::fx))
        {
            // The FX child needs no index. If it is malformed, the order keeps its earlier value;
            // among several FX children, the last valid one wins.
            parseFxOrder(a.text(ids::order), state.fxOrder);
        }
        else if (child.hasType(ids::macro) && inside(ExtraState::numMacros))
        {
            state.macroName[(size_t) i] = a.text(ids::name);
        }
        else if (child.hasType(ids::arp) && inside(ExtraState::numSteps))
        {
            state.step[(size_t) i] = readStep(a);
        }
    }
    return state;
}

juce::ValueTree treeFromXml(const juce::XmlElement& xml)
{
    // Attribute values become string properties. The function recurses once per nesting level, and
    // text content is dropped.
    juce::ValueTree tree(xml.getTagName());
    for (int i = 0; i < xml.getNumAttributes(); ++i)
        tree.setProperty(xml.getAttributeName(i), xml.getAttributeValue(i), nullptr);

    for (const auto* child : xml.getChildIterator())
        if (!child->isTextElement())
            tree.appendChild(treeFromXml(*child), nullptr);
    return tree;
}
