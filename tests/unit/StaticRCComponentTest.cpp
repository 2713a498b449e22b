#include "core/ParameterIds.h"
#include "gui/StaticRCComponent.h"
#include "support/PanelSnapshot.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace
{
// A 960 x 400 display: its plot spans x 20 ... 940 and y 16 ... 394.
constexpr int displayWidth = 960, displayHeight = 400;
constexpr float plotLeft = 20.0f, plotTop = 16.0f, plotWidth = 920.0f, plotBottom = 394.0f;
// Rows above the band markers, where only the curves and the grid are drawn.
constexpr int lastCurveRow = 335;

struct Band
{
    float on, frequency, q, gainDb;
};

// A prepared processor whose five bands are all off and no band is selected.
struct DisplayFixture
{
    ProcessorHarness h;

    explicit DisplayFixture (double rate = 48000.0)
    {
        if (rate > 0.0)
            h.prepare (rate, 256);

        for (int b = 0; b < 5; ++b)
            setBand (b, { 0.0f, 1000.0f, 1.0f, 0.0f });

        h.processor->bandSelectValue.store (0.0f);
    }

    void setBand (int b, Band band)
    {
        auto& values = h.processor->bandModelValues;
        values[(size_t) (13 * b + 0)].store (band.on);
        values[(size_t) (13 * b + 1)].store (band.frequency);
        values[(size_t) (13 * b + 2)].store (band.q);
        values[(size_t) (13 * b + 3)].store (band.gainDb);
    }

    // Runs the band itself on silence until its gain has glided to the static gain, so that its gain
    // holder shows that gain in dB.
    void holdBandGain (int b, Band band)
    {
        auto& processor = h.processor->bands[(size_t) b];
        processor.setParameter (SubProcessor::onSlot, band.on);
        processor.setParameter (SubProcessor::frequencySlot, band.frequency);
        processor.setParameter (SubProcessor::qSlot, band.q);
        processor.setParameter (SubProcessor::gainSlot, band.gainDb);
        juce::AudioBuffer<double> main (2, 256), sideChain (2, 256);

        for (int i = 0; i < 400; ++i)
        {
            main.clear();
            sideChain.clear();
            processor.process (main, sideChain);
        }
    }

    void setGainRange (float range) { h.processor->setExtraValue (range, ids::sourceGainRange, ids::extraType); }

    juce::Image paint (const juce::String& name = {})
    {
        StaticRCComponent display (*h.processor);
        display.setSize (displayWidth, displayHeight);
        display.timerCallback();
        return paintSnapshot (display, name);
    }
};

int columnOf (double hz)
{
    return (int) plotLeft + (int) std::round (plotWidth * std::log10 (hz / 10.0) / std::log10 (2000.0));
}

bool isWhite (juce::Colour c)
{
    return c.getRed() >= 0xfa && c.getGreen() >= 0xfa && c.getBlue() >= 0xfa;
}

bool isRed (juce::Colour c)
{
    return c.getRed() >= 0xfa && c.getGreen() <= 0x20 && c.getBlue() <= 0x20;
}

// The gain in dB at which a curve of the given colour crosses the column of a frequency, read
// back through the display's scale of +-range dB over the plot height.
template <typename IsCurve>
std::optional<float> curveDb (const juce::Image& image, double hz, float range, IsCurve&& isCurve, int firstRow = (int) plotTop)
{
    const auto x = columnOf (hz);
    float sum = 0.0f;
    int count = 0;

    for (int y = firstRow; y <= lastCurveRow; ++y)
    {
        if (isCurve (image.getPixelAt (x, y)))
        {
            sum += (float) y + 0.5f;
            ++count;
        }
    }

    if (count == 0)
        return std::nullopt;

    const auto y = sum / (float) count;
    return (plotBottom - y) * 2.0f * range / (plotBottom - plotTop) - range;
}

// The curves' pixels where they run over the fill between them, blended with it; read below the
// plot's top border, whose colour the blended white shares.
bool isBlendedWhite (juce::Colour c)
{
    return c.getGreen() == c.getBlue() && c.getGreen() >= 0xb0 && c.getRed() >= c.getGreen();
}

bool isBlendedRed (juce::Colour c)
{
    return c.getRed() >= 0xe0 && c.getGreen() == c.getBlue() && c.getGreen() <= 0x50;
}

constexpr int belowBorder = (int) plotTop + 1;
constexpr float tolerance = 0.3f;
} // namespace

TEST (StaticRCComponent, StaticCurveFollowsTheBandSettings)
{
    DisplayFixture f;
    const Band band { 1.0f, 700.0f, 1.0f, 6.0f };
    f.setBand (0, band);
    f.holdBandGain (0, band);
    f.setGainRange (12.0f);
    const auto image = f.paint ("response_curve_band1");

    // A peak of +6 dB and Q 1 at 700 Hz: +6 dB at the centre, about 1.9 dB an octave above, flat far away.
    const std::pair<double, float> cases[] = { { 700.0, 6.0f }, { 1400.0, 1.88f }, { 20.0, 0.0f }, { 10000.0, 0.03f } };

    for (const auto& [hz, expected] : cases)
    {
        const auto db = curveDb (image, hz, 12.0f, isWhite);
        ASSERT_TRUE (db.has_value()) << hz;
        EXPECT_NEAR (*db, expected, tolerance) << hz;
    }
}

TEST (StaticRCComponent, DynamicCurveFollowsTheHeldBandGainNotTheStaticGain)
{
    DisplayFixture f;
    f.setBand (0, { 1.0f, 700.0f, 1.0f, 0.0f });
    f.holdBandGain (0, { 1.0f, 700.0f, 1.0f, -6.0f });
    f.setGainRange (12.0f);
    const auto image = f.paint ("response_curve_dynamic");

    const auto dynamicDb = curveDb (image, 700.0, 12.0f, isRed);
    const auto staticDb = curveDb (image, 700.0, 12.0f, isWhite);
    ASSERT_TRUE (dynamicDb.has_value());
    ASSERT_TRUE (staticDb.has_value());
    EXPECT_NEAR (*dynamicDb, -6.0f, tolerance);
    EXPECT_NEAR (*staticDb, 0.0f, tolerance);
}

TEST (StaticRCComponent, AllBandsOffGiveFlatCurvesOnTheMiddleLine)
{
    DisplayFixture f;
    const auto image = f.paint();

    for (const auto hz : { 15.0, 300.0, 3000.0, 15000.0 })
    {
        const auto db = curveDb (image, hz, 1.0f, isWhite);
        ASSERT_TRUE (db.has_value()) << hz;
        EXPECT_NEAR (*db, 0.0f, 0.05f) << hz;
    }
}

TEST (StaticRCComponent, ScaleValueSetsTheDisplayedRange)
{
    struct Case
    {
        std::optional<float> stored;
        float expectedDb; // where a +6 dB peak is drawn, read on a +-12 dB scale
    };

    // Unset or 0 gives +-1 dB, so +6 dB runs along the top edge; above 12 the range stays 12.
    const Case cases[] = { { std::nullopt, 12.0f }, { 0.0f, 12.0f }, { 6.0f, 12.0f }, { 12.0f, 6.0f }, { 24.0f, 6.0f }, { 8.0f, 9.0f } };

    for (const auto& c : cases)
    {
        DisplayFixture f;
        const Band band { 1.0f, 700.0f, 1.0f, 6.0f };
        f.setBand (0, band);
        f.holdBandGain (0, band);

        if (c.stored.has_value())
            f.setGainRange (*c.stored);

        const auto db = curveDb (f.paint(), 700.0, 12.0f, isWhite);
        ASSERT_TRUE (db.has_value()) << c.stored.value_or (-1.0f);
        EXPECT_NEAR (*db, c.expectedDb, 0.4f) << c.stored.value_or (-1.0f);
    }
}

TEST (StaticRCComponent, BandValuesThatCannotMakeAFilterLeaveTheBandOut)
{
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    const auto infinity = std::numeric_limits<float>::infinity();

    struct Case
    {
        const char* what;
        double rate;
        Band band;
    };

    const Case cases[] = {
        { "not prepared", 0.0, { 1.0f, 700.0f, 1.0f, 6.0f } },   { "at half the rate", 48000.0, { 1.0f, 24000.0f, 1.0f, 6.0f } },
        { "above half the rate", 48000.0, { 1.0f, 30000.0f, 1.0f, 6.0f } }, { "frequency 0", 48000.0, { 1.0f, 0.0f, 1.0f, 6.0f } },
        { "Q 0", 48000.0, { 1.0f, 700.0f, 0.0f, 6.0f } },        { "gain not a number", 48000.0, { 1.0f, 700.0f, 1.0f, nan } },
        { "infinite frequency", 48000.0, { 1.0f, infinity, 1.0f, 6.0f } }, { "Q not a number", 48000.0, { 1.0f, 700.0f, nan, 6.0f } },
    };

    for (const auto& c : cases)
    {
        DisplayFixture f (c.rate);
        f.setBand (0, c.band);
        f.setGainRange (12.0f);
        const auto image = f.paint();

        for (const auto hz : { 100.0, 700.0, 5000.0 })
        {
            const auto db = curveDb (image, hz, 12.0f, isWhite);
            ASSERT_TRUE (db.has_value()) << c.what << " at " << hz;
            EXPECT_NEAR (*db, 0.0f, tolerance) << c.what << " at " << hz;
        }
    }
}

TEST (StaticRCComponent, CurvesEndBelowHalfTheSampleRate)
{
    DisplayFixture f (32000.0);
    const auto image = f.paint();

    EXPECT_TRUE (curveDb (image, 15000.0, 1.0f, isWhite).has_value());
    EXPECT_FALSE (curveDb (image, 17000.0, 1.0f, isWhite).has_value());
}

TEST (StaticRCComponent, SelectedBandsSideChainSpanIsFilledInItsColour)
{
    DisplayFixture f;
    auto& values = f.h.processor->bandModelValues;
    values[13 * 2 + 11].store (200.0f);
    values[13 * 2 + 10].store (2000.0f);
    f.h.processor->bandSelectValue.store (3.0f);
    const auto image = f.paint ("response_curve_side_chain");
    const auto row = (int) (plotTop + 0.7f * (plotBottom - plotTop));
    // Band 3's colour 0xffa52a2a at opacity 0.4 over the black plot.
    const auto inside = image.getPixelAt (columnOf (632.0), row);

    EXPECT_NEAR (inside.getRed(), 0x42, 2);
    EXPECT_NEAR (inside.getGreen(), 0x11, 2);
    EXPECT_NEAR (inside.getBlue(), 0x11, 2);

    for (const auto hz : { 150.0, 3000.0 })
        EXPECT_EQ (image.getPixelAt (columnOf (hz), row), juce::Colours::black) << hz;
}

TEST (StaticRCComponent, BandMarkerSelectsItsBand)
{
    DisplayFixture f;
    juce::Slider selector;
    selector.setRange (1.0, 5.0, 1.0);
    selector.setValue (1.0);
    StaticRCComponent display (*f.h.processor);
    display.setBandSelector (&selector);
    display.setSize (displayWidth, displayHeight);

    auto* marker = dynamic_cast<juce::Button*> (display.getChildComponent (3));
    ASSERT_NE (marker, nullptr);
    display.buttonClicked (marker);

    EXPECT_EQ (selector.getValue(), 4.0);
}

TEST (StaticRCComponent, RefreshTimerRunsOnlyWhileShowing)
{
    DisplayFixture f;
    StaticRCComponent display (*f.h.processor);
    display.setVisible (true);
    EXPECT_FALSE (display.isTimerRunning());

    juce::Component parent;
    parent.addAndMakeVisible (display);
    EXPECT_FALSE (display.isTimerRunning());
}

// Bands multiply: in dB the curve of several bands is the sum of each band's own curve, and each
// band's dynamic curve uses that band's own held gain. The fourth band is off and adds nothing.
TEST (StaticRCComponent, SeveralBandsMultiplyEachWithItsOwnHeldGain)
{
    struct Setting
    {
        int index;
        Band band;
        float heldGainDb;
    };
    const Setting settings[] = {
        { 0, { 1.0f, 120.0f, 0.8f, 6.0f }, -3.0f },
        { 1, { 1.0f, 900.0f, 1.2f, -5.0f }, 4.0f },
        { 2, { 1.0f, 2500.0f, 0.7f, 4.0f }, -6.0f },
        { 3, { 0.0f, 1500.0f, 1.0f, 9.0f }, 9.0f },
    };
    const double frequencies[] = { 60.0, 120.0, 300.0, 900.0, 1500.0, 2500.0, 6000.0 };
    constexpr float range = 12.0f;

    auto paintWith = [&] (std::initializer_list<int> which)
    {
        DisplayFixture f;
        f.setGainRange (range);

        for (const auto& s : settings)
        {
            if (std::find (which.begin(), which.end(), s.index) == which.end())
                continue;

            f.setBand (s.index, s.band);
            f.holdBandGain (s.index, { s.band.on, s.band.frequency, s.band.q, s.heldGainDb });
        }

        return f.paint ("response_curve_bands_" + juce::String ((int) which.size()));
    };

    const auto all = paintWith ({ 0, 1, 2, 3 });
    const juce::Image single[] = { paintWith ({ 0 }), paintWith ({ 1 }), paintWith ({ 2 }) };

    for (const auto hz : frequencies)
    {
        for (const auto dynamic : { false, true })
        {
            // Where both curves run together the static one is drawn over the dynamic one.
            const auto read = [&] (const juce::Image& image)
            {
                const auto red = dynamic ? curveDb (image, hz, range, isBlendedRed, belowBorder) : std::nullopt;
                return red.has_value() ? red : curveDb (image, hz, range, isBlendedWhite, belowBorder);
            };
            float expected = 0.0f;

            for (const auto& image : single)
            {
                const auto db = read (image);
                ASSERT_TRUE (db.has_value()) << hz;
                expected += *db;
            }

            const auto db = read (all);
            ASSERT_TRUE (db.has_value()) << hz;
            EXPECT_NEAR (*db, expected, 3.0f * tolerance) << hz << (dynamic ? " dynamic" : " static");
        }
    }

    // Away from the flanks each band's own gain stands at its centre.
    EXPECT_NEAR (curveDb (all, 120.0, range, isBlendedWhite, belowBorder).value_or (0.0f), 6.0f, 0.8f);
    EXPECT_NEAR (curveDb (all, 120.0, range, isBlendedRed, belowBorder).value_or (0.0f), -3.0f, 0.8f);
}
