/*
 * Converts parameter values to the texts the instrument shows and reads typed texts back. A
 * parameter's kind is read from its id: fixed ids, prefixes and endings, and for fx_ ids the text
 * kind of the effect row that fxRowOfId finds. valueToText tests the kinds in a fixed order, and
 * the first match wins. textToValue reads the leading number, applies OFF, the pan letters, the
 * viren_y offset and unit suffixes, then clamps. Non-finite values become 0 both ways.
 */
#include "core/ParameterText.h"

#include "fx/FxUnits.h"

#include <cmath>
#include <string>

namespace
{
// Rounds halves away from zero, as every value text does (juce::roundToInt rounds them to even).
// Held well inside int64 so that absurd values cannot overflow the conversion.
juce::int64 roundedInteger(double v)
{
    return (juce::int64) std::llround(juce::jlimit(-1.0e15, 1.0e15, v));
}

juce::String integerText(double v)
{
    return juce::String(roundedInteger(v));
}

/** A count of tenths as fixed-point text with one decimal: 25 -> "2.5", 100 -> "10.0". */
juce::String tenthsText(juce::int64 tenths)
{
    const auto magnitude = tenths < 0 ? -tenths : tenths;
    // Works on the magnitude and writes the sign once; otherwise -25 would give "-2.-5" and -5
    // would lose its sign as "0.-5".
    return juce::String(tenths < 0 ? "-" : "") + juce::String(magnitude / 10) + "." + juce::String(magnitude % 10);
}

using EffectText = vf::synth::FxParameterRow::Text;

/** How an effect row reads where its id's ending does not say. */
EffectText effectText(const juce::String& id)
{
    if (!id.startsWith("fx_"))
        return EffectText::byId;
    const auto* row = vf::synth::fxRowOfId(id.toStdString());
    return row != nullptr ? row->text : EffectText::byId;
}

bool isTimeId(const juce::String& id)
{
    return id == "glide" || id.startsWith("env") || id.endsWith("_period") || id.endsWith("_fade") ||
           effectText(id) == EffectText::seconds;
}

juce::String timeText(const juce::String& id, double v)
{
    // Envelope curve and sustain ids also start with "env", so they are caught here before the
    // time formats.
    if (id.startsWith("env") && id.contains("_curve_"))
        return formatSigned(v, {});
    if (id.startsWith("env") && id.endsWith("_sustain"))
        return integerText(v);
    if (v <= 0.0)
        return "0ms";

    // Three scales: 0.0042 s gives 42 tenths and "4.2ms", 0.25 s gives "250ms", and 1.5 s gives
    // "1.5s". Each step rounds before comparing, so 0.9996 s rounds to 1000 ms and falls through
    // to "1.0s".
    const auto tenthsOfMs = roundedInteger(v * 1000.0 * 10.0);
    if (tenthsOfMs < 100)
        return tenthsText(tenthsOfMs) + "ms";

    const auto ms = roundedInteger(v * 1000.0);
    if (ms < 1000)
        return juce::String(ms) + "ms";

    return tenthsText(roundedInteger(v * 10.0)) + "s";
}

bool isCut(EffectText text)
{
    return text == EffectText::hertzOffAtMinimum || text == EffectText::hertzOffAtMaximum;
}

bool isFrequencyId(const juce::String& id)
{
    return id.endsWith("_cutoff") || id.endsWith("_freq") || isCut(effectText(id));
}

juce::String frequencyText(double v)
{
    // 440 gives "440Hz", 2500 gives 25 tenths and "2.5k", and 12000 gives "12k"; 999.6 rounds to
    // 1000 and shows "1.0k".
    const auto hz = roundedInteger(v);
    if (hz < 1000)
        return juce::String(hz) + "Hz";

    const auto tenthsOfKhz = roundedInteger(v / 100.0);
    if (tenthsOfKhz < 100)
        return tenthsText(tenthsOfKhz) + "k";

    return integerText(v / 1000.0) + "k";
}

bool isPanId(const juce::String& id)
{
    return id.endsWith("_pan") || id == "viren_x";
}

juce::String panText(double v)
{
    // -12.4 rounds to -12 and shows "L12"; values under 0.5 in magnitude show "C".
    const auto n = roundedInteger(v);
    if (n == 0)
        return "C";
    return n < 0 ? "L" + juce::String(-n) : "R" + juce::String(n);
}

bool isSignedId(const juce::String& id)
{
    return id.endsWith("_oct") || id.endsWith("_semi") || id.endsWith("_env_amt") ||
           (id.startsWith("mod") && id.endsWith("_amt")) || effectText(id) == EffectText::signedNumber;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

/** The number at the start of the text: white space, an optional sign, digits with an optional
    point, an optional exponent. Only that grammar is read, so "nan" and "inf" are no number;
    0 when there is none, and 0 for a number too large for a double. */
double readLeadingNumber(const juce::String& text)
{
    const std::string s = text.trimStart().toStdString();
    size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        ++i;

    size_t digits = 0;
    for (; i < s.size() && isDigit(s[i]); ++i)
        ++digits;
    if (i < s.size() && s[i] == '.')
        for (++i; i < s.size() && isDigit(s[i]); ++i)
            ++digits;
    // A bare sign or point, or text such as "nan", reads as 0.
    if (digits == 0)
        return 0.0;

    // The exponent is taken only when a digit follows, so "2e" and "2e+" both read as 2.
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E'))
    {
        size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-'))
            ++j;
        if (j < s.size() && isDigit(s[j]))
        {
            while (j < s.size() && isDigit(s[j]))
                ++j;
            i = j;
        }
    }

    const auto number = s.substr(0, i);
    juce::CharPointer_ASCII start(number.c_str());
    const double value = juce::CharacterFunctions::readDoubleValue(start);
    return std::isfinite(value) ? value : 0.0;
}

double finiteOrZero(double v)
{
    return std::isfinite(v) ? v : 0.0;
}
} // namespace

juce::String formatSigned(double value, const juce::String& unit)
{
    const auto n = roundedInteger(value);
    return (n > 0 ? "+" + juce::String(n) : juce::String(n)) + unit;
}

juce::String valueToText(const juce::String& id, double value)
{
    const double v = finiteOrZero(value);

    if (isTimeId(id))
        return timeText(id, v);
    const auto text = effectText(id);
    // Checked before the frequency format, so a cut row at its inactive end shows "OFF" rather
    // than a value in Hz.
    if ((text == EffectText::hertzOffAtMinimum && v <= 20.5) || (text == EffectText::hertzOffAtMaximum && v >= 19900.0))
        return "OFF";
    if (isFrequencyId(id))
        return frequencyText(v);
    if (id == "out" || id.endsWith("_gain"))
        return formatSigned(v, "dB");
    if (isPanId(id))
        return panText(v);
    // Shown 30 lower than stored, so a stored 30 reads "0"; textToValue adds the 30 back.
    if (id == "viren_y")
        return formatSigned(v - 30.0, {});
    if (id.endsWith("_fine"))
        return formatSigned(v, "ct");
    if (isSignedId(id))
        return formatSigned(v, {});
    return integerText(v);
}

double textToValue(const juce::String& id, const juce::String& text, double minimum, double maximum)
{
    const auto s = text.trim().toLowerCase();

    if (s == "off")
        return effectText(id) == EffectText::hertzOffAtMaximum ? maximum : minimum;

    // A pan text starting with l or r reads the number after the letter, negated for left: "L12"
    // gives -12.
    if (isPanId(id) && s.isNotEmpty())
    {
        if (s == "c")
            return 0.0;
        if (s.startsWithChar('l'))
            return -readLeadingNumber(s.substring(1));
        if (s.startsWithChar('r'))
            return readLeadingNumber(s.substring(1));
    }

    double e = readLeadingNumber(s);
    if (id == "viren_y")
        e += 30.0;

    // The suffix scales the number for any id: "250ms" gives 0.25, and "2.5k" or "2.5khz" give
    // 2500. Plain "hz" or no suffix leaves the number as typed.
    if (s.endsWith("ms"))
        e /= 1000.0;
    else if (s.endsWith("khz") || s.endsWith("k"))
        e *= 1000.0;

    return juce::jlimit(minimum, maximum, finiteOrZero(e));
}
