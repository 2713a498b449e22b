/*
 * Reads a whole WAV file into a float buffer and writes a buffer out as 24-bit integer or 32-bit
 * float WAV. Each failed step throws a HostError naming the path.
 */
#include "WavFiles.h"

#include "HostError.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace k407host
{
namespace
{
// AudioBuffer counts samples in an int.
constexpr juce::int64 maximumSamplesPerChannel = std::numeric_limits<int>::max();
} // namespace

WavAudio readWav (const juce::File& file)
{
    const auto path = file.getFullPathName().toStdString();

    if (! file.existsAsFile())
        throw HostError ("input file not found: " + path);

    auto stream = file.createInputStream();

    if (stream == nullptr)
        throw HostError ("cannot open input file: " + path);

    juce::WavAudioFormat wav;
    // The reader takes over the stream, and the true argument has the stream deleted even when no
    // reader can be made.
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (stream.release(), true));

    if (reader == nullptr)
        throw HostError ("not a readable WAV file: " + path);

    // The length is checked before the casts below, which would cut off a count above 2147483647.
    if (reader->numChannels < 1 || reader->sampleRate <= 0.0 || reader->lengthInSamples > maximumSamplesPerChannel)
        throw HostError ("unsupported WAV file (channels, rate or length): " + path);

    WavAudio audio { juce::AudioBuffer<float> ((int) reader->numChannels, (int) reader->lengthInSamples), reader->sampleRate };

    if (! reader->read (&audio.samples, 0, audio.samples.getNumSamples(), 0, true, true))
        throw HostError ("cannot read the samples of " + path);

    return audio;
}

void writeWav (const juce::File& file, const juce::AudioBuffer<float>& samples, double sampleRate, WavSampleFormat format)
{
    const auto path = file.getFullPathName().toStdString();

    // An existing file is deleted first because JUCE's output stream opens one at its end and
    // would append. Deleting a file that does not exist counts as success.
    if (! file.deleteFile())
        throw HostError ("cannot replace output file: " + path);

    auto stream = file.createOutputStream();

    if (stream == nullptr)
        throw HostError ("cannot create output file: " + path);

    // JUCE writes 32-bit WAV data as IEEE floats.
    const int bitsPerSample = format == WavSampleFormat::float32 ? 32 : 24;

    juce::WavAudioFormat wav;
    // The writer gets a raw pointer while the unique_ptr still owns the stream, so a failed
    // creation leaves the stream to be freed here. Only after success is ownership given up, which
    // prevents a double delete.
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), sampleRate,
                                                                          (unsigned int) samples.getNumChannels(),
                                                                          bitsPerSample, {}, 0));

    if (writer == nullptr)
        throw HostError ("cannot write a WAV file with these settings: " + path);

    stream.release(); // the writer owns it now

    if (! writer->writeFromAudioSampleBuffer (samples, 0, samples.getNumSamples()))
        throw HostError ("cannot write output file: " + path);
}
} // namespace k407host
