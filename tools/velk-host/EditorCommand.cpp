/*
 * Runs an editor session. It creates the requested number of plug-in instances, each prepared at
 * 48 kHz with 512-sample blocks, fed by its own audio thread with a synthetic stereo signal, and
 * shown a play head that always reports playback. A 50 ms timer on the message thread polls each
 * instance's editor bounds and parameter values, prints a record when either changes, and closes
 * the session once the deadline passes. close() runs once, guarded by closed: it stops the audio,
 * drops the window, releases the plug-in, prints the block count, optionally saves the chunk, and
 * then hands an exit code to the callback. Destroying a session that was never closed still stops
 * the threads and releases the plug-ins, but prints nothing.
 */
#include "PluginHost.h"

#include <atomic>
#include <cmath>
#include <iostream>

namespace velkhost
{
namespace
{
constexpr double sessionRate = 48000.0;
constexpr int sessionBlock = 512;
constexpr int sessionChannels = 2;
// Timer interval, so edits and window moves are reported within about 50 ms of happening.
constexpr int pollMs = 50;

// Stands in for a mix: a chord that swells and falls back every four seconds, a kick on every beat and a
// hat on the off-beats, so the meters and the compressor always have something to do.
class TestSignal
{
public:
    void render (juce::AudioBuffer<float>& buffer)
    {
        constexpr auto twoPi = juce::MathConstants<double>::twoPi;
        // Frequencies and levels pair by index: 220 Hz at 0.16, 277.18 Hz at 0.11, 329.63 Hz at
        // 0.08.
        static constexpr double chord[] = { 220.0, 277.18, 329.63 };
        static constexpr double chordLevels[] = { 0.16, 0.11, 0.08 };

        auto* left = buffer.getWritePointer (0);
        auto* right = buffer.getWritePointer (1);

        // sample keeps counting across calls, so the time, swell and beat positions carry on from
        // one block into the next.
        for (int i = 0; i < buffer.getNumSamples(); ++i, ++sample)
        {
            const auto time = (double) sample / sessionRate;
            // A 0.25 Hz sine mapped into 0.15..1.0 with a 4 s period: at t = 0 it gives 0.15 +
            // 0.85 × 0.5 = 0.575, at 1 s it gives 1.0, and at 3 s it gives 0.15.
            const auto swell = 0.15 + 0.85 * (0.5 + 0.5 * std::sin (twoPi * 0.25 * time));

            double pad = 0.0;
            for (size_t v = 0; v < std::size (chord); ++v)
            {
                // Phases are held in cycles and wrapped to 0..1, advancing by f / rate each
                // sample, so they never grow large enough to lose precision.
                phases[v] = std::fmod (phases[v] + chord[v] / sessionRate, 1.0);
                pad += chordLevels[v] * std::sin (twoPi * phases[v]);
            }
            pad *= swell;

            // Beats fall every 0.5 s, which is 120 bpm as the play head reports. The kick is a
            // decaying 50 Hz sine whose pitch starts at 3× (150 Hz) and falls as exp (-30 t) dies
            // away.
            const auto sinceBeat = std::fmod (time, 0.5);
            const auto kick = 0.6 * std::exp (-sinceBeat * 14.0) * std::sin (twoPi * 50.0 * sinceBeat * (1.0 + 2.0 * std::exp (-sinceBeat * 30.0)));
            // Shifted by a quarter second: at t = 0.25 this is 0, so each hat lands halfway
            // between two kicks.
            const auto sinceOffBeat = std::fmod (time + 0.25, 0.5);
            // The fixed seed gives the same noise sequence on every run.
            const auto hat = 0.12 * std::exp (-sinceOffBeat * 60.0) * (noise.nextDouble() * 2.0 - 1.0);

            left[i] = (float) (pad + kick + hat);
            // The right channel carries less pad and hat than the left, so the two channels differ
            // while the kick stays centred.
            right[i] = (float) (0.9 * pad + kick + 0.7 * hat);
        }
    }

private:
    juce::int64 sample = 0;
    double phases[3] {};
    juce::Random noise { 0x5eed };
};

// Tells the plug-in the transport runs, as a DAW in playback does.
class PlayingHead final : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying (true);
        info.setTimeInSamples (samples.load());
        info.setBpm (120.0);
        return info;
    }

    // Advanced by AudioThread after each block and read by getPosition, hence atomic.
    std::atomic<juce::int64> samples { 0 };
};

// Calls processBlock at the pace a sound card would, one block per 512 samples' worth of wall-clock time.
class AudioThread final : public juce::Thread
{
public:
    AudioThread (juce::AudioPluginInstance& pluginToRun, PlayingHead& headToAdvance)
        : juce::Thread ("velk-host audio"), plugin (pluginToRun), head (headToAdvance)
    {
    }

    // Waits up to 4 s for run() to return before the thread object goes away.
    ~AudioThread() override { stopThread (4000); }

    void run() override
    {
        // The buffer holds at least 2 channels and at least as many as the plug-in's input or
        // output total. render writes only channels 0 and 1, so any extra channels stay cleared.
        juce::AudioBuffer<float> buffer (juce::jmax (sessionChannels, plugin.getTotalNumInputChannels(),
                                                     plugin.getTotalNumOutputChannels()),
                                         sessionBlock);
        juce::MidiBuffer midi;
        // 1000 × 512 / 48000 ≈ 10.67 ms per block.
        const auto blockMs = 1000.0 * sessionBlock / sessionRate;
        // Deadlines accumulate from this start time rather than from each wake-up, so rounding
        // inside wait() does not drift the long-run rate.
        auto due = juce::Time::getMillisecondCounterHiRes();

        while (! threadShouldExit())
        {
            // processBlock leaves its output in the buffer, so the buffer is cleared before each
            // new block is rendered.
            buffer.clear();
            signal.render (buffer);
            plugin.processBlock (buffer, midi);
            midi.clear();
            // Advanced after processing, so during a block the plug-in sees the sample position of
            // that block's start.
            head.samples += sessionBlock;
            ++blocks;

            // If due is more than 250 ms behind, for example after a 300 ms stall, it is reset to
            // now. If it is less late than that, no wait happens and blocks run back to back until
            // the schedule catches up.
            due += blockMs;
            const auto now = juce::Time::getMillisecondCounterHiRes();

            // Late after a stall (a loaded machine, a debugger): carry on from now rather than race to catch up.
            if (due < now - 250.0)
                due = now;
            else if (due > now)
                wait ((int) (due - now));
        }
    }

    // Read by close() once the thread has stopped, for the audio record.
    std::atomic<juce::int64> blocks { 0 };

private:
    juce::AudioPluginInstance& plugin;
    PlayingHead& head;
    TestSignal signal;
};

class HostWindow final : public juce::DocumentWindow
{
public:
    HostWindow (const juce::String& title, std::function<void()> onCloseToCall)
        : juce::DocumentWindow (title, juce::Colours::darkgrey, juce::DocumentWindow::closeButton),
          onClose (std::move (onCloseToCall))
    {
        // JUCE draws the title bar itself, as in the plug-in's standalone app, so scripts find the
        // editor in the same place with or without a window manager.
        setUsingNativeTitleBar (false);
        setResizable (false, false);
    }

    // The window only calls the callback. The session supplies one that posts close() for later.
    void closeButtonPressed() override { onClose(); }

private:
    std::function<void()> onClose;
};

// One plug-in instance of a session: its own audio thread, window and reported state.
struct Instance
{
    PlayingHead head;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    std::unique_ptr<AudioThread> audio;
    std::unique_ptr<HostWindow> window;
    juce::File saveTo;
    juce::String tag; // appended to each record when the session runs more than one instance
    // Last reported value per parameter index, seeded at construction, so only later changes print
    // edit records.
    std::vector<float> shownValues;
    // Starts empty, so the first real bounds always differ from it and print.
    juce::Rectangle<int> shownEditorBounds;
};

class Session final : public EditorSession, private juce::Timer
{
public:
    Session (const Arguments& args, std::function<void (int)> onFinishedToCall)
        : loader (args.positional[0]),
          onFinished (std::move (onFinishedToCall))
    {
        // The handler goes in before any editor window exists, and only when an editor will be
        // opened.
        if (args.fatalXErrors && args.openEditor)
            makePluginXErrorsFatal();

        // Without --save this stays the default File, which later checks treat as "do not save".
        // Relative paths resolve against the working directory.
        const auto saveTo = args.saveStateTo.isEmpty() ? juce::File()
                                                       : juce::File::getCurrentWorkingDirectory().getChildFile (args.saveStateTo);

        for (int n = 1; n <= args.instances; ++n)
        {
            auto& instance = *instances.emplace_back (std::make_unique<Instance>());
            auto& plugin = instance.plugin = loader.createInstance (sessionRate, sessionBlock);

            if (! setMainLayout (*plugin, sessionChannels))
                fail ("the plug-in refuses stereo in and out");

            applySettings (*plugin, args.settings);
            plugin->setPlayHead (&instance.head);
            // Prepared here, before any audio thread starts calling processBlock.
            plugin->prepareToPlay (sessionRate, sessionBlock);

            for (auto* parameter : plugin->getParameters())
                instance.shownValues.push_back (parameter->getValue());

            // With several instances the tag is the 1-based number, and each save file gets it
            // before the extension: out.bin becomes out-1.bin, out-2.bin and so on.
            if (args.instances > 1)
            {
                instance.tag = juce::String (n);
                if (saveTo != juce::File())
                    instance.saveTo = saveTo.getSiblingFile (saveTo.getFileNameWithoutExtension() + "-" + instance.tag
                                                             + saveTo.getFileExtension());
            }
            else
            {
                instance.saveTo = saveTo;
            }
        }

        // Without --seconds, deadlineMs stays 0 and timerCallback never closes the session by
        // itself.
        if (args.seconds.has_value())
            deadlineMs = juce::Time::getMillisecondCounterHiRes() + *args.seconds * 1000.0;

        // Threads start only after every instance has been created and prepared.
        for (auto& instance : instances)
        {
            instance->audio = std::make_unique<AudioThread> (*instance->plugin, instance->head);
            instance->audio->startThread (juce::Thread::Priority::highest);
        }

        if (args.openEditor)
            for (size_t i = 0; i < instances.size(); ++i)
                openWindow (*instances[i], (int) i);

        std::cout.flush();
        startTimer (pollMs);
    }

    // The audio thread goes first, so processBlock has stopped before the window and the plug-in
    // are torn down. Resources are released here only when close() has not already done so.
    ~Session() override
    {
        stopTimer();

        for (auto& instance : instances)
        {
            instance->audio.reset();
            instance->window.reset();

            if (instance->plugin != nullptr && ! closed)
                instance->plugin->releaseResources();
        }
    }

    void close() override
    {
        // Both a window's close button and a quit request or the deadline can reach here, so only
        // the first call does the work.
        if (closed)
            return;

        closed = true;
        stopTimer();

        int exitCode = exitOk;

        try
        {
            for (auto& instance : instances)
            {
                // Audio stops before the window goes and resources are released, so processBlock
                // is no longer running when they are.
                instance->audio->stopThread (4000);
                instance->window.reset(); // and the editor with it, before the instance is touched again
                instance->plugin->releaseResources();

                // For example, 10 s of session gives about 10000 / 10.67 ≈ 937 blocks, printed as
                // "audio 937 48000 512".
                printRecord (*instance, { "audio", juce::String (instance->audio->blocks.load()), juce::String (sessionRate),
                                          juce::String (sessionBlock) });

                if (instance->saveTo != juce::File())
                {
                    saveChunk (*instance->plugin, instance->saveTo);
                    printRecord (*instance, { "saved", juce::String (instance->saveTo.getSize()) });
                }
            }
        }
        catch (const HostError& error)
        {
            // A HostError ends the loop, so instances after the failing one are neither reported
            // nor saved. The error's own exit code becomes the session's exit code.
            std::cerr << "velk-host: " << error.message.toStdString() << std::endl;
            exitCode = error.exitCode;
        }

        std::cout.flush();
        // Called exactly once per session, with exitOk or the error's exit code.
        onFinished (exitCode);
    }

private:
    static void printRecord (const Instance& instance, std::initializer_list<juce::String> fields)
    {
        juce::StringArray line;
        for (const auto& field : fields)
            line.add (field);
        // The tag goes last, so a single instance's records carry no extra field.
        if (instance.tag.isNotEmpty())
            line.add (instance.tag);
        printLine (line);
    }

    void openWindow (Instance& instance, int index)
    {
        auto* editor = instance.plugin->createEditorIfNeeded();
        if (editor == nullptr)
            fail ("the plug-in has no editor");

        const auto title = "velk-host: " + loader.getDescription().name + (instance.tag.isEmpty() ? juce::String() : " (" + instance.tag + ")");
        instance.window = std::make_unique<HostWindow> (title,
                                                        // Not from inside the button's own click: the window goes with it.
                                                        // Any window ends the whole session.
                                                        [this] { juce::MessageManager::callAsync ([this] { close(); }); });
        instance.window->setContentOwned (editor, true);
        // Cascaded, each title bar in sight; a script raises the window it drives.
        instance.window->setTopLeftPosition (40 + 60 * index, 40 + 60 * index);
        instance.window->setVisible (true);
        instance.window->toFront (true);
    }

    void timerCallback() override
    {
        for (auto& instance : instances)
        {
            reportEditorBounds (*instance);
            reportParameterChanges (*instance);
        }
        std::cout.flush();

        if (deadlineMs > 0.0 && juce::Time::getMillisecondCounterHiRes() >= deadlineMs)
            close();
    }

    static void reportEditorBounds (Instance& instance)
    {
        if (instance.window == nullptr)
            return;

        // Not isShowing(): that asks the X server whether the window is minimised, a round trip per call.
        auto* editor = instance.window->getContentComponent();
        if (editor == nullptr || editor->getPeer() == nullptr)
            return;

        // Any move or resize changes the screen bounds and prints a new editor record.
        if (const auto bounds = editor->getScreenBounds(); bounds != instance.shownEditorBounds)
        {
            instance.shownEditorBounds = bounds;
            printRecord (instance, { "editor", juce::String (bounds.getX()), juce::String (bounds.getY()),
                                     juce::String (bounds.getWidth()), juce::String (bounds.getHeight()) });
        }
    }

    static void reportParameterChanges (Instance& instance)
    {
        auto& plugin = *instance.plugin;
        const auto& parameters = plugin.getParameters();

        // The loop is bounded by both lengths, so a parameter list that grows after construction
        // cannot index past shownValues.
        for (int i = 0; i < parameters.size() && i < (int) instance.shownValues.size(); ++i)
        {
            const auto value = parameters[i]->getValue();
            // An exact float comparison, so any change at all, however small, is reported.
            if (value == instance.shownValues[(size_t) i])
                continue;

            instance.shownValues[(size_t) i] = value;

            // The new value is remembered either way, but only parameters returned as hosted ones
            // produce an edit record.
            if (auto* hosted = plugin.getHostedParameter (i))
                printRecord (instance, { "edit", hosted->getParameterID(), hosted->getName (1024), exactText (value),
                                         hosted->getText (value, 1024) });
        }
    }

    PluginLoader loader;
    std::function<void (int)> onFinished;
    std::vector<std::unique_ptr<Instance>> instances;
    double deadlineMs = 0.0;
    bool closed = false;
};
} // namespace

// The session starts its threads, windows and timer inside the constructor. onFinished later
// receives the exit code from close().
std::unique_ptr<EditorSession> startEditorSession (const Arguments& args, std::function<void (int)> onFinished)
{
    return std::make_unique<Session> (args, std::move (onFinished));
}
} // namespace velkhost
