/*
 * Implements the render command. The whole input WAV is read into memory, and the plug-in is
 * loaded with its main bus set to the file's channel count. Settings are applied, and the audio
 * goes through the plug-in offline in blocks, in place. The result is written as a 32-bit WAV
 * through a temporary file, followed by one summary line. A sample rate given in the arguments
 * replaces the file's rate for the plug-in and for the output header, and the samples themselves
 * are not resampled.
 */
#include "PluginHost.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <limits>

namespace velkhost
{
namespace
{
// One decoded file: every channel in a single buffer, plus the rate from its header.
struct Recording
{
    juce::AudioBuffer<float> audio;
    double sampleRate = 0.0;
};

Recording readWav (const juce::File& file)
{
    if (! file.existsAsFile())
        fail ("no such file: " + file.getFullPathName());

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (
        wav.createReaderFor (new juce::FileInputStream (file), true));

    if (reader == nullptr)
        fail ("not a readable WAV file: " + file.getFullPathName());

    // AudioBuffer sizes are int, so longer files are rejected instead of truncated; a file with no
    // channels has nothing to process.
    if (reader->lengthInSamples > std::numeric_limits<int>::max() || reader->numChannels == 0)
        fail ("unsupported WAV file: " + file.getFullPathName());

    Recording recording;
    recording.sampleRate = reader->sampleRate;
    recording.audio.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);

    if (! reader->read (&recording.audio, 0, recording.audio.getNumSamples(), 0, true, true))
        fail ("could not read " + file.getFullPathName());

    return recording;
}

void writeFloatWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate)
{
    // Written beside the target and moved over it, so a failed render never leaves half a file.
    juce::TemporaryFile temporary (file);

    {
        // The inner scope destroys the writer, which flushes and closes the temporary file before
        // it is moved over the target.
        auto stream = std::make_unique<juce::FileOutputStream> (temporary.getFile());
        if (! stream->openedOk())
            fail ("cannot write " + temporary.getFile().getFullPathName());

        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (stream.get(), sampleRate, (unsigned int) audio.getNumChannels(), 32, {}, 0));

        if (writer == nullptr)
            fail ("cannot write a 32-bit float WAV with " + juce::String (audio.getNumChannels()) + " channels");

        // The writer now owns the stream; had createWriterFor failed, the unique_ptr would still
        // have deleted it.
        stream.release();

        if (! writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()))
            fail ("write failed: " + file.getFullPathName());
    }

    // Reached only after a complete write. Any earlier fail unwinds through TemporaryFile, which
    // removes the temporary.
    if (! temporary.overwriteTargetFileWithTemporary())
        fail ("cannot replace " + file.getFullPathName());
}

void processInBlocks (juce::AudioPluginInstance& plugin, juce::AudioBuffer<float>& audio, int blockSize)
{
    const auto fileChannels = audio.getNumChannels();
    const auto totalSamples = audio.getNumSamples();

    // The plug-in may have more buses than the file has channels; those stay silent.
    const auto pluginChannels = std::max ({ fileChannels, plugin.getTotalNumInputChannels(),
                                            plugin.getTotalNumOutputChannels() });

    // Sized for the widest of the file, input and output channel counts, so processBlock always
    // gets every channel the plug-in expects.
    juce::AudioBuffer<float> block (pluginChannels, blockSize);
    juce::MidiBuffer midi;

    for (int start = 0; start < totalSamples; start += blockSize)
    {
        // The last block can be shorter: 1000 samples at block size 512 give blocks of 512 and
        // 488.
        const auto numSamples = std::min (blockSize, totalSamples - start);

        // avoidReallocating keeps the first allocation when the final block shrinks. clear then
        // silences the extra channels and whatever the previous block left behind.
        block.setSize (pluginChannels, numSamples, false, false, true);
        block.clear();

        for (int channel = 0; channel < fileChannels; ++channel)
            block.copyFrom (channel, 0, audio, channel, start, numSamples);

        plugin.processBlock (block, midi);
        // Emptied after each block so anything the plug-in wrote into it is not fed back as input
        // to the next one.
        midi.clear();

        // Only the file's channels are copied back, overwriting the input in place; extra plug-in
        // outputs are dropped.
        for (int channel = 0; channel < fileChannels; ++channel)
            audio.copyFrom (channel, start, block, channel, 0, numSamples);
    }
}
} // namespace

int runRender (const Arguments& args)
{
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    // positional holds the bundle, the input file and the output file in that order.
    const auto inputFile = cwd.getChildFile (args.positional[1]);
    const auto outputFile = cwd.getChildFile (args.positional[2]);

    auto recording = readWav (inputFile);
    const auto sampleRate = args.sampleRate.value_or (recording.sampleRate);
    const auto numChannels = recording.audio.getNumChannels();

    PluginLoader loader (args.positional[0]);
    auto plugin = loader.createInstance (sampleRate, args.blockSize);

    // The layout is set before prepareToPlay so the plug-in prepares for the channel count it will
    // actually receive.
    if (! setMainLayout (*plugin, numChannels))
        fail ("the plug-in refuses " + juce::String (numChannels) + " channels in and out");

    plugin->setNonRealtime (true);
    // Settings go in before prepareToPlay, and their set lines print before the render line.
    applySettings (*plugin, args.settings);

    plugin->prepareToPlay (sampleRate, args.blockSize);
    processInBlocks (*plugin, recording.audio, args.blockSize);
    plugin->releaseResources();

    writeFloatWav (outputFile, recording.audio, sampleRate);

    // Summary fields: sample count, channel count, rate used and block size.
    printLine ({ "render", juce::String (recording.audio.getNumSamples()), juce::String (numChannels),
                 juce::String (sampleRate), juce::String (args.blockSize) });
    return exitOk;
}
} // namespace velkhost
