/*
 * Tests writing and reading preset documents. buildPresetXml turns a PresetPack into text with
 * CRLF line ends, parameters in id order and values in ten-significant-digit scientific notation.
 * parsePresetXml accepts a document only when its root and every record are valid, and leaves the
 * target pack untouched when it refuses. Further cases cover malformed UTF-8, element and
 * attribute limits, XML name rules, how odd numbers read, dropping text beside elements in EXTRA,
 * and a bit-exact round trip of 4096 floats.
 */
#include "presets/PresetDocument.h"
#include "records/StateBlob.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <random>

namespace
{
// Category and description keep PresetRecord's defaults; the tests set them afterwards where
// needed.
PresetRecord record(const char* name, ParamValueMap params = {}, const char* extra = "")
{
    PresetRecord r;
    r.name = name;
    r.params = std::move(params);
    r.extraXml = extra;
    return r;
}

// Compares float bit patterns, so -0.0 and 0.0 differ where == would call them equal.
std::uint32_t bitsOf(float f)
{
    std::uint32_t bits;
    std::memcpy(&bits, &f, 4);
    return bits;
}

TEST(PresetDocument, WritesTheExactDocumentText)
{
    PresetPack pack;
    // Parameters are given out of order; the expected text lists them by id: flt1_cutoff,
    // osca_level, osca_semi.
    pack.presets.push_back(record("Bass 1", {{"osca_semi", -12.0f}, {"osca_level", 0.5f}, {"flt1_cutoff", 440.0f}},
                                  "<EXTRA><ROW src=\"LFO1\" dst=\"flt1_cutoff\" bipolar=\"1\" curve=\"0.25\" on=\"1\" "
                                  "extra=\"x\"/></EXTRA>"));
    pack.presets.back().category = "BASS";
    // The unreadable extra is dropped on writing, so this record is written self-closed. Its
    // ampersand is escaped, its empty category is still written, and description appears only
    // because it is set.
    pack.presets.push_back(record("Keys & Bells", {}, "<EXTRA><x></EXTRA>"));
    pack.presets.back().description = "Soft";

    const juce::String expected =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
        "\r\n"
        "<VFPack>\r\n"
        "  <VFPreset category=\"BASS\" name=\"Bass 1\">\r\n"
        "    <Param id=\"flt1_cutoff\" value=\"4.400000000e+02\"/>\r\n"
        "    <Param id=\"osca_level\" value=\"5.000000000e-01\"/>\r\n"
        "    <Param id=\"osca_semi\" value=\"-1.200000000e+01\"/>\r\n"
        "    <EXTRA>\r\n"
        "      <ROW src=\"LFO1\" dst=\"flt1_cutoff\" bipolar=\"1\" curve=\"0.25\" on=\"1\"\r\n"
        "           extra=\"x\"/>\r\n"
        "    </EXTRA>\r\n"
        "  </VFPreset>\r\n"
        "  <VFPreset category=\"\" name=\"Keys &amp; Bells\" description=\"Soft\"/>\r\n"
        "</VFPack>\r\n";
    EXPECT_EQ(buildPresetXml(pack), expected);

    // isPack adds pack="1" to the root element.
    pack.isPack = true;
    EXPECT_TRUE(buildPresetXml(pack).contains("\r\n<VFPack pack=\"1\">\r\n"));
}

TEST(PresetDocument, WritesValuesWithTenSignificantDigits)
{
    // 0.1f prints as 1.000000015e-01, the float's nearest value; ten significant digits are more
    // than enough to read back the same bits.
    const std::pair<float, const char*> cases[] = {
        {0.5f, "5.000000000e-01"},     {440.0f, "4.400000000e+02"}, {0.0f, "0.000000000e+00"},
        {-12.0f, "-1.200000000e+01"},  {0.1f, "1.000000015e-01"},   {20000.0f, "2.000000000e+04"},
        {1.0e-30f, "1.000000003e-30"},
    };
    for (const auto& [value, text] : cases)
    {
        PresetPack pack;
        pack.presets.push_back(record("x", {{"p", value}}));
        EXPECT_TRUE(buildPresetXml(pack).contains("value=\"" + juce::String(text) + "\"")) << text;
    }
}

TEST(PresetDocument, AcceptsOnlyDocumentsWhoseEveryRecordIsValid)
{
    struct Case
    {
        const char* document;
        bool accepted;
        std::size_t records;
        bool isPack;
    };
    // Tag names match in any case, but attribute names do not ("ID", "Name"). pack is read as an
    // integer, so "2abc" sets isPack while "0" and "x" clear it. An empty value and unknown
    // children are accepted. A missing or empty name, a missing value, an empty id, a pack with no
    // presets, a wrong root or unclosed text refuses the whole document.
    const Case cases[] = {
        {"<VFPack><VFPreset name=\"a\"/><VFPreset name=\"b\"/></VFPack>", true, 2, false},
        {"<VFPreset name=\"a\" category=\"PAD\"/>", true, 1, false},
        {"<vfpack pack=\"1\"><vfpreset name=\"a\"/></vfpack>", true, 1, true},
        {"<VFPACK pack=\"2abc\"><VFPRESET name=\"a\"/></VFPACK>", true, 1, true},
        {"<VFPack pack=\"0\"><VFPreset name=\"a\"/></VFPack>", true, 1, false},
        {"<VFPack pack=\"x\">text<VFPreset name=\"a\"/></VFPack>", true, 1, false},
        {"<VFPack><VFPreset name=\"a\"><Param id=\"p\" value=\"\"/></VFPreset></VFPack>", true, 1, false},
        {"<VFPack><VFPreset name=\"a\"><Other/></VFPreset></VFPack>", true, 1, false},
        {"<VFPack><VFPreset name=\"a\"/><VFPreset category=\"PAD\"/></VFPack>", false, 0, false},
        {"<VFPack><VFPreset name=\"\"/></VFPack>", false, 0, false},
        {"<VFPack><Preset name=\"a\"/></VFPack>", false, 0, false},
        {"<VFPack><VFPreset name=\"a\"><Param ID=\"p\" value=\"1\"/></VFPreset></VFPack>", false, 0, false},
        {"<VFPack><VFPreset name=\"a\"><Param id=\"p\"/></VFPreset></VFPack>", false, 0, false},
        {"<VFPack><VFPreset name=\"a\"><Param id=\"\" value=\"1\"/></VFPreset></VFPack>", false, 0, false},
        {"<VFPreset Name=\"a\"/>", false, 0, false},
        {"<VFPack/>", false, 0, false},
        {"<VFPack pack=\"1\"></VFPack>", false, 0, false},
        {"<Other><VFPreset name=\"a\"/></Other>", false, 0, false},
        {"<VFPack><VFPreset name=\"a\"/>", false, 0, false},
        {"", false, 0, false},
    };
    for (const auto& c : cases)
    {
        PresetPack pack;
        // Prefilled with a record and isPack true: a refusal must leave both as they were, and an
        // acceptance must replace the records and set isPack afresh.
        pack.presets.push_back(record("before"));
        pack.isPack = true;
        EXPECT_EQ(parsePresetXml(c.document, pack), c.accepted) << c.document;
        if (c.accepted)
        {
            EXPECT_EQ(pack.presets.size(), c.records) << c.document;
            EXPECT_EQ(pack.isPack, c.isPack) << c.document;
        }
        else
        {
            ASSERT_EQ(pack.presets.size(), 1u) << c.document;
            EXPECT_EQ(pack.presets[0].name, "before") << c.document;
            EXPECT_TRUE(pack.isPack) << c.document;
        }
    }
}

TEST(PresetDocument, RefusesTextTheParserCannotReadSafely)
{
    // Raw bytes into the text, as the payload reader hands them over (built without fromUTF8,
    // which asserts on the invalid sequences these cases are about).
    auto text = [](const std::string& bytes)
    { return juce::String(juce::CharPointer_UTF8(bytes.data()), juce::CharPointer_UTF8(bytes.data() + bytes.size())); };
    // A preset with this many empty elements under it, and one whose element carries this many attributes.
    auto elements = [](int count)
    {
        // VFPack and VFPreset count as elements, so elements(n) holds exactly n elements in all.
        return "<VFPack><VFPreset name=\"a\">" + juce::String::repeatedString("<x/>", count - 2).toStdString() +
               "</VFPreset></VFPack>";
    };
    auto attributes = [](int count)
    {
        // name plus count - 1 further attributes puts exactly count attributes on VFPreset.
        std::string preset = "<VFPack><VFPreset name=\"a\"";
        for (int i = 1; i < count; ++i)
            preset += " a" + std::to_string(i) + "=\"\"";
        return preset + "/></VFPack>";
    };
    // Valid multi-byte UTF-8 is accepted; malformed sequences are refused, even a stray byte after
    // the root. So are 100000 unclosed nested elements, anything one past either limit, and names
    // breaking XML's rules. An XML declaration and a leading comment are allowed.
    const std::pair<std::string, bool> cases[] = {
        {"<VFPack><VFPreset name=\"Caf\xC3\xA9 \xE2\x86\x92\"/></VFPack>", true},
        {"<VFPack><VFPreset name=\"\x80\"/></VFPack>", false},
        {"<VFPack><VFPreset name=\"\xE2\x82\"/></VFPack>", false},
        {"<VFPack><VFPreset name=\"\xF8\x88\x80\x80\x80\"/></VFPack>", false},
        {"<VFPack><VFPreset name=\"a\"/></VFPack>\xF0", false},
        {"<VFPack><VFPreset name=\"a\">" + juce::String::repeatedString("<x>", 100000).toStdString() +
             "</VFPreset></VFPack>",
         false},
        {"<?xml version=\"1.0\"?>\r\n<VFPack><VFPreset name=\"a\"/></VFPack>", true},
        {elements(maxXmlElements), true},
        {elements(maxXmlElements + 1), false},
        {attributes(maxXmlAttributes), true},
        {attributes(maxXmlAttributes + 1), false},
        {"<VFPack><VFPreset name=\"a\"><?p?>x</VFPreset></VFPack>", false}, // the parser would loop forever
        {"<VFPack><VFPreset name=\"a\" description=\"<?\"/></VFPack>", false},
        // Names: XML's rules, which the framework's parser does not apply (its element asserts).
        {"<VFPack><VFPreset name=\"a\" x.y-z_1:b=\"<1 &gt;\"/></VFPack>", true},
        {"<!-- 1 --><VFPack><VFPreset name=\"a\"/></VFPack>", true},
        {"<VFPack><VFPreset name=\"a\" 1x=\"b\"/></VFPack>", false},
        {"<VFPack><VFPreset name=\"a\" -x=\"b\"/></VFPack>", false},
        {"<VFPack><VFPreset name=\"a\"><.x/></VFPreset></VFPack>", false},
    };
    for (const auto& [bytes, accepted] : cases)
    {
        PresetPack pack;
        EXPECT_EQ(parsePresetXml(text(bytes), pack), accepted) << bytes.substr(0, 60);
        // A fresh pack stays empty on refusal and gets exactly one record on acceptance.
        EXPECT_EQ(pack.presets.size(), accepted ? 1u : 0u);
    }
}

TEST(PresetDocument, ReadsFieldsValuesAndTheFirstExtra)
{
    PresetPack pack;
    // Covers a name kept untrimmed, " 2.5" with a leading space, "abc" reading 0 and "3x" reading
    // 3. "nan" and "-inf" are dropped, while ±1e39 clamps to ±FLT_MAX. A repeated id "a" keeps its
    // later 7, and only the first EXTRA is kept.
    ASSERT_TRUE(parsePresetXml("<VFPack><VFPreset name=\" Pad \" category=\"PAD\" description=\"d\">"
                               "<Param id=\"a\" value=\" 2.5\"/><Param id=\"b\" value=\"abc\"/>"
                               "<Param id=\"c\" value=\"nan\"/><Param id=\"d\" value=\"-inf\"/>"
                               "<Param id=\"e\" value=\"1e39\"/><Param id=\"f\" value=\"-1e39\"/>"
                               "<Param id=\"a\" value=\"7\"/><Param id=\"g\" value=\"3x\"/>"
                               "<EXTRA v=\"1\">\n  <M n=\"x\"/>\n</EXTRA><EXTRA v=\"2\"/></VFPreset></VFPack>",
                               pack));
    ASSERT_EQ(pack.presets.size(), 1u);
    const auto& r = pack.presets[0];
    EXPECT_EQ(r.name, " Pad ");
    EXPECT_EQ(r.category, "PAD");
    EXPECT_EQ(r.description, "d");
    // "nan" and "-inf" are no value at all: the preset lacks those parameters.
    const ParamValueMap expected = {{"a", 7.0f}, {"b", 0.0f}, {"e", FLT_MAX}, {"f", -FLT_MAX}, {"g", 3.0f}};
    EXPECT_EQ(r.params, expected);
    // The first EXTRA is kept as one line, with the whitespace between its elements removed.
    EXPECT_EQ(r.extraXml, "<EXTRA v=\"1\"><M n=\"x\"/></EXTRA>");
}

TEST(PresetDocument, ExtraTextBesideElementsIsDropped)
{
    // Text followed by an element with children or long attributes used to crash the line writer.
    const std::pair<const char*, const char*> cases[] = {
        {"<EXTRA>t<A><B/></A>u</EXTRA>", "<EXTRA><A><B/></A></EXTRA>"},
        {"<EXTRA>t<ROW src=\"LFO1\" dst=\"flt1_cutoff\" bipolar=\"1\" curve=\"0.25\" on=\"1\"/></EXTRA>",
         "<EXTRA><ROW src=\"LFO1\" dst=\"flt1_cutoff\" bipolar=\"1\" curve=\"0.25\" on=\"1\"/></EXTRA>"},
        {"<EXTRA><A>t<B>v<C/></B></A></EXTRA>", "<EXTRA><A><B><C/></B></A></EXTRA>"},
        {"<EXTRA>only text</EXTRA>", "<EXTRA>only text</EXTRA>"},
    };
    // Text beside child elements is dropped at every depth; an EXTRA holding only text keeps it.
    for (const auto& [extra, line] : cases)
    {
        PresetPack pack;
        ASSERT_TRUE(parsePresetXml("<VFPreset name=\"a\">" + juce::String(extra) + "</VFPreset>", pack)) << extra;
        EXPECT_EQ(pack.presets[0].extraXml, line);
    }
}

TEST(PresetDocument, RoundTripsRecordsWithBitExactFloats)
{
    // Edge values, including both zeros, the largest and smallest floats and a denormal, then
    // seeded random bit patterns kept only when finite, up to 4096 values.
    std::vector<float> values = {0.0f,     -0.0f,   1.0f,    -1.0f,    0.1f,         1.0f / 3.0f, 440.0f,
                                 20000.0f, FLT_MIN, FLT_MAX, -FLT_MAX, FLT_TRUE_MIN, 1.0e-30f,    123456789.0f};
    std::mt19937 random(17);
    while (values.size() < 4096)
    {
        const auto bits = static_cast<std::uint32_t>(random());
        float f;
        std::memcpy(&f, &bits, 4);
        if (std::isfinite(f))
            values.push_back(f);
    }

    PresetRecord original = record("Round Trip");
    original.category = "MOTION";
    original.description = "All the floats";
    original.extraXml = "<EXTRA a=\"1\"><B c=\"2\"/></EXTRA>";
    for (std::size_t i = 0; i < values.size(); ++i)
        original.params[juce::String::formatted("p%05d", static_cast<int>(i))] = values[i];

    PresetPack pack;
    // The second record's malformed extra is dropped when written and reads back empty.
    pack.presets = {original, record("No Extra", {}, "<EXTRA><unclosed></EXTRA>")};
    PresetPack back;
    ASSERT_TRUE(parsePresetXml(buildPresetXml(pack), back));
    ASSERT_EQ(back.presets.size(), 2u);

    const auto& r = back.presets[0];
    EXPECT_EQ(r.name, original.name);
    EXPECT_EQ(r.category, original.category);
    EXPECT_EQ(r.description, original.description);
    EXPECT_EQ(r.extraXml, original.extraXml);
    ASSERT_EQ(r.params.size(), original.params.size());
    int mismatches = 0;
    for (const auto& [id, value] : original.params)
        mismatches += bitsOf(r.params.at(id)) != bitsOf(value);
    EXPECT_EQ(mismatches, 0);

    EXPECT_EQ(back.presets[1].extraXml, "");
    EXPECT_EQ(back.presets[1].category, "");
}
} // namespace
