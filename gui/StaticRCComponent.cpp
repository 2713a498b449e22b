/*
 * Plots the combined response of the bands' peak filters over a logarithmic frequency axis, once
 * with each band's set gain and once with the gain the processor currently reports, and fills the
 * gap between the two curves. While the component is showing, a timer reads the band values,
 * recomputes the coefficients, rebuilds the paths, moves the band buttons and repaints. Painting
 * strokes the stored paths, so coefficients must be computed before paths and paths before
 * painting. The filters are only asked for their magnitude; no audio runs through them here.
 */
#include "gui/StaticRCComponent.h"

#include "core/ParameterIds.h"
#include "core/PluginProcessor.h"

#include <cmath>

namespace
{
constexpr float lowestHz = 10.0f;
constexpr float highestHz = 20000.0f;
constexpr float gridFrequencies[] = { 10.0f, 20.0f, 50.0f, 100.0f, 200.0f, 500.0f, 1000.0f, 2000.0f, 5000.0f, 10000.0f, 20000.0f };

// Band fields read here (model value order of a band).
constexpr int onField = 0, frequencyField = 1, qField = 2, gainField = 3, sideChainLowPassField = 10,
              sideChainHighPassField = 11, fieldsPerBand = 13;

const juce::Colour gridColour { 0xfff5f5f5 };
const juce::Colour labelColour { 0xffd3d3d3 };
const juce::Colour zeroLabelColour { 0xff00ac01 };

// Width of the frequency axis in decades: log10(20000) - log10(10) is about 3.3.
float logSpan()
{
    return std::log10 (highestHz) - std::log10 (lowestHz);
}

// A peak filter's gain factor; -100 dB and below become 1e-5 rather than 0, which no filter design
// can divide by.
float gainFactor (float db)
{
    return std::pow (10.0f, juce::jlimit (-100.0f, 100.0f, db) / 20.0f);
}

// The cast drops decimals, which loses nothing for the grid values: 500 gives "500Hz" and 2000
// gives "2kHz".
juce::String frequencyLabel (float hz)
{
    return hz > 999.0f ? juce::String ((int) (hz / 1000.0f)) + "kHz" : juce::String ((int) hz) + "Hz";
}

// Negative numbers bring their own sign, so only positive ones get a prefix: 6 gives "+6.0", 0
// gives "0.0".
juce::String gainLabel (float db)
{
    return (db > 0.0f ? "+" : "") + juce::String (db, 1);
}

float textWidth (const juce::Font& font, const juce::String& text)
{
    return std::ceil (font.getStringWidthFloat (text));
}
} // namespace

StaticRCComponent::StaticRCComponent (PluginProcessor& p)
    : processor (p)
{
    // Each band starts as a pass-through (b0 = a0 = 1, the rest 0) with a coefficients object of
    // its own, because setCoefficients overwrites that object in place and a shared one would mix
    // the bands.
    for (auto* filters : { &staticFilters, &dynamicFilters })
        for (auto& band : *filters)
            band.filter.coefficients = new juce::dsp::IIR::Coefficients<float> (1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f);

    computeResponseCurves();

    for (auto& button : bandButtons)
    {
        button.addListener (this);
        addAndMakeVisible (button);
    }
}

StaticRCComponent::~StaticRCComponent()
{
    stopTimer();
}

// The selector may be null; band clicks then do nothing.
void StaticRCComponent::setBandSelector (juce::Slider* selector)
{
    bandSelector = selector;
}

//==================================================================================================
double StaticRCComponent::sampleRate() const
{
    // Zero stands for "no usable rate": setCoefficients then switches every band off and the
    // curves become flat lines at 0 dB.
    const auto rate = processor.getSampleRate();
    return std::isfinite (rate) && rate > 0.0 ? rate : 0.0;
}

// Half the height of the gain axis in dB. The lower limit of 1 keeps the divisor in yOfGain away
// from zero, and a non-finite stored value ends up at 1 too.
float StaticRCComponent::gainRange() const
{
    const auto stored = (float) processor.getExtraValue (ids::sourceGainRange, ids::extraType);
    return juce::jlimit (1.0f, 12.0f, std::isfinite (stored) ? stored : 0.0f);
}

// The values lie band after band in one flat array; the gain of band index 2 is at 2 * 13 + 3 =
// 29.
float StaticRCComponent::bandValue (int band, int field) const
{
    return processor.bandModelValues[(size_t) (band * fieldsPerBand + field)].load();
}

void StaticRCComponent::setCoefficients (BandFilter& target, bool on, float frequency, float q, float gainDb) const
{
    const auto rate = curveRate;
    // A band that is off or has unusable values is left out of the product instead of being
    // designed. The frequency must stay below half the rate, so at 44100 Hz a band at 22050 Hz
    // counts as off. Its old coefficients remain in place, which is why readers must check bandOff
    // first.
    target.bandOff = ! on || rate <= 0.0 || ! std::isfinite (frequency) || ! std::isfinite (q) || ! std::isfinite (gainDb)
                     || frequency <= 0.0f || frequency >= (float) (rate * 0.5) || q <= 0.0f;

    if (! target.bandOff)
        *target.filter.coefficients = juce::dsp::IIR::ArrayCoefficients<float>::makePeakFilter (rate, frequency, q, gainFactor (gainDb));
}

void StaticRCComponent::computeResponseCurves()
{
    // The rate is read once per pass, so the filter design and the later magnitude lookup in
    // responsePoints use the same one even if the processor's rate changes in between.
    curveRate = sampleRate();

    for (int b = 0; b < numBands; ++b)
    {
        const auto on = bandValue (b, onField) > 0.5f;
        const auto frequency = bandValue (b, frequencyField);
        const auto q = bandValue (b, qField);

        setCoefficients (staticFilters[(size_t) b], on, frequency, q, bandValue (b, gainField));
        // Only the gain differs from the static filter, so the two curves coincide wherever the
        // reported gain equals the set one.
        setCoefficients (dynamicFilters[(size_t) b], on, frequency, q, (float) processor.bands[(size_t) b].getBandGainDb());
    }
}

// Yields at most one point per whole pixel of plot width, from left to right, and none when the
// plot has no area.
std::vector<juce::Point<float>> StaticRCComponent::responsePoints (const std::array<BandFilter, numBands>& filters) const
{
    const auto plot = plotArea();
    const auto n = (int) plot.getWidth();
    std::vector<juce::Point<float>> points;

    if (n <= 0 || plot.getHeight() <= 0.0f)
        return points;

    points.reserve ((size_t) n);

    for (int i = 0; i < n; ++i)
    {
        // Equal pixel steps are equal frequency ratios: i = 0 gives 10 Hz and i = n / 2 about 447
        // Hz, the geometric middle of 10 and 20000.
        const auto hz = std::pow (10.0, std::log10 ((double) lowestHz) + (double) logSpan() * i / n);

        // The response is defined below half the rate only; the curve ends there.
        if (curveRate > 0.0 && hz >= curveRate * 0.5)
            break;

        // Multiplying the magnitudes is the same as adding the bands' dB values, as for filters in
        // series. With all bands off it stays 1, which is 0 dB.
        double magnitude = 1.0;

        for (const auto& band : filters)
            if (! band.bandOff)
                magnitude *= band.filter.coefficients->getMagnitudeForFrequency (hz, curveRate);

        // The floor of -100 dB also covers a magnitude of zero, whose logarithm would be minus
        // infinity.
        const auto db = magnitude > 0.0 ? juce::jmax (-100.0, 20.0 * std::log10 (magnitude)) : -100.0;

        if (std::isfinite (db))
            points.push_back ({ plot.getX() + (float) i, yOfGain ((float) db) });
    }

    return points;
}

void StaticRCComponent::rebuildCurvePaths()
{
    const auto staticPoints = responsePoints (staticFilters);
    const auto dynamicPoints = responsePoints (dynamicFilters);

    auto trace = [] (juce::Path& path, const std::vector<juce::Point<float>>& points)
    {
        path.clear();

        for (size_t i = 0; i < points.size(); ++i)
        {
            if (i == 0)
                path.startNewSubPath (points[i]);
            else
                path.lineTo (points[i]);
        }
    };

    trace (staticCurve, staticPoints);
    trace (dynamicCurve, dynamicPoints);

    // The region between the curves: along the dynamic curve and back along the static one.
    curveGap.clear();

    // An outline needs both curves; otherwise the gap stays the empty path cleared above.
    if (! staticPoints.empty() && ! dynamicPoints.empty())
    {
        trace (curveGap, dynamicPoints);

        // Walking the static curve from right to left joins the ends that lie next to each other.
        // Left to right, the outline would cut diagonally across the plot.
        for (auto point = staticPoints.rbegin(); point != staticPoints.rend(); ++point)
            curveGap.lineTo (*point);

        curveGap.closeSubPath();
    }

    // The buttons depend on band frequency and plot size, so they are placed again on every timer
    // tick and every resize.
    placeBandButtons();
}

void StaticRCComponent::placeBandButtons()
{
    const auto plot = plotArea();
    const auto width = plot.getWidth() * 0.05f;

    for (int b = 0; b < numBands; ++b)
    {
        const auto frequency = bandValue (b, frequencyField);
        auto& button = bandButtons[(size_t) b];
        // This visibility also decides whether paintBandMarker draws the band. The bounds set
        // below stay finite even for a bad frequency, because xOfFrequency answers with the left
        // edge.
        button.setVisible (std::isfinite (frequency) && frequency > 0.0f && width > 0.0f);
        button.setBounds (juce::Rectangle<float> (xOfFrequency (frequency) - width * 0.5f, plot.getHeight() * 0.9f, width,
                                                  plot.getHeight() * 0.15f)
                              .toNearestInt());
    }
}

//==================================================================================================
juce::Rectangle<float> StaticRCComponent::plotArea() const
{
    // Leaves 20 pixels on the left and right, 16 above for the frequency labels and 6 below. The
    // size never goes negative, so a tiny component gives an empty plot.
    return { 20.0f, 16.0f, juce::jmax (0.0f, (float) getWidth() - 40.0f), juce::jmax (0.0f, (float) getHeight() - 22.0f) };
}

float StaticRCComponent::xOfFrequency (float hz) const
{
    const auto plot = plotArea();

    if (! std::isfinite (hz) || hz <= 0.0f)
        return plot.getX();

    // 100 Hz is one decade above the lowest frequency, so it lands at 1 / 3.3, about 30 percent of
    // the width. Frequencies beyond the axis stick to its edges.
    const auto x = plot.getX() + (std::log10 (hz) - std::log10 (lowestHz)) / logSpan() * plot.getWidth();
    return juce::jlimit (plot.getX(), plot.getRight(), x);
}

float StaticRCComponent::yOfGain (float db) const
{
    const auto plot = plotArea();
    const auto e = gainRange();
    // Maps -e to the bottom, 0 to the middle and +e to the top. With a range of 12 and a plot from
    // y = 16 to 216, 6 dB gives 216 - 18 * 200 / 24 = 66.
    const auto y = plot.getBottom() + (db + e) * (plot.getY() - plot.getBottom()) / (2.0f * e);
    return juce::jlimit (plot.getY(), plot.getBottom(), y);
}

void StaticRCComponent::resized()
{
    // A path stores three elements for each line point: a marker, x and y.
    const auto elements = (size_t) juce::jmax (0, getWidth()) * 3;
    staticCurve.preallocateSpace ((int) elements);
    dynamicCurve.preallocateSpace ((int) elements);
    rebuildCurvePaths();
}

void StaticRCComponent::visibilityChanged()
{
    updateTimer();
}

// Whether the component is showing depends on its parents too, so a move to another parent needs
// the same check as a visibility change.
void StaticRCComponent::parentHierarchyChanged()
{
    updateTimer();
}

void StaticRCComponent::updateTimer()
{
    if (isShowing())
    {
        // Starting a running timer again would restart its interval, so a running one is left
        // alone.
        if (! isTimerRunning())
            startTimer (refreshMs);
    }
    else
    {
        stopTimer();
    }
}

void StaticRCComponent::timerCallback()
{
    computeResponseCurves();
    rebuildCurvePaths();
    repaint();
}

void StaticRCComponent::buttonClicked (juce::Button* button)
{
    for (int b = 0; b < numBands; ++b)
        if (button == &bandButtons[(size_t) b] && bandSelector != nullptr)
            bandSelector->setValue (b + 1, juce::sendNotification);
}

//==================================================================================================
void StaticRCComponent::paint (juce::Graphics& g)
{
    // The grid must come first, since it fills the whole component with black.
    paintGrid (g);
    paintSideChainSpan (g);

    g.setColour (juce::Colour (0xffff0000));
    g.strokePath (dynamicCurve, juce::PathStrokeType (2.0f));
    paintAxisLabels (g);
    g.setColour (juce::Colours::white);
    g.strokePath (staticCurve, juce::PathStrokeType (2.0f));
    g.setColour (juce::Colour (0xffff0000).withAlpha ((juce::uint8) 0x80));
    g.fillPath (curveGap);

    for (int b = 0; b < numBands; ++b)
        paintBandMarker (g, b, juce::Colours::white);

    const auto selected = (int) processor.bandSelectValue.load();

    // The selected band is drawn a second time, after all the others, so its marker is on top
    // where markers overlap. A value outside 1 to numBands selects none.
    if (selected >= 1 && selected <= numBands)
        paintBandMarker (g, selected - 1, juce::Colours::white.withAlpha ((juce::uint8) 0xe6));

    g.setColour (juce::Colour (0xffffa500));
    g.drawRoundedRectangle (juce::Rectangle<float> (20.0f, 12.0f, (float) getWidth() - 40.0f, (float) getHeight() - 14.0f), 4.0f, 1.0f);
}

void StaticRCComponent::paintGrid (juce::Graphics& g) const
{
    const auto plot = plotArea();
    const auto e = gainRange();
    g.fillAll (juce::Colours::black);
    g.setColour (gridColour);

    for (const auto hz : gridFrequencies)
        g.fillRect (juce::Rectangle<float> (xOfFrequency (hz), plot.getY(), 1.0f, plot.getHeight()));

    // Five lines at fixed fractions of the range; a range of 6 gives -6, -3, 0, 3 and 6 dB.
    for (const auto db : { -e, -e * 0.5f, 0.0f, e * 0.5f, e })
        g.fillRect (juce::Rectangle<float> (plot.getX(), yOfGain (db), plot.getWidth(), 1.0f));
}

void StaticRCComponent::paintSideChainSpan (juce::Graphics& g) const
{
    const auto selected = (int) processor.bandSelectValue.load();

    if (selected < 1 || selected > numBands)
        return;

    const auto band = selected - 1;
    const auto highPass = bandValue (band, sideChainHighPassField);
    const auto lowPass = bandValue (band, sideChainLowPassField);

    // xOfFrequency would put such values at the left edge and show a span that does not exist, so
    // nothing is drawn.
    if (! std::isfinite (highPass) || ! std::isfinite (lowPass) || highPass <= 0.0f || lowPass <= 0.0f)
        return;

    const auto plot = plotArea();
    const auto first = xOfFrequency (highPass);
    const auto second = xOfFrequency (lowPass);
    // If the low-pass lies below the high-pass, the width becomes 0: both edge lines still appear,
    // but the area between them is not filled.
    const juce::Rectangle<float> span (first, plot.getY(), juce::jlimit (0.0f, plot.getWidth(), second - first), plot.getHeight());

    g.setColour (labelColour);
    g.fillRect (juce::Rectangle<float> (first, plot.getY(), 1.0f, plot.getHeight()));
    g.fillRect (juce::Rectangle<float> (second, plot.getY(), 1.0f, plot.getHeight()));
    g.setColour (bandColours[(size_t) band].withAlpha (0.4f));
    g.fillRect (span);

    const auto fontHeight = plot.getHeight() * 0.1f;
    g.setColour (juce::Colours::white);
    g.setFont (juce::Font (fontHeight));
    // Three font heights and up to three lines let the caption wrap when the span is narrow.
    g.drawFittedText ("SC AREA", span.withHeight (fontHeight * 3.0f).toNearestInt(), juce::Justification::centredTop, 3);
}

void StaticRCComponent::paintAxisLabels (juce::Graphics& g) const
{
    const juce::Font font (10.0f);
    g.setFont (font);
    g.setColour (labelColour);

    for (const auto hz : gridFrequencies)
    {
        const auto text = frequencyLabel (hz);
        const auto width = textWidth (font, text);
        g.drawText (text, juce::Rectangle<float> (xOfFrequency (hz) - width * 0.5f, 1.0f, width, 10.0f), juce::Justification::centred, false);
    }

    const auto e = gainRange();

    for (const auto db : { -e, -e * 0.5f, 0.0f, e * 0.5f, e })
    {
        const auto text = gainLabel (db);
        const auto width = textWidth (font, text);
        // The exact comparison works because the middle entry of the list is the literal 0.
        g.setColour (db == 0.0f ? zeroLabelColour : labelColour);
        g.drawText (text, juce::Rectangle<float> ((float) getWidth() - width, yOfGain (db) - 5.0f, width, 10.0f),
                    juce::Justification::centredLeft, false);
    }
}

void StaticRCComponent::paintBandMarker (juce::Graphics& g, int band, juce::Colour numberColour) const
{
    const auto& button = bandButtons[(size_t) band];

    if (! button.isVisible())
        return;

    const auto area = button.getBounds().toFloat();
    const auto corner = area.getHeight() * 0.3f;
    g.setColour (juce::Colours::black);
    // The black base keeps the curves and grid from showing through if the band colour is
    // translucent.
    g.fillRoundedRectangle (area, corner);
    g.setColour (bandColours[(size_t) band]);
    g.fillRoundedRectangle (area, corner);
    g.setColour (numberColour);
    g.setFont (juce::Font (plotArea().getHeight() * 0.13f));
    g.drawText (juce::String (band + 1), area, juce::Justification::centred, false);
}
