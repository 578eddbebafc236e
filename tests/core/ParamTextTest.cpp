/*
 * Checks the two text conversions for parameters. valueToText formats a plain value for an id, and
 * textToValue reads typed text back, given the parameter's minimum and maximum. The id chooses the
 * format: time, frequency, dB, pan, offset Y, cents, signed amount or plain number. The cases pin
 * rounding edges, the OFF ends of the two cuts and the handling of non-finite or unreadable input.
 */
#include "core/ParameterText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
TEST(ParamTextTest, ValuesToTexts)
{
    struct Case
    {
        const char* id;
        double value;
        const char* text;
    };
    // Rounding is applied before the unit is chosen. 0.00996 s shows as "10ms", 0.9996 s as
    // "1.0s", and 999.6 Hz as "1.0k". fx_eq_lowcut shows OFF up to 20.5 and "21Hz" at 20.6, while
    // fx_eq_highcut shows OFF from 19900 and "20k" at 19899. viren_y is shown relative to 30, so
    // 100 gives "+70" and 0 gives "-30".
    const Case cases[] = {
        // Times: tenths of a millisecond below 10 ms, whole milliseconds below 1 s, then tenths of a second.
        {"glide", 0.0, "0ms"},
        {"glide", -0.5, "0ms"},
        {"glide", 0.0025, "2.5ms"},
        {"glide", 0.00996, "10ms"},
        {"env1_attack", 0.25, "250ms"},
        {"env2_release", 0.9996, "1.0s"},
        {"env2_release", 1.5, "1.5s"},
        {"lfo4_period", 20.0, "20.0s"},
        {"lfo4_fade", 0.05, "50ms"},
        {"fx_reverb_predelay", 0.01, "10ms"},
        {"fx_comp_attack", 0.0001, "0.1ms"},
        {"fx_delay_time_r", 0.375, "375ms"},
        // Envelope rows that are not times.
        {"env3_curve_a", 35.0, "+35"},
        {"env3_curve_r", -20.4, "-20"},
        {"env3_curve_d", -0.4, "0"},
        {"env1_sustain", 99.5, "100"},
        // Frequencies, with the two cuts' OFF ends.
        {"fx_eq_lowcut", 20.0, "OFF"},
        {"fx_eq_lowcut", 20.5, "OFF"},
        {"fx_eq_lowcut", 20.6, "21Hz"},
        {"fx_eq_highcut", 19900.0, "OFF"},
        {"fx_eq_highcut", 19899.0, "20k"},
        {"flt1_cutoff", 440.4, "440Hz"},
        {"flt1_cutoff", 999.6, "1.0k"},
        {"flt2_cutoff", 1234.0, "1.2k"},
        {"fx_filter_cutoff", 1250.0, "1.3k"},
        {"fx_eq_mid_freq", 9960.0, "10k"},
        {"fx_eq_high_freq", 12345.0, "12k"},
        {"fx_eq_high_freq", 12500.0, "13k"},
        // Levels, pans, the pad's Y, tuning and signed amounts; halves round away from zero.
        {"out", -6.0, "-6dB"},
        {"out", 0.0, "0dB"},
        {"out", 2.5, "+3dB"},
        {"out", -2.5, "-3dB"},
        {"fx_eq_low_gain", -0.4, "0dB"},
        {"osca_pan", 0.0, "C"},
        {"oscb_pan", -30.0, "L30"},
        {"oscc_pan", 0.5, "R1"},
        {"viren_x", 25.4, "R25"},
        {"viren_x", -0.4, "C"},
        {"viren_y", 30.0, "0"},
        {"viren_y", 100.0, "+70"},
        {"viren_y", 0.0, "-30"},
        {"osca_fine", 12.0, "+12ct"},
        {"osca_fine", -0.5, "-1ct"},
        {"osca_oct", -3.0, "-3"},
        {"oscb_semi", 7.0, "+7"},
        {"flt1_env_amt", -100.0, "-100"},
        {"mod01_amt", 50.0, "+50"},
        {"mod64_amt", 0.0, "0"},
        {"fx_flanger_fb", 40.0, "+40"},
        {"fx_phaser_fb", -30.0, "-30"},
        // Everything else is the plain number, without a sign.
        {"osca_level", 69.5, "70"},
        {"osca_level", 68.5, "69"},
        {"fx_delay_fb", 35.0, "35"},
        {"voices", 32.0, "32"},
        {"macro1", 0.4, "0"},
        {"fx_drive_amt", -0.4, "0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(valueToText(c.id, c.value), c.text) << c.id << " " << c.value;
}

TEST(ParamTextTest, NonFiniteValuesShowAsZero)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Each non-finite value shows as zero in the id's own format.
    EXPECT_EQ(valueToText("out", nan), "0dB");
    EXPECT_EQ(valueToText("glide", inf), "0ms");
    EXPECT_EQ(valueToText("osca_pan", -inf), "C");
}

TEST(ParamTextTest, TextsToValues)
{
    struct Case
    {
        const char* id;
        const char* text;
        double minimum, maximum;
        double value;
    };
    // The result is clamped to the minimum and maximum passed in, except for pan texts, which are
    // left for the parameter's range to clamp ("r250" stays 250). "loud" and "" hold no number and
    // read as 0, which clamps to the minimum. viren_y reverses its display offset, so "0" gives
    // 30.
    const Case cases[] = {
        {"env1_attack", "  250MS ", 0.0, 20.0, 0.25},
        {"env1_attack", "2s", 0.0, 20.0, 2.0},
        {"lfo1_period", "1ms", 0.025, 20.0, 0.025},
        {"flt1_cutoff", "1.5k", 20.0, 20000.0, 1500.0},
        {"flt1_cutoff", "1.5 kHz", 20.0, 20000.0, 1500.0},
        {"flt1_cutoff", "440hz", 20.0, 20000.0, 440.0},
        {"flt1_cutoff", "25k", 20.0, 20000.0, 20000.0},
        {"flt1_cutoff", "2e3", 20.0, 20000.0, 2000.0},
        {"flt1_cutoff", ".5k", 20.0, 20000.0, 500.0},
        {"osca_pan", "R25", -100.0, 100.0, 25.0},
        {"osca_pan", "l30", -100.0, 100.0, -30.0},
        {"osca_pan", "L 12.5", -100.0, 100.0, -12.5},
        {"osca_pan", "C", -100.0, 100.0, 0.0},
        {"osca_pan", "r", -100.0, 100.0, 0.0},
        {"osca_pan", "-40", -100.0, 100.0, -40.0},
        {"viren_x", "r250", -100.0, 100.0, 250.0}, // left for the parameter's range to clamp
        {"viren_y", "0", 0.0, 100.0, 30.0},
        {"viren_y", "+70", 0.0, 100.0, 100.0},
        {"fx_eq_lowcut", "OFF", 20.0, 1000.0, 20.0},
        {"fx_eq_highcut", " Off ", 1000.0, 20000.0, 20000.0},
        {"fx_drive_amt", "off", 0.0, 100.0, 0.0},
        {"out", "-6 dB", -24.0, 6.0, -6.0},
        {"out", "+3dB", -24.0, 6.0, 3.0},
        {"osca_fine", "12ct", -100.0, 100.0, 12.0},
        {"osca_level", "loud", 0.0, 100.0, 0.0},
        {"arp_gate", "", 1.0, 100.0, 1.0},
        {"arp_gate", "1e", 1.0, 100.0, 1.0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(textToValue(c.id, c.text, c.minimum, c.maximum), c.value) << c.id << " \"" << c.text << "\"";
}

TEST(ParamTextTest, TypedTextsNeverYieldNonFiniteValues)
{
    // Only digits are read as numbers: "nan" and "inf" hold none, and a number too large for a
    // double reads as 0, all before the clamp. Pan texts skip the clamp, so they are checked alone.
    const char* texts[] = {"nan", "NaN", "-nan", "inf", "-inf", "infinity", "1e999", "-1e999k", "1e308k", "nanms"};
    for (const char* text : texts)
    {
        // 0 lies inside -24 to 6 dB and is kept.
        EXPECT_EQ(textToValue("out", text, -24.0, 6.0), 0.0) << text;
        // The 0 read from the text clamps up to the cutoff minimum of 20.
        EXPECT_EQ(textToValue("flt1_cutoff", text, 20.0, 20000.0), 20.0) << text;
        for (const char* pan : {"l", "r"})
            EXPECT_TRUE(std::isfinite(textToValue("osca_pan", juce::String(pan) + text, -100.0, 100.0))) << pan << text;
    }
}
} // namespace
