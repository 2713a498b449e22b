/*
 * Builds a table of scenarios, plays seeded noise through a new processor for each, and condenses
 * the result to levels and picked samples that travel to and from a text file. A render seeds the
 * random sources, prepares, applies its settings, seeds again and then processes block by block.
 * The shared random source and the clock variable below are global, so renders have to run one
 * after another.
 */
#include "reference/ReferenceRenders.h"

#include "core/ParameterIds.h"
#include "core/RandomSource.h"
#include "support/ProcessorHarness.h"
#include "support/TapeMachineTestAccess.h"

#include <cmath>

namespace reference
{
namespace
{
constexpr juce::uint32 seed = 407u;
// A target, not an exact count: the stride is a whole number, so 22050 samples give a stride of 55
// and 401 picks.
constexpr int picksPerChannel = 400;
// Picks are stored as whole multiples of 1e-12, so 0.5 becomes 500000000000. Rounding costs at
// most 5e-13, far below the default tolerance of 1e-9.
constexpr double pickScale = 1.0e12;

// The tape engine's drift clock: milliseconds of rendered audio instead of wall-clock time.
juce::uint32 renderedMilliseconds = 0;

// Handed to the tape engine as a plain function pointer, which can't carry state; that is why the
// time is kept at namespace scope.
juce::uint32 renderClock()
{
    return renderedMilliseconds;
}

// Noise from one fixed seed: loud for the first 40 %, fading to -34 dB by 80 %, then silent, so
// every level snapshot, the dynamics' release and the tails are part of the render.
juce::AudioBuffer<double> makeInput (int channels, int samples)
{
    // One generator serves the channels in turn, so they get different noise, while a mono input
    // equals the first channel of a stereo one at the same rate.
    juce::Random random (seed);
    juce::AudioBuffer<double> input (channels, samples);

    for (int c = 0; c < channels; ++c)
    {
        for (int i = 0; i < samples; ++i)
        {
            const auto t = (double) i / samples;
            // At t = 0.6 the envelope is 0.5 - 0.49 * 0.5 = 0.255, and at 0.8 it reaches 0.01,
            // which is 34 dB below the loud part.
            const auto envelope = t < 0.4 ? 0.5 : (t < 0.8 ? 0.5 - 0.49 * (t - 0.4) / 0.4 : 0.0);
            input.setSample (c, i, envelope * (2.0 * random.nextDouble() - 1.0));
        }
    }

    return input;
}

// Has to come before prepare, because JUCE expects the bus layout to change only while processing
// is stopped.
void setMono (ProcessorHarness& h)
{
    juce::AudioProcessor::BusesLayout mono;
    mono.inputBuses.add (juce::AudioChannelSet::mono());
    mono.outputBuses.add (juce::AudioChannelSet::mono());
    h.processor->setBusesLayout (mono);
}

// Resets the clock along with the random sources. A new source of randomness in the processor
// needs its seed here too, or renders stop repeating.
void seedEverything (ProcessorHarness& h)
{
    RandomSource::shared().seed (seed);
    seedRandomJitter ((juce::int64) seed);
    TapeMachineTestAccess (h.processor->tapeEngine).makeRepeatable ((juce::int64) seed, &renderClock);
    renderedMilliseconds = 0;
}

std::vector<Scenario> makeScenarios()
{
    auto at = [] (double rate, int block) { Scenario s; s.rate = rate; s.block = block; return s; };
    std::vector<Scenario> list;
    // The name is the key of the reference map and the rest of a line in the file, so it has to be
    // unique and free of line breaks.
    auto add = [&list] (juce::String name, Scenario s, std::vector<Setting> settings)
    {
        s.name = name;
        s.settings = std::move (settings);
        list.push_back (std::move (s));
    };

    add ("defaults", {}, {});
    add ("thru", {}, { { ids::tapeSwitch, 1.0f } });
    add ("formula 900 at 15", {}, { { ids::tapeFormula, 1.0f } });
    add ("formula 456 at 30", {}, { { ids::tapeIps, 1.0f } });
    add ("formula 900 at 30", {}, { { ids::tapeFormula, 1.0f }, { ids::tapeIps, 1.0f } });
    add ("delay with feedback", {}, { { ids::delayOn, 1.0f }, { ids::delayIps, 2.0f }, { ids::delayFeedback, 80.0f },
                                      { ids::delayOffset, 3.0f }, { ids::delayBlend, 70.0f } });
    add ("lo-fi", {}, { { ids::loFiOn, 1.0f }, { ids::loFiRange, 4.0f } });
    add ("fast modulation", {}, { { ids::modulationMode, 0.0f }, { ids::wow, 60.0f }, { ids::flutter, 40.0f } });
    add ("flange", {}, { { ids::flange, 1.0f } });
    add ("hiss", {}, { { ids::hissDim, 0.0f }, { ids::hiss, 70.0f } });
    add ("input +12 dB", {}, { { ids::inputGain, 12.0f } });
    add ("shelves and bias", {}, { { ids::lowShelfGain, 6.0f }, { ids::highShelfGain, -4.0f }, { ids::shelfPosition, 1.0f },
                                   { ids::lowBias, -5.0f }, { ids::highBias, 7.0f }, { ids::widener, 0.0f } });
    add ("polarity, mix and output", {}, { { ids::polarity, 1.0f }, { ids::mix, 60.0f }, { ids::outputGain, -6.0f } });
    add ("44.1 kHz", at (44100.0, 512), {});
    add ("96 kHz", at (96000.0, 512), {});
    add ("192 kHz", at (192000.0, 1024), {});
    add ("44.1 kHz in blocks of 16", at (44100.0, 16), {});
    add ("44.1 kHz in blocks of 1", at (44100.0, 1), {});

    Scenario mono;
    mono.channels = 1;
    add ("mono", mono, {});

    Scenario switches;
    // With 24000 samples in blocks of 512 there are 47 blocks, so the switches fall at blocks 11,
    // 23 and 35. Each stays on once set, so the later ones act on top of the earlier.
    switches.beforeBlock = [] (ProcessorHarness& h, int index, int count)
    {
        if (index == count / 4)
            h.set (ids::tapeFormula, 1.0f);
        else if (index == count / 2)
            h.set (ids::tapeIps, 1.0f);
        else if (index == 3 * count / 4)
            h.set (ids::tapeSwitch, 1.0f);
    };
    add ("switches during the render", switches, {});

    Scenario automation = at (48000.0, 128);
    automation.beforeBlock = [] (ProcessorHarness& h, int index, int)
    {
        // One cycle takes 37 blocks of 128 samples, about 99 ms, so the 188 blocks hold some five
        // cycles. Sine and cosine keep the two parameters a quarter cycle apart.
        const auto phase = juce::MathConstants<float>::twoPi * (float) index / 37.0f;
        h.set (ids::inputGain, 6.0f * std::sin (phase));
        h.set (ids::highBias, 8.0f * std::cos (phase));
    };
    add ("automation every block", automation, {});

    return list;
}
} // namespace

const std::vector<Scenario>& scenarios()
{
    static const auto list = makeScenarios();
    return list;
}

juce::AudioBuffer<double> render (const Scenario& scenario)
{
    ProcessorHarness h;

    if (scenario.channels == 1)
        setMono (h);

    seedEverything (h);
    h.prepare (scenario.rate, scenario.block).switchWithoutFades();

    for (const auto& setting : scenario.settings)
    {
        if (setting.id == ids::mix)
            h.processor->parameterChanged (setting.id, setting.value);
        else
            h.set (setting.id, setting.value);
    }

    // Seeded a second time so that random numbers drawn while preparing and applying settings
    // don't shift the sequence the render starts with.
    seedEverything (h);
    const auto samples = (int) (scenario.rate / 2.0);
    auto output = makeInput (scenario.channels, samples);
    // Rounded up to include a short last block: 24000 samples in blocks of 512 make 46 full blocks
    // and one of 448.
    const auto numBlocks = (samples + scenario.block - 1) / scenario.block;

    for (int index = 0; index < numBlocks; ++index)
    {
        if (scenario.beforeBlock)
            scenario.beforeBlock (h, index, numBlocks);

        const auto start = index * scenario.block;
        const auto length = juce::jmin (scenario.block, samples - start);
        // The chunk refers to the output's own memory, so processing replaces the input in place
        // and nothing has to be copied back.
        juce::AudioBuffer<double> chunk (output.getArrayOfWritePointers(), scenario.channels, start, length);
        h.processor->processBlock (chunk, h.midi);
        // Updated after the block, so a block sees the time at which it starts. It is computed
        // from the total position because adding up truncated steps would fail: one sample at 44.1
        // kHz lasts 0.023 ms and would count as 0.
        renderedMilliseconds = (juce::uint32) ((double) (start + length) * 1000.0 / scenario.rate);
    }

    return output;
}

Reference summarise (const juce::AudioBuffer<double>& output)
{
    Reference r;
    r.numSamples = output.getNumSamples();
    // The lower limit of 1 keeps the picking loop moving when there are fewer than 400 samples.
    r.stride = juce::jmax (1, r.numSamples / picksPerChannel);

    for (int c = 0; c < output.getNumChannels(); ++c)
    {
        r.levels.push_back (output.getRMSLevel (c, 0, r.numSamples));
        auto& picks = r.picks.emplace_back();

        for (int i = r.stride / 3; i < r.numSamples; i += r.stride)
            picks.push_back (output.getSample (c, i));
    }

    return r;
}

// The map sorts by name, so reordering the table leaves the text unchanged. Each channel writes a
// level line and then a picks line, and only this order ties them to the channel.
juce::String format (const std::map<juce::String, Reference>& references)
{
    juce::String text;
    text << "# Reference renders of the plug-in's sound (tools/reference). Regenerate with\n"
         << "# bash scripts/reference-renders.sh\n";

    for (const auto& [name, r] : references)
    {
        text << "scenario " << name << "\n"
             << "samples " << r.numSamples << " stride " << r.stride << "\n";

        for (size_t c = 0; c < r.levels.size(); ++c)
        {
            text << "level " << juce::String (r.levels[c], 15) << "\n" << "picks";

            for (const auto x : r.picks[c])
                text << " " << (juce::int64) std::llround (x * pickScale);

            text << "\n";
        }
    }

    return text;
}

// Lines before the first scenario, such as the header, and lines with an unknown first word are
// skipped. A repeated scenario name adds its channels to the existing entry.
std::map<juce::String, Reference> parse (const juce::String& text)
{
    std::map<juce::String, Reference> references;
    Reference* current = nullptr;

    for (const auto& line : juce::StringArray::fromLines (text))
    {
        auto tokens = juce::StringArray::fromTokens (line, " ", "");

        // The name is cut from the whole line, not from the tokens, because names contain spaces.
        // The pointer stays valid as further scenarios are added, since a std::map doesn't move
        // its elements.
        if (line.startsWith ("scenario "))
            current = &references[line.fromFirstOccurrenceOf ("scenario ", false, false)];
        else if (current == nullptr || tokens.isEmpty())
            continue;
        else if (tokens[0] == "samples" && tokens.size() == 4)
        {
            current->numSamples = tokens[1].getIntValue();
            current->stride = tokens[3].getIntValue();
        }
        else if (tokens[0] == "level" && tokens.size() == 2)
            current->levels.push_back (tokens[1].getDoubleValue());
        else if (tokens[0] == "picks")
        {
            auto& picks = current->picks.emplace_back();

            for (int i = 1; i < tokens.size(); ++i)
                picks.push_back ((double) tokens[i].getLargeIntValue() / pickScale);
        }
    }

    return references;
}
} // namespace reference
