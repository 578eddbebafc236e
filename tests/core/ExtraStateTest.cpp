/*
 * Tests reading and writing of ExtraState: oscillator table names, LFO curves, modulation rows,
 * effect order, macro names and arpeggiator steps. writeExtraState produces an EXTRA ValueTree of
 * fixed shape. readExtraState turns any tree back into a full state: it starts from the defaults
 * and clamps, defaults or skips each bad value. Helpers build trees by hand or pass them through
 * one-line XML text, so each case feeds the reader exactly the elements and attributes it names.
 */
#include "core/StateTestSupport.h"
#include "records/ExtraStateXml.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace
{
// Single-line XML without the declaration, the form the text comparisons below expect.
juce::String oneLine(const juce::ValueTree& tree)
{
    return tree.toXmlString(juce::XmlElement::TextFormat().singleLine().withoutHeader());
}

// Text that fails to parse yields an invalid tree, which the reader turns into the defaults.
ExtraState readText(const juce::String& xml)
{
    const auto parsed = juce::parseXML(xml);
    return readExtraState(parsed != nullptr ? treeFromXml(*parsed) : juce::ValueTree());
}

// Every attribute value is set as a string, so the reader must parse each number from text.
juce::ValueTree element(const juce::String& type,
                        std::initializer_list<std::pair<const char*, juce::String>> attributes)
{
    juce::ValueTree tree{juce::Identifier(type)};
    for (const auto& [name, value] : attributes)
        tree.setProperty(name, value, nullptr);
    return tree;
}

juce::ValueTree extraWith(std::initializer_list<juce::ValueTree> children)
{
    juce::ValueTree extra("EXTRA");
    for (const auto& child : children)
        extra.appendChild(child, nullptr);
    return extra;
}

TEST(ExtraState, DefaultsAreTheDocumentedSound)
{
    const ExtraState s;
    for (const auto& name : s.oscTable)
        EXPECT_TRUE(name.isEmpty());
    for (const auto& curve : s.lfoCurve)
    {
        ASSERT_EQ(curve.size(), 3u);
        EXPECT_EQ(curve[1].x, 0.5f);
        EXPECT_EQ(curve[1].y, 1.0f);
        EXPECT_EQ(curve[2].x, 1.0f);
    }
    // The default row has an empty source and destination, is unipolar and is switched on.
    EXPECT_TRUE(s.mod[63].src.isEmpty() && s.mod[63].dst.isEmpty() && !s.mod[63].bipolar && s.mod[63].on);
    EXPECT_EQ(s.fxOrder, (std::array<int, 9>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(s.macroName[0], "MACRO 1");
    EXPECT_EQ(s.macroName[3], "MACRO 4");
    EXPECT_EQ(s.step[15].vel, 1.0f);
    EXPECT_FALSE(s.legacyFilterLevel);

    EXPECT_EQ(readExtraState(writeExtraState(s)), s);
    // Each of these trees lacks usable EXTRA content, including an OSC element taken from a
    // written state, so each must read as the defaults.
    EXPECT_EQ(readExtraState(juce::ValueTree("EXTRA")), s);
    EXPECT_EQ(readExtraState(juce::ValueTree()), s);
    EXPECT_EQ(readExtraState(writeExtraState(vf::test::unusualExtraState()).getChild(0)), s);
    EXPECT_EQ(readText("<extra legacyFilterLevel=\"1\"/>"), s) << "element names are case-sensitive";
}

TEST(ExtraState, EveryFieldSurvivesWritingAndReading)
{
    const auto original = vf::test::unusualExtraState();
    EXPECT_EQ(readExtraState(writeExtraState(original)), original);

    // Through one line of XML text, as presets carry it, and through a document with a header.
    const auto text = oneLine(writeExtraState(original));
    EXPECT_FALSE(text.containsChar('\n'));
    EXPECT_EQ(readText(text), original);
    EXPECT_EQ(readText(writeExtraState(original).toXmlString()), original);

    // The points keep their stored order; nothing sorts them.
    const auto back = readText(text);
    EXPECT_EQ(back.lfoCurve[3][0].x, 0.9f);
    EXPECT_EQ(back.lfoCurve[3][1].x, 0.1f);
}

TEST(ExtraState, WritesTheElementInItsFixedShape)
{
    ExtraState s;
    s.lfoCurve[1].clear();
    const auto tree = writeExtraState(s);
    // Three table names, 8 LFO curves, 64 modulation rows, one FX element, 4 macro names and 16
    // steps make 96 children in this order. The cleared curve 1 is still written, as an empty LFO
    // element.
    ASSERT_EQ(tree.getNumChildren(), 3 + 8 + 64 + 1 + 4 + 16);
    // The legacy flag is written only when set.
    EXPECT_FALSE(tree.hasProperty("legacyFilterLevel"));

    const auto text = oneLine(tree);
    // Floats are written with a decimal point, as 0.0 and 1.0 show, and booleans as 0 or 1.
    EXPECT_TRUE(text.startsWith("<EXTRA><OSC i=\"0\" table=\"\"/><OSC i=\"1\" table=\"\"/><OSC i=\"2\" table=\"\"/>"
                                "<LFO i=\"0\"><PT x=\"0.0\" y=\"0.0\" curve=\"0.0\"/><PT x=\"0.5\" y=\"1.0\" "
                                "curve=\"0.0\"/><PT x=\"1.0\" y=\"0.0\" curve=\"0.0\"/></LFO><LFO i=\"1\"/>"))
        << text;
    EXPECT_TRUE(text.contains("<MOD i=\"63\" src=\"\" dst=\"\" bipolar=\"0\" curve=\"0.0\" on=\"1\"/>"
                              "<FX order=\"0,1,2,3,4,5,6,7,8\"/><MACRO i=\"0\" name=\"MACRO 1\"/>"));
    EXPECT_TRUE(text.contains("<MACRO i=\"3\" name=\"MACRO 4\"/><ARP i=\"0\" gate=\"0\" vel=\"1.0\" x=\"0.0\" "
                              "y=\"0.0\" deg=\"0\" oct=\"0\"/>"));
    EXPECT_TRUE(
        text.endsWith("<ARP i=\"15\" gate=\"0\" vel=\"1.0\" x=\"0.0\" y=\"0.0\" deg=\"0\" oct=\"0\"/></EXTRA>"));

    s.legacyFilterLevel = true;
    // A row is given as source, destination, bipolar, curve and on, and a step as gate, velocity,
    // x, y, degree and octave, as the attributes below confirm.
    s.mod[2] = {"ENV2", "viren_x", true, -0.25f, false};
    s.step[4] = {2, 0.5f, -1.0f, 0.75f, -7, 1};
    const auto flagged = oneLine(writeExtraState(s));
    EXPECT_TRUE(flagged.startsWith("<EXTRA legacyFilterLevel=\"1\"><OSC"));
    EXPECT_TRUE(flagged.contains("<MOD i=\"2\" src=\"ENV2\" dst=\"viren_x\" bipolar=\"1\" curve=\"-0.25\" on=\"0\"/>"));
    EXPECT_TRUE(flagged.contains("<ARP i=\"4\" gate=\"2\" vel=\"0.5\" x=\"-1.0\" y=\"0.75\" deg=\"-7\" oct=\"1\"/>"));
}

TEST(ExtraState, ReaderClampsAndDefaultsEachValue)
{
    using Get = std::function<double(const ExtraState&)>;
    // Each getter widens one field to double so a single table can hold fields of every type.
    const Get vel = [](const ExtraState& s) { return s.step[0].vel; };
    const Get gate = [](const ExtraState& s) { return s.step[0].gate; };
    const Get stepX = [](const ExtraState& s) { return s.step[0].x; };
    const Get deg = [](const ExtraState& s) { return s.step[0].deg; };
    const Get oct = [](const ExtraState& s) { return s.step[0].oct; };
    const Get rowCurve = [](const ExtraState& s) { return s.mod[0].curve; };
    const Get bipolar = [](const ExtraState& s) { return s.mod[0].bipolar; };
    const Get on = [](const ExtraState& s) { return s.mod[0].on; };
    const Get pointX = [](const ExtraState& s) { return s.lfoCurve[0][0].x; };
    const Get pointCurve = [](const ExtraState& s) { return s.lfoCurve[0][0].curve; };

    struct Case
    {
        const char* type;
        const char* attribute; // nullptr: the attribute is absent
        const char* text;
        Get field;
        double expected;
    };
    // Velocity lies in 0.01 to 1. Gate is an integer in 0 to 2, taken from the leading digits and
    // truncated. Step x lies in -1 to 1, degree in -7 to 14, octave has a floor of -1, curves lie
    // in -1 to 1 and point x in 0 to 1. A non-finite number gives the field's default, while text
    // with no number reads as 0 and is clamped, so velocity "junk" gives 0.01. Bipolar takes yes,
    // true or any non-zero number, and an empty on attribute switches the row off.
    const Case cases[] = {
        {"ARP", nullptr, "", vel, 1.0},
        {"ARP", "vel", "0", vel, 0.01f},
        {"ARP", "vel", "0.5", vel, 0.5},
        {"ARP", "vel", "2", vel, 1.0},
        {"ARP", "vel", "nan", vel, 1.0},
        {"ARP", "vel", "-inf", vel, 1.0},
        {"ARP", "vel", "1e999", vel, 1.0},
        {"ARP", "vel", "junk", vel, 0.01f},
        {"ARP", "gate", "7", gate, 2},
        {"ARP", "gate", "-1", gate, 0},
        {"ARP", "gate", "1.9", gate, 1},
        {"ARP", "gate", " 2 steps", gate, 2},
        {"ARP", "gate", "4294967296", gate, 2},
        {"ARP", "gate", "x", gate, 0},
        {"ARP", "x", "-3", stepX, -1.0},
        {"ARP", "x", "1e300", stepX, 1.0},
        {"ARP", "x", "inf", stepX, 0.0},
        {"ARP", "deg", "-20", deg, -7},
        {"ARP", "deg", "99", deg, 14},
        {"ARP", "oct", "-5", oct, -1},
        {"MOD", "curve", "-1.5", rowCurve, -1.0},
        {"MOD", "curve", "NaN", rowCurve, 0.0},
        {"MOD", nullptr, "", bipolar, 0},
        {"MOD", "bipolar", "yes", bipolar, 1},
        {"MOD", "bipolar", " TRUE ", bipolar, 1},
        {"MOD", "bipolar", "2", bipolar, 1},
        {"MOD", "bipolar", "no", bipolar, 0},
        {"MOD", nullptr, "", on, 1},
        {"MOD", "on", "0", on, 0},
        {"MOD", "on", "", on, 0},
        {"PT", "x", "-0.5", pointX, 0.0},
        {"PT", "x", "1.5", pointX, 1.0},
        {"PT", "x", "nan", pointX, 0.0},
        {"PT", "curve", "-9", pointCurve, -1.0},
    };
    for (const auto& c : cases)
    {
        juce::ValueTree child{juce::Identifier(c.type)};
        if (c.attribute != nullptr)
            child.setProperty(c.attribute, c.text, nullptr);

        juce::ValueTree extra("EXTRA");
        // A point is read only inside an LFO element. A second point at x = 1 is added because a
        // curve with fewer than two points is not taken.
        if (juce::String(c.type) == "PT")
        {
            auto lfo = element("LFO", {{"i", "0"}});
            lfo.appendChild(child, nullptr);
            lfo.appendChild(element("PT", {{"x", "1"}}), nullptr);
            extra.appendChild(lfo, nullptr);
        }
        else
        {
            // Other elements need index 0 to land in the first slot, which the getters read.
            child.setProperty("i", 0, nullptr);
            extra.appendChild(child, nullptr);
        }

        const double got = c.field(readExtraState(extra));
        EXPECT_EQ(got, c.expected) << c.type << " " << (c.attribute ? c.attribute : "(none)") << "=\"" << c.text
                                   << "\"";
    }
}

TEST(ExtraState, ReaderTakesOnlyValidIndicesAndTheLastWord)
{
    const ExtraState defaults;
    // Elements whose index is out of range, negative or missing are skipped, as are unknown
    // element types. For one index the last element wins entirely, so a later one lacking the
    // attribute leaves it empty rather than keeping the earlier value. oscTable[1] and
    // macroName[0] show this. FX takes no index, and its stray i is ignored.
    const auto s = readExtraState(extraWith({
        element("OSC", {{"i", "3"}, {"table", "three"}}),
        element("OSC", {{"table", "none"}}),
        element("OSC", {{"i", "-1"}, {"table", "minus"}}),
        element("OSC", {{"i", "1"}, {"table", "first"}}),
        element("OSC", {{"i", "1"}}),
        element("OSC", {{"i", "2"}, {"table", "second"}}),
        element("MACRO", {{"i", "1"}, {"name", "early"}}),
        element("MACRO", {{"i", "1"}, {"name", "late"}}),
        element("MACRO", {{"i", "0"}}),
        element("MOD", {{"i", "64"}, {"src", "LFO1"}}),
        element("ARP", {{"i", "16"}, {"gate", "1"}}),
        element("NOISE", {{"i", "0"}}),
        element("FX", {{"i", "42"}, {"order", "1,0,2,3,4,5,6,7,8"}}),
    }));
    EXPECT_EQ(s.oscTable[0], "");
    EXPECT_EQ(s.oscTable[1], "");
    EXPECT_EQ(s.oscTable[2], "second");
    EXPECT_EQ(s.macroName[0], "");
    EXPECT_EQ(s.macroName[1], "late");
    EXPECT_EQ(s.macroName[2], "MACRO 3");
    EXPECT_TRUE(ExtraState::stepsEqual(s.step, defaults.step));
    EXPECT_EQ(s.mod[63].src, "");
    EXPECT_EQ(s.fxOrder[0], 1);
}

TEST(ExtraState, CurvesNeedTwoPointsAndKeepTheirOrder)
{
    auto lfo = [](int index, std::initializer_list<juce::ValueTree> points)
    {
        auto tree = element("LFO", {{"i", juce::String(index)}});
        for (const auto& p : points)
            tree.appendChild(p, nullptr);
        return tree;
    };
    const auto pt = [](const char* x, const char* y) { return element("PT", {{"x", x}, {"y", y}}); };

    // Curve 0 (empty) and curve 1 (one point) keep the default three points. In curve 2 the MOD
    // child is skipped and the points keep 0.7 before 0.2. Curve 8 is past the last of eight and
    // is ignored.
    const auto s = readExtraState(extraWith({
        lfo(0, {}),
        lfo(1, {pt("0.2", "0.3")}),
        lfo(2, {pt("0.7", "0.1"), element("MOD", {{"x", "0.5"}}), pt("0.2", "0.9")}),
        lfo(3, {pt("0", "0"), pt("1", "1")}),
        lfo(3, {pt("0.5", "0.5")}),
        lfo(8, {pt("0", "0"), pt("1", "1")}),
    }));
    const ExtraState defaults;
    EXPECT_EQ(s.lfoCurve[0].size(), 3u);
    EXPECT_EQ(s.lfoCurve[1].size(), 3u);
    ASSERT_EQ(s.lfoCurve[2].size(), 2u);
    EXPECT_EQ(s.lfoCurve[2][0].x, 0.7f);
    EXPECT_EQ(s.lfoCurve[2][1].y, 0.9f);
    ASSERT_EQ(s.lfoCurve[3].size(), 2u) << "a one-point curve leaves the earlier one in force";
    EXPECT_EQ(s.lfoCurve[3][1].y, 1.0f);

    // An emptied or one-point curve comes back as the default triangle.
    ExtraState edited;
    edited.lfoCurve[4].clear();
    edited.lfoCurve[5] = {{0.5f, 0.5f, 0.0f}};
    EXPECT_EQ(readExtraState(writeExtraState(edited)), defaults);
}

TEST(ExtraState, EffectOrderIsAPermutationOrNothing)
{
    // The first FX element sets this order, so a rejected second text leaves it standing while an
    // accepted one replaces it.
    const std::array<int, 9> standing{2, 0, 1, 3, 4, 5, 6, 7, 8};
    const std::array<int, 9> identity{0, 1, 2, 3, 4, 5, 6, 7, 8};
    struct Case
    {
        const char* text;
        std::array<int, 9> expected;
    };
    // Accepted: any permutation of 0 to 8, leading zeros, and an empty first field, read as 0.
    // Rejected: too few or too many fields, a trailing comma, duplicates, 9, spaces, signs, other
    // separators, empty text and a number too large.
    const Case cases[] = {
        {"8,7,6,5,4,3,2,1,0", {8, 7, 6, 5, 4, 3, 2, 1, 0}},
        {",1,2,3,4,5,6,7,8", identity},
        {"00,01,2,3,4,5,6,7,08", identity},
        {"0,1,2,3,4,5,6,7", standing},
        {"0,1,2,3,4,5,6,7,8,", standing},
        {"0,1,2,3,4,5,6,7,8,0", standing},
        {"0,1,2,3,4,5,6,7,7", standing},
        {"0,1,2,3,4,5,6,7,9", standing},
        {"0, 1,2,3,4,5,6,7,8", standing},
        {"0,-1,2,3,4,5,6,7,8", standing},
        {"+0,1,2,3,4,5,6,7,8", standing},
        {"0;1;2;3;4;5;6;7;8", standing},
        {"", standing},
        {"0,1,2,3,4,5,6,7,80000000000000000000", standing},
    };
    for (const auto& c : cases)
    {
        auto extra = extraWith({element("FX", {{"order", "2,0,1,3,4,5,6,7,8"}}), element("FX", {{"order", c.text}})});
        EXPECT_EQ(readExtraState(extra).fxOrder, c.expected) << '"' << c.text << '"';
    }
    // An FX element without an order attribute leaves the default identity order.
    EXPECT_EQ(readExtraState(extraWith({element("FX", {})})).fxOrder, identity);
}

TEST(ExtraState, EqualityIsExactOnEveryField)
{
    const auto base = vf::test::unusualExtraState();
    using Edit = std::function<void(ExtraState&)>;
    // Each edit changes one field by the smallest step it allows, often a single float step
    // through nextafter, so equality must compare exactly with no tolerance.
    const std::pair<const char*, Edit> edits[] = {
        {"table name case", [](ExtraState& s) { s.oscTable[0] = "glass choir"; }},
        {"curve point y by one float step",
         [](ExtraState& s) { s.lfoCurve[7][0].y = std::nextafter(s.lfoCurve[7][0].y, 1.0f); }},
        {"curve length",
         [](ExtraState& s) {
             s.lfoCurve[0].push_back({1.0f, 0.0f, 0.0f});
         }},
        {"row source", [](ExtraState& s) { s.mod[5].src = "LFO2"; }},
        {"row destination", [](ExtraState& s) { s.mod[63].dst = ""; }},
        {"row polarity", [](ExtraState& s) { s.mod[1].bipolar = !s.mod[1].bipolar; }},
        {"row curve", [](ExtraState& s) { s.mod[40].curve += 1.0e-6f; }},
        {"row switch", [](ExtraState& s) { s.mod[7].on = !s.mod[7].on; }},
        {"effect order", [](ExtraState& s) { std::swap(s.fxOrder[0], s.fxOrder[8]); }},
        {"macro name", [](ExtraState& s) { s.macroName[3] = "MACRO 4"; }},
        {"step velocity", [](ExtraState& s) { s.step[9].vel = std::nextafter(s.step[9].vel, 0.0f); }},
        {"step degree", [](ExtraState& s) { s.step[0].deg += 1; }},
        {"legacy flag", [](ExtraState& s) { s.legacyFilterLevel = false; }},
        {"NaN in a curve", [](ExtraState& s) { s.lfoCurve[2][1].curve = std::nanf(""); }},
    };
    // Two calls give equal states, so the helper is repeatable and its state holds no NaN that
    // would break equality with itself.
    EXPECT_EQ(base, vf::test::unusualExtraState());
    for (const auto& [what, edit] : edits)
    {
        auto changed = base;
        edit(changed);
        EXPECT_NE(changed, base) << what;
        EXPECT_NE(base, changed) << what;
        // stepsEqual looks only at the step array, so it reports a difference for exactly the
        // edits whose name starts with "step".
        EXPECT_EQ(ExtraState::stepsEqual(changed.step, base.step), !juce::String(what).startsWith("step")) << what;
    }

    auto withNan = base;
    withNan.step[3].x = std::nanf("");
    EXPECT_FALSE(ExtraState::stepsEqual(withNan.step, withNan.step)) << "a NaN equals nothing, itself included";
}
} // namespace
