// Drives the built VST3 through tools/velk-host, the way a DAW loads it: nothing here links the plug-in's code
// into the hosted instance, so these catch what only shows up across the VST3 boundary.

#include <juce_audio_formats/juce_audio_formats.h>
#include <gtest/gtest.h>

#include "support/CaseNames.h"
#include "support/TemporaryFolder.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// Everything one run of the host tool produced. exitCode stays -1 unless the process started and
// finished within the wait. text is the raw output, and records is that output split into lines of
// tab-separated fields, with the record's key as the first field.
struct HostRun
{
    int exitCode = -1;
    std::vector<juce::StringArray> records;
    juce::String text;

    // The records of one kind, each without its leading key.
    std::vector<juce::StringArray> all (const juce::String& key) const
    {
        std::vector<juce::StringArray> found;
        // Each record is copied by value, so removing its key leaves records untouched for later
        // calls.
        for (auto record : records)
            if (record[0] == key)
            {
                record.remove (0);
                found.push_back (record);
            }
        return found;
    }

    juce::String value (const juce::String& key) const
    {
        const auto found = all (key);
        // Returns the first field after the key of the first matching record, or an empty string
        // when no record has that key; a record holding only its key also yields an empty string.
        return found.empty() ? juce::String() : found.front()[0];
    }
};

HostRun runHost (juce::StringArray args, int streams = juce::ChildProcess::wantStdOut)
{
    // The tool's path goes first, which turns args into a full command line.
    args.insert (0, VELK_HOST_PATH);

    HostRun run;
    juce::ChildProcess process;
    // If the process cannot start, the run comes back with exit code -1 and no records, so each
    // test's exit-code assertion fails with empty text.
    if (! process.start (args, streams))
        return run;

    // All output is read until the process closes it, and the exit code is taken only if the
    // process ends within 60 seconds.
    run.text = process.readAllProcessOutput();
    if (process.waitForProcessToFinish (60000))
        run.exitCode = (int) process.getExitCode();

    // Blank lines are dropped, and each line is split on tabs only, with no quote characters, so
    // spaces and quotes inside a field survive intact.
    for (const auto& line : juce::StringArray::fromLines (run.text))
        if (line.isNotEmpty())
            run.records.push_back (juce::StringArray::fromTokens (line, "\t", ""));

    return run;
}

// JUCE publishes each parameter to VST3 hosts under a hash of its string ID. Hosts keep automation and
// sessions under that number, so renaming an ID silently breaks every saved project.
juce::String vst3Id (const char* id) { return juce::String ((juce::uint32) juce::String (id).hashCode() & 0x7fffffffu); }

// The parameter the VST3 wrapper adds when the processor offers no bypass parameter of its own ('byps').
const juce::String wrapperBypassId = juce::String (0x62797073u);

constexpr double sineRate = 48000.0;
constexpr int sineLength = 24000;

// Half a second of 440 Hz at -6 dBFS, stored as 24-bit integers so the tool's float output is a real conversion.
juce::AudioBuffer<float> writeSineWav (const juce::File& file, int channels)
{
    juce::AudioBuffer<float> sine (channels, sineLength);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < sineLength; ++i)
            sine.setSample (ch, i, 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * 440.0 * i / sineRate));

    auto stream = std::make_unique<juce::FileOutputStream> (file);
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (stream.get(), sineRate, (unsigned int) channels, 24, {}, 0));

    // On failure the stream is still owned by its unique_ptr and is closed here. The empty buffer
    // tells the caller that nothing was written.
    if (writer == nullptr)
        return {};

    // Once the writer exists it owns the stream, so the unique_ptr gives the stream up rather than
    // deleting it a second time.
    stream.release();
    // A failed write also returns an empty buffer, which callers catch by checking its channel
    // count.
    return writer->writeFromAudioSampleBuffer (sine, 0, sineLength) ? sine : juce::AudioBuffer<float>();
}

// A fresh folder per test for the WAV files, removed afterwards.
class WithTemporaryFolder : public ::testing::Test
{
protected:
    void SetUp() override { folder = makeTemporaryFolder ("velk-host-test"); }

    // Runs even after a failed assertion, so no test leaves its files behind.
    void TearDown() override { folder.deleteRecursively(); }

    juce::File folder;
};
} // namespace

//==============================================================================
class HostInfo : public ::testing::Test
{
protected:
    // The info command runs once for the whole suite, and every HostInfo test reads that same
    // result.
    static void SetUpTestSuite() { info = runHost ({ "info", VELK_VST3_PATH }); }
    // Emptied here rather than at exit, where the framework's leak check has already counted it.
    static void TearDownTestSuite() { info = {}; }

    static inline HostRun info;
};

TEST_F (HostInfo, IdentifiesThePlugin)
{
    // Each test checks the exit code itself, because a failed run still leaves a result, with no
    // records, for the other tests to read.
    ASSERT_EQ (info.exitCode, 0) << info.text;

    EXPECT_EQ (info.value ("name"), "VELK");
    EXPECT_EQ (info.value ("vendor"), "zarnok");
    EXPECT_EQ (info.value ("version"), "1.5.4");
    EXPECT_TRUE (info.value ("category").contains ("Dynamics")) << info.value ("category");
    EXPECT_EQ (info.value ("editor"), "yes");
}

TEST_F (HostInfo, OffersTheMainLayoutsAHostMayAskFor)
{
    ASSERT_EQ (info.exitCode, 0) << info.text;

    struct Case
    {
        const char* in;
        const char* out;
        const char* accepted;
    };

    // VST3 lets a host switch a bus off whenever it likes: JUCE's wrapper agrees and feeds the plug-in silence
    // instead, so a disabled input is accepted here even though the processor itself refuses that layout.
    const Case cases[] = { { "stereo", "stereo", "yes" }, { "mono", "mono", "yes" },     { "mono", "stereo", "no" },
                           { "stereo", "mono", "no" },    { "disabled", "stereo", "yes" } };

    // Each layout record holds the input, output and accepted fields. The count must match
    // exactly, so an extra or a missing layout fails before any case is looked up.
    const auto layouts = info.all ("layout");
    ASSERT_EQ (layouts.size(), std::size (cases));

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.in) + " -> " + c.out);
        // Cases are matched by input and output rather than by position, so the tool may list
        // layouts in any order.
        const auto match = std::find_if (layouts.begin(), layouts.end(), [&] (const auto& layout)
                                         { return layout[0] == c.in && layout[1] == c.out; });
        ASSERT_NE (match, layouts.end());
        EXPECT_EQ ((*match)[2], c.accepted);
    }
}

TEST_F (HostInfo, PublishesOurParametersInOrderWithTheirTexts)
{
    ASSERT_EQ (info.exitCode, 0) << info.text;

    struct Expected
    {
        const char* id;
        const char* name;
        const char* label;
        const char* defaultText;
    };

    const Expected expected[] = {
        { "bypassOn", "Bypass", "", "Off" },
        { "inputGain", "Input", "dB", "0.00 dB" },
        { "outputGain", "Output", "dB", "0.00 dB" },
        { "velkCompression", "Compression", "%", "50%" },
        { "velkOutput", "Level", "dB", "0.00 dB" },
        { "limiterButton", "Limiter Mode", "", "Off" },
        { "channelMode", "Channel Mode (ignored in mono)", "", "Stereo" },
        { "hpfHz", "HPF", "Hz", "Off" },
        { "lpfHz", "LPF", "Hz", "Off" },
        { "filterButton", "Filters Placement", "", "Pre Pedal" },
        { "wetPolarity", "Phase Flip", "", "Off" },
        { "msDelayForPhase", "Delay (ms)", "ms", "0.00 ms" },
        { "globalMix", "Global Mix", "%", "100%" },
    };
    // numOurs is 13, the number of parameters the processor declares itself.
    constexpr auto numOurs = std::size (expected);

    const auto params = info.all ("param");
    // The tool may list exactly these parameters, or these plus one that the VST3 wrapper appends.
    ASSERT_TRUE (params.size() == numOurs || params.size() == numOurs + 1) << info.text;

    for (size_t i = 0; i < numOurs; ++i)
    {
        SCOPED_TRACE (expected[i].id);
        // Records are checked by position, so the published order must equal the order of the list
        // above.
        const auto& p = params[i];
        // The five fields are the index, the hashed VST3 id, the name, the label and the default
        // text.
        ASSERT_EQ (p.size(), 5);
        EXPECT_EQ (p[0], juce::String (i));
        EXPECT_EQ (p[1], vst3Id (expected[i].id));
        EXPECT_EQ (p[2], expected[i].name);
        EXPECT_EQ (p[3], expected[i].label);
        EXPECT_EQ (p[4], expected[i].defaultText);
    }

    // When present, the wrapper's parameter is the last record, and the tool's bypass record must
    // name its index, which is 13 here.
    if (params.size() > numOurs)
    {
        const auto& wrapperBypass = params.back();
        EXPECT_EQ (wrapperBypass[1], wrapperBypassId);
        EXPECT_EQ (wrapperBypass[2], "Bypass");
        EXPECT_EQ (wrapperBypass[4], "Off");
        EXPECT_EQ (info.value ("bypass"), juce::String (numOurs)) << "the host's bypass is the wrapper's";
    }
}

//==============================================================================
TEST (HostState, RestoresEveryParameterThroughTheHostsSavedState)
{
    struct Setting
    {
        const char* option;
        const char* id;
        const char* value;
        const char* restoredText;
    };

    // Every parameter away from its default, typed the way a user types into a host's parameter field,
    // and the switches by their normalised host value.
    const Setting settings[] = {
        { "--set-normalised", "bypassOn", "1", "On" },
        { "--set", "inputGain", "-6.5", "-6.50 dB" },
        { "--set", "outputGain", "3.25 dB", "3.25 dB" },
        { "--set", "velkCompression", "73%", "73%" },
        { "--set", "velkOutput", "-4", "-4.00 dB" },
        { "--set", "limiterButton", "Aggro", "Aggro" },
        { "--set-normalised", "channelMode", "1", "Dual Mono" },
        { "--set", "hpfHz", "120", "120 Hz" },
        { "--set", "lpfHz", "8000 Hz", "8000 Hz" },
        { "--set-normalised", "filterButton", "1", "Post Pedal" },
        { "--set", "wetPolarity", "On", "On" },
        { "--set", "msDelayForPhase", "2.5", "2.50 ms" },
        { "--set", "globalMix", "40", "40%" },
    };

    // Each setting adds its option followed by an id=value pair, for example --set inputGain=-6.5.
    juce::StringArray args { "state", VELK_VST3_PATH };
    for (const auto& s : settings)
        args.addArray (juce::StringArray { s.option, juce::String (s.id) + "=" + s.value });

    const auto run = runHost (args);
    ASSERT_EQ (run.exitCode, 0) << run.text;
    ASSERT_FALSE (run.records.empty());
    // The final record contains no tabs, so its whole line is field 0.
    EXPECT_EQ (run.records.back()[0], "state: OK");

    const auto params = run.all ("param");
    // There must be at least one record per setting; a parameter added by the wrapper may make one
    // more.
    ASSERT_GE (params.size(), std::size (settings));

    for (const auto& p : params)
    {
        SCOPED_TRACE (p.joinIntoString (" | "));
        // Every parameter record has eight fields. Fields 3 and 4 must agree, fields 5 and 6 must
        // agree, and the last field must read ok, for the set parameters and for any others.
        ASSERT_EQ (p.size(), 8);
        EXPECT_EQ (p[3], p[4]);
        EXPECT_EQ (p[5], p[6]);
        EXPECT_EQ (p[7], "ok");
    }

    for (const auto& s : settings)
    {
        SCOPED_TRACE (s.id);
        // Records are found by the hashed VST3 id, not by their position.
        const auto match = std::find_if (params.begin(), params.end(), [&] (const auto& p) { return p[1] == vst3Id (s.id); });
        ASSERT_NE (match, params.end());
        // Field 6 must equal the text the setting should produce once restored, for example 73%
        // for velkCompression.
        EXPECT_EQ ((*match)[6], s.restoredText);
    }
}

//==============================================================================
struct RenderCase
{
    const char* name;
    int channels;
    int blockSize;
    std::vector<const char*> options;
    double expectedRate;
    // Turns on the extra check on the short last block.
    bool outputTurnedDown = false;
};

class HostRender : public WithTemporaryFolder, public ::testing::WithParamInterface<RenderCase>
{
};

TEST_P (HostRender, WritesTheWholeFileAsFloat)
{
    const auto& c = GetParam();
    const auto input = folder.getChildFile ("in.wav"), output = folder.getChildFile ("out.wav");
    // The same sine is kept in memory so the rendered tail can be compared against it.
    const auto sine = writeSineWav (input, c.channels);
    // A failed write yields an empty buffer, so this stops the test before the tool is run.
    ASSERT_EQ (sine.getNumChannels(), c.channels);

    juce::StringArray args { "render",      VELK_VST3_PATH, input.getFullPathName(), output.getFullPathName(),
                             "--block",     juce::String (c.blockSize) };
    for (auto* option : c.options)
        args.add (option);

    const auto run = runHost (args);
    ASSERT_EQ (run.exitCode, 0) << run.text;

    juce::WavAudioFormat wav;
    // The reader takes the stream; true also deletes the stream if opening fails.
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (new juce::FileInputStream (output), true));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ ((int) reader->numChannels, c.channels);
    // The rendered file must be exactly as long as the input, including the short last block.
    EXPECT_EQ (reader->lengthInSamples, sineLength);
    // The header rate follows --rate when that option is given, 44100 in the settings case, and
    // otherwise stays at the input's 48000.
    EXPECT_EQ (reader->sampleRate, c.expectedRate);
    EXPECT_TRUE (reader->usesFloatingPointData);
    // The output is 32-bit floating point, even though the input was written as 24-bit integers.
    EXPECT_EQ (reader->bitsPerSample, 32u);

    juce::AudioBuffer<float> rendered ((int) reader->numChannels, sineLength);
    ASSERT_TRUE (reader->read (&rendered, 0, sineLength, 0, true, true));

    for (int ch = 0; ch < rendered.getNumChannels(); ++ch)
    {
        SCOPED_TRACE ("channel " + juce::String (ch));
        const auto* samples = rendered.getReadPointer (ch);
        EXPECT_TRUE (std::all_of (samples, samples + sineLength, [] (float s) { return std::isfinite (s); }));
        // A peak above 0.001 rules out a silent or near-silent channel.
        EXPECT_GT (rendered.getMagnitude (ch, 0, sineLength), 1.0e-3f) << "a sine at -6 dBFS came out silent";
    }

    // The last block is short; with the whole signal wet and turned down 30 dB, a quiet tail shows that it
    // went through the plug-in too.
    if (c.outputTurnedDown)
    {
        // For the 333-sample case, 24000 mod 333 is 24, so the last block starts at sample 23976
        // and holds 24 samples.
        const auto tailLength = sineLength % c.blockSize;
        ASSERT_GT (tailLength, 0);
        const auto tailStart = sineLength - tailLength;
        // The rendered tail's peak must stay below half of the input sine's peak over the same
        // samples.
        EXPECT_LT (rendered.getMagnitude (tailStart, tailLength), 0.5f * sine.getMagnitude (tailStart, tailLength));
    }
}

// With 512 the last block is 448 samples, while 100 divides 24000 and leaves no short block; only
// the 44.1 kHz case checks its tail.
INSTANTIATE_TEST_SUITE_P (
    Blocks, HostRender,
    ::testing::Values (RenderCase { "stereo_512", 2, 512, {}, 48000.0 },
                       RenderCase { "stereo_100", 2, 100, {}, 48000.0 },
                       RenderCase { "mono_100", 1, 100, {}, 48000.0 },
                       RenderCase { "stereo_333_at_44k1_with_settings", 2, 333,
                                    { "--rate", "44100", "--set", "limiterButton=Safe", "outputGain=-30" },
                                    44100.0, true }),
    NameOfCase());

//==============================================================================
// The editor command without its window: the audio thread must really run the plug-in, and closing must
// save the chunk of the instance that ran, settings and all.
class HostEditorSession : public WithTemporaryFolder
{
};

TEST_F (HostEditorSession, RunsAudioInRealTimeAndSavesTheChunkOnClose)
{
    const auto chunk = folder.getChildFile ("session.chunk");
    // Wall time measured around the whole run sets the limit on how many blocks could have been
    // paced in real time.
    const auto startMs = juce::Time::getMillisecondCounterHiRes();
    const auto run = runHost ({ "editor", VELK_VST3_PATH, "--no-editor", "--seconds", "1", "--save", chunk.getFullPathName(),
                                "--set", "velkCompression=73%" });
    const auto elapsedSeconds = (juce::Time::getMillisecondCounterHiRes() - startMs) / 1000.0;
    ASSERT_EQ (run.exitCode, 0) << run.text;

    // One second at 48 kHz in 512-sample blocks is about 94 blocks; paced like a sound card, not as fast as possible.
    const auto audio = run.all ("audio");
    // Exactly one audio record is expected, for the one instance.
    ASSERT_EQ (audio.size(), 1u) << run.text;
    // More than 60 blocks shows that audio ran for most of the second.
    EXPECT_GT (audio[0][0].getIntValue(), 60) << run.text;
    // The limit is 94 blocks per elapsed second plus 10 of slack: a run that took 1.5 s must
    // report fewer than 151 blocks. More than that would mean processing raced ahead of real time.
    EXPECT_LT (audio[0][0].getIntValue(), 94.0 * elapsedSeconds + 10) << run.text;
    // The saved record gives the chunk's size in bytes, which must match the size of the file
    // written.
    EXPECT_EQ (run.value ("saved"), juce::String (chunk.getSize()));
    EXPECT_TRUE (run.all ("editor").empty()) << "no window was asked for";

    // A second, separate tool run loads the chunk, so the setting comes back through the plug-in's
    // own restore.
    const auto state = runHost ({ "state", VELK_VST3_PATH, "--load", chunk.getFullPathName() });
    ASSERT_EQ (state.exitCode, 0) << state.text;
    const auto params = state.all ("param");
    const auto compression = std::find_if (params.begin(), params.end(), [] (const auto& p) { return p[1] == vst3Id ("velkCompression"); });
    ASSERT_NE (compression, params.end());
    EXPECT_EQ ((*compression)[5], "73%");
}

// Several instances in one process, as a DAW with the plug-in on several tracks: each runs its own audio
// and saves its own chunk, and each record says which instance it is about.
TEST_F (HostEditorSession, RunsSeveralInstancesAndSavesEachChunk)
{
    const auto chunk = folder.getChildFile ("session.chunk");
    const auto run = runHost ({ "editor", VELK_VST3_PATH, "--no-editor", "--seconds", "1", "--instances", "2", "--save",
                                chunk.getFullPathName(), "--set", "velkCompression=73%" });
    ASSERT_EQ (run.exitCode, 0) << run.text;

    // For each record kind there must be one line per instance, ending in instance numbers 1 and 2
    // in that order, with a positive first field.
    for (const auto* record : { "audio", "saved" })
    {
        const auto lines = run.all (record);
        ASSERT_EQ (lines.size(), 2u) << run.text;
        EXPECT_EQ (lines[0][lines[0].size() - 1], "1") << run.text;
        EXPECT_EQ (lines[1][lines[1].size() - 1], "2") << run.text;
        EXPECT_GT (lines[0][0].getIntValue(), 0) << run.text;
    }

    // With more than one instance, the given name itself is not written; each instance saves under
    // that name with -1 or -2 added before the extension.
    EXPECT_FALSE (chunk.exists());
    for (const auto* name : { "session-1.chunk", "session-2.chunk" })
    {
        const auto saved = folder.getChildFile (name);
        ASSERT_TRUE (saved.existsAsFile()) << name;
        const auto state = runHost ({ "state", VELK_VST3_PATH, "--load", saved.getFullPathName() });
        ASSERT_EQ (state.exitCode, 0) << state.text;
        // A substring check: 73% anywhere in that run's output counts as the setting having been
        // restored.
        EXPECT_TRUE (state.text.contains ("73%")) << name << "\n" << state.text;
    }
}

//==============================================================================
class HostCommandLine : public WithTemporaryFolder
{
};

TEST_F (HostCommandLine, RefusesBadInvocationsOnStderrWithItsExitCode)
{
    const juce::String plugin = VELK_VST3_PATH;
    const auto missing = folder.getChildFile ("missing.wav").getFullPathName();
    const auto surround = folder.getChildFile ("three.wav");
    const auto out = folder.getChildFile ("out.wav");
    // A three-channel WAV file, which the render command is expected to refuse with exit code 1.
    ASSERT_EQ (writeSineWav (surround, 3).getNumChannels(), 3);

    struct Case
    {
        juce::StringArray args;
        int exitCode;
    };

    // Exit code 2 goes with command lines the tool refuses outright, such as missing arguments,
    // options that do not belong to the command, or out-of-range counts. Code 1 goes with
    // well-formed commands that fail, such as a missing plug-in, a missing input file or an
    // unusable channel count.
    const Case cases[] = {
        { {}, 2 },
        { { "play", plugin }, 2 },
        { { "info" }, 2 },
        { { "info", plugin, "--set", "inputGain=1" }, 2 },
        { { "render", plugin, missing }, 2 },
        { { "render", plugin, missing, out.getFullPathName(), "--block", "0" }, 2 },
        { { "render", plugin, missing, out.getFullPathName(), "--rate" }, 2 },
        { { "state", plugin, "--set" }, 2 },
        { { "state", plugin, "--set", "inputGain" }, 2 },
        { { "state", plugin, "--set", "noSuchParameter=1" }, 2 },
        { { "state", plugin, "--set-normalised", "inputGain=1.5" }, 2 },
        { { "editor", plugin, "--no-editor" }, 2 },
        { { "editor", plugin, "--seconds", "0" }, 2 },
        { { "editor", plugin, "--load", "chunk" }, 2 },
        { { "editor", plugin, "--instances", "0" }, 2 },
        { { "editor", plugin, "--instances", "5" }, 2 },
        { { "editor", plugin, "--instances", "two" }, 2 },
        { { "state", plugin, "--instances", "2" }, 2 },
        { { "state", plugin, "--seconds", "1" }, 2 },
        { { "info", folder.getChildFile ("none.vst3").getFullPathName() }, 1 },
        { { "render", plugin, missing, out.getFullPathName() }, 1 },
        { { "render", plugin, surround.getFullPathName(), out.getFullPathName() }, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.args.joinIntoString (" "));
        // Only stderr is read, so the message checked below must be written there.
        const auto run = runHost (c.args, juce::ChildProcess::wantStdErr);
        EXPECT_EQ (run.exitCode, c.exitCode);
        // Every refusal message carries the tool's name prefix.
        EXPECT_TRUE (run.text.contains ("velk-host: ")) << run.text;
        EXPECT_FALSE (out.exists()) << "a failed render must not leave an output file";
    }
}

//==============================================================================
// The same plug-in code, loaded through the VST3 wrapper or called directly, must give the same samples.

#include "engine/VelkAudioProcessor.h"

namespace
{
// Looks up the ranged parameter with that ID and sets the value its own text parser gives; an
// unknown ID changes nothing.
void setByText (juce::AudioProcessor& processor, const juce::String& id, const juce::String& text)
{
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter); ranged != nullptr && ranged->getParameterID() == id)
            ranged->setValueNotifyingHost (ranged->getValueForText (text));
}

// A fixed seed makes the noise the same on every run. The first half is loud and the second half
// quiet, so both levels go through the processor.
juce::AudioBuffer<float> noise (int channels, int length)
{
    juce::AudioBuffer<float> buffer (channels, length);
    juce::Random random (7);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < length; ++i)
            buffer.setSample (ch, i, (random.nextFloat() * 2.0f - 1.0f) * (i < length / 2 ? 0.9f : 0.05f));
    return buffer;
}
} // namespace

class HostMatchesDirect : public WithTemporaryFolder
{
};

TEST_F (HostMatchesDirect, RenderedSamplesAreTheProcessorsOwn)
{
    // 256 matches the --block given to the tool, so both sides split the audio the same way.
    constexpr int blockSize = 256;
    const std::pair<const char*, const char*> settings[] = {
        { "velkCompression", "80" }, { "limiterButton", "Aggro" }, { "hpfHz", "120" },
        { "globalMix", "70" },       { "channelMode", "Dual Mono" }, { "msDelayForPhase", "1.5" },
    };

    // 48077 samples leave a last block of 205, since 187 blocks of 256 make 47872.
    const auto input = noise (2, 48000 + 77);
    const auto inFile = folder.getChildFile ("noise.wav"), outFile = folder.getChildFile ("rendered.wav");
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (new juce::FileOutputStream (inFile), 48000.0, 2, 32, {}, 0));
        ASSERT_NE (writer, nullptr);
        ASSERT_TRUE (writer->writeFromAudioSampleBuffer (input, 0, input.getNumSamples()));
    }

    // A single --set followed by several id=value arguments sets all of them.
    juce::StringArray args { "render", VELK_VST3_PATH, inFile.getFullPathName(), outFile.getFullPathName(),
                             "--block", juce::String (blockSize), "--set" };
    for (auto [id, text] : settings)
        args.add (juce::String (id) + "=" + text);
    const auto run = runHost (args);
    ASSERT_EQ (run.exitCode, 0) << run.text;

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (new juce::FileInputStream (outFile), true));
    ASSERT_NE (reader, nullptr);
    juce::AudioBuffer<float> hosted (2, input.getNumSamples());
    ASSERT_TRUE (reader->read (&hosted, 0, input.getNumSamples(), 0, true, true));

    // The settings are applied before preparing, in the same order the tool was given them.
    VelkAudioProcessor direct;
    for (auto [id, text] : settings)
        setByText (direct, id, text);
    direct.setPlayConfigDetails (2, 2, 48000.0, blockSize);
    direct.prepareToPlay (48000.0, blockSize);

    auto expected = input;
    juce::MidiBuffer midi;
    // Each block wraps expected's channel pointers at an offset, so the processor rewrites
    // expected in place; the final block is the shorter one.
    for (int start = 0; start < expected.getNumSamples(); start += blockSize)
    {
        juce::AudioBuffer<float> block (expected.getArrayOfWritePointers(), 2, start,
                                        std::min (blockSize, expected.getNumSamples() - start));
        direct.processBlock (block, midi);
    }

    // Exact equality with no tolerance; ASSERT stops at the first sample that differs.
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < expected.getNumSamples(); ++i)
            ASSERT_EQ (hosted.getSample (ch, i), expected.getSample (ch, i)) << "channel " << ch << ", sample " << i;
}

TEST_F (HostMatchesDirect, BothSlotsCrossTheVst3BoundaryInTheSavedState)
{
    VelkAudioProcessor original;
    // Prepared without the bus layout call that the other tests make.
    original.prepareToPlay (48000.0, 512);
    setByText (original, "velkCompression", "73");
    setByText (original, "hpfHz", "150");
    ASSERT_EQ (original.apvts.getParameter ("hpfHz")->getCurrentValueAsText(), "150 Hz");
    // Settings made before the switch belong to slot A, and those made after it belong to slot B.
    original.switchToSlotB();
    setByText (original, "inputGain", "-4.5");
    setByText (original, "limiterButton", "Safe");
    original.setSlotPresetNames ("Drums/Big Snap", "User/Song");
    // Slot B's dirty flag is computed before saving, so the flags compared below are settled
    // values.
    original.computeSlotDirty (1);

    juce::MemoryBlock chunk;
    original.getStateInformation (chunk);
    const auto inFile = folder.getChildFile ("in.state"), outFile = folder.getChildFile ("out.state");
    ASSERT_TRUE (inFile.replaceWithData (chunk.getData(), chunk.getSize()));

    // The tool loads the chunk into its own instance and saves it again, so the state crosses the
    // VST3 boundary in both directions.
    const auto run = runHost ({ "state", VELK_VST3_PATH, "--load", inFile.getFullPathName(), "--save", outFile.getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.text;

    juce::MemoryBlock restoredChunk;
    ASSERT_TRUE (outFile.loadFileAsData (restoredChunk));
    VelkAudioProcessor restored;
    // A fresh instance restores what the tool saved.
    restored.setStateInformation (restoredChunk.getData(), (int) restoredChunk.getSize());

    juce::String a, b;
    restored.getSlotPresetNames (a, b);
    EXPECT_EQ (a, "Drums/Big Snap");
    EXPECT_EQ (b, "User/Song");
    // Slot B was active when saved and is still active, so its values are the live ones checked
    // next.
    EXPECT_EQ (restored.getActiveSlot(), 1);
    for (int slot = 0; slot < 2; ++slot)
        EXPECT_EQ (restored.slotDirty[(size_t) slot].load(), original.slotDirty[(size_t) slot].load()) << slot;

    const auto text = [] (VelkAudioProcessor& p, const char* id) { return p.apvts.getParameter (id)->getCurrentValueAsText(); };
    EXPECT_EQ (text (restored, "inputGain"), "-4.50 dB");
    EXPECT_EQ (text (restored, "limiterButton"), "Safe");

    // Switching to A brings back its values: the compression and filter set before the switch, and
    // inputGain at its default because only slot B changed it.
    restored.switchToSlotA();
    EXPECT_EQ (text (restored, "velkCompression"), "73%");
    EXPECT_EQ (text (restored, "hpfHz"), "150 Hz");
    EXPECT_EQ (text (restored, "inputGain"), "0.00 dB");
}
