/*  velk-host: loads a built .vst3 bundle through JUCE's VST3 hosting, as a DAW does, for tests and scripts.

    velk-host info   <plugin.vst3>
    velk-host render <plugin.vst3> <in.wav> <out.wav> [--block N] [--rate HZ] [--set id=value ...]
                                                                 [--set-normalised id=value ...]
    velk-host state  <plugin.vst3> [--set id=value ...] [--set-normalised id=value ...]
                                   [--load chunk-file] [--save chunk-file]
    velk-host editor <plugin.vst3> [--save chunk-file] [--seconds N] [--no-editor] [--instances N]
                                   [--fatal-x-errors]

    Output goes to stdout, one record per line, fields separated by a tab; the first field names the record.
    Tabs and line breaks inside a field are replaced by spaces. Errors go to stderr only.

    info:
        name      <name>
        vendor    <manufacturer>
        version   <version>
        category  <VST3 sub-categories, e.g. Fx|Dynamics>
        editor    yes|no
        layout    <in> <out> yes|no          main buses; in/out one of mono, stereo, disabled
        param     <index> <id> <name> <label> <default value as text>
        bypass    <index>                    the parameter the host uses as bypass, when there is one
    render:
        set       <id> <name> <normalised> <text>      one per --set / --set-normalised, after applying it
        render    <frames> <channels> <sample rate> <block size>
    editor:
        editor    <x> <y> <width> <height>   the plug-in editor's place on the screen, again whenever it changes
        edit      <id> <name> <normalised> <text>      each parameter change the host sees, as it happens
        audio     <blocks> <sample rate> <block size>  on close: how much audio ran
        saved     <bytes>                              on close, with --save
    state:
        set       (as for render, on the saved instance)
        bytes     <size of the saved state>
        param     <index> <id> <name> <saved normalised> <restored normalised> <saved text> <restored text> ok|mismatch
        state: OK | state: MISMATCH <count>

    <id> is the parameter ID the VST3 host sees (HostedAudioProcessorParameter::getParameterID), a number.
    --set and --set-normalised accept that number or the plug-in's JUCE string ID (e.g. inputGain), which
    JUCE hashes into the same number. --set passes its value as text to the plug-in's own parser
    (getValueForText), so it reads what the plug-in displays: "-6.5" or "-6.5 dB", "Aggro", "On", "73%".
    --set-normalised takes a 0..1 value and sets it as is. Several id=value pairs may follow one option.

    state --load gives the first instance that plug-in chunk (the component state a VST3 host stores, before
    any --set); --save writes the chunk the restored instance saves in turn, so a test can read everything
    the plug-in keeps, not only its parameters.

    editor opens the plug-in's editor in a window titled "velk-host: <plug-in name>" and feeds the prepared
    plug-in a stereo programme-like test signal in real time on an audio thread (so its meters move). Closing
    the window (its close button, or the window manager's close) or the end of --seconds stops the audio,
    closes the editor and, with --save, writes the plug-in's chunk as `state --save` does. --no-editor runs the
    same session without a window (for CPU comparisons) and then needs --seconds. Records are flushed as they
    are written, so a script can follow them live. --instances N (1 to 4) runs N instances of the plug-in in
    this one process, as a DAW with the plug-in on several tracks does, each in a window titled
    "velk-host: <plug-in name> (<n>)", cascaded; each of their records then ends with a field <n>, --save
    writes "<name>-<n>.<ext>" beside the given file for each, and closing any window ends the session.

    --fatal-x-errors makes an X error on the plug-in's own X connection end velk-host at once with exit code 3,
    as GTK hosts (which install a handler that exits) do: JUCE installs a forgiving handler in its own
    applications, which would hide such an error from a test. Errors on velk-host's own connection still go to
    JUCE's handler.

    render prepares the plug-in with the file's channel count on its main input and output, at --rate
    (default: the file's rate) and --block (default 512) samples, processes the whole file (the last block
    may be short, offline mode) and writes a 32-bit float WAV stamped with the rate it was processed at.

    Exit codes: 0 ok; 1 the plug-in or a file failed, or state did not come back; 2 bad command line
    (including an unknown parameter ID or a value that is not a number); 3 an X error of the plug-in's with
    --fatal-x-errors.
*/

#include "PluginHost.h"

#include <iostream>

namespace velkhost
{
namespace
{
bool isUnsignedInteger (const juce::String& text) { return text.isNotEmpty() && text.containsOnly ("0123456789"); }

bool isPositiveNumber (const juce::String& text)
{
    return text.isNotEmpty() && text.containsOnly ("0123456789.") && text.getDoubleValue() > 0.0;
}

ParameterSetting parseSetting (const juce::String& pair, bool isNormalised)
{
    const auto id = pair.upToFirstOccurrenceOf ("=", false, false).trim();
    const auto value = pair.fromFirstOccurrenceOf ("=", false, false).trim();

    if (! pair.containsChar ('=') || id.isEmpty() || value.isEmpty())
        usageError ("expected id=value, got \"" + pair + "\"");

    if (isNormalised)
    {
        const auto number = value.getDoubleValue();
        if (! value.containsOnly ("0123456789.") || number < 0.0 || number > 1.0)
            usageError ("a normalised value must be a number from 0 to 1: \"" + pair + "\"");
    }

    return { id, value, isNormalised };
}

Arguments parseArguments (const juce::StringArray& argv)
{
    Arguments args;
    args.command = argv[0];

    const auto isRender = args.command == "render";
    const auto positionalCount = isRender ? 3 : 1;

    const auto isEditor = args.command == "editor";

    if (args.command != "info" && ! isRender && args.command != "state" && ! isEditor)
        usageError ("unknown command \"" + args.command + "\"");

    int i = 1;
    for (; i < argv.size() && ! argv[i].startsWith ("--"); ++i)
        args.positional.add (argv[i]);

    if (args.positional.size() != positionalCount)
        usageError (args.command + " takes " + juce::String (positionalCount) + " path(s)");

    while (i < argv.size())
    {
        const auto option = argv[i++];
        const auto optionValue = [&]
        {
            if (i >= argv.size())
                usageError (option + " needs a value");

            return argv[i++];
        };

        if (option == "--block" && isRender)
        {
            const auto text = optionValue();
            if (! isUnsignedInteger (text) || text.length() > 7 || text.getIntValue() <= 0)
                usageError ("--block needs a positive whole number of samples");

            args.blockSize = text.getIntValue();
        }
        else if (option == "--rate" && isRender)
        {
            const auto text = optionValue();
            if (! isPositiveNumber (text))
                usageError ("--rate needs a positive sample rate in Hz");

            args.sampleRate = text.getDoubleValue();
        }
        else if ((option == "--load" && args.command == "state") || (option == "--save" && (args.command == "state" || isEditor)))
        {
            (option == "--load" ? args.loadStateFrom : args.saveStateTo) = optionValue();
        }
        else if (option == "--seconds" && isEditor)
        {
            const auto text = optionValue();
            if (! isPositiveNumber (text))
                usageError ("--seconds needs a positive number");

            args.seconds = text.getDoubleValue();
        }
        else if (option == "--instances" && isEditor)
        {
            const auto text = optionValue();
            if (! isUnsignedInteger (text) || text.length() > 1 || text.getIntValue() < 1 || text.getIntValue() > 4)
                usageError ("--instances needs a whole number from 1 to 4");

            args.instances = text.getIntValue();
        }
        else if (option == "--no-editor" && isEditor)
        {
            args.openEditor = false;
        }
        else if (option == "--fatal-x-errors" && isEditor)
        {
            args.fatalXErrors = true;
        }
        else if ((option == "--set" || option == "--set-normalised") && args.command != "info")
        {
            const auto first = i;
            for (; i < argv.size() && ! argv[i].startsWith ("--"); ++i)
                args.settings.push_back (parseSetting (argv[i], option == "--set-normalised"));

            if (i == first)
                usageError (option + " needs id=value");
        }
        else
        {
            usageError ("unexpected argument \"" + option + "\" for " + args.command);
        }
    }

    if (isEditor && ! args.openEditor && ! args.seconds.has_value())
        usageError ("--no-editor needs --seconds");

    return args;
}

juce::StringArray& commandLine()
{
    static juce::StringArray arguments;
    return arguments;
}

// A JUCE application, so that JUCE installs its X error handlers before the editor command opens a window
// (a console program dies on the first harmless X error). The other commands run at once inside
// initialise and need no display.
class HostApplication final : public juce::JUCEApplicationBase
{
public:
    const juce::String getApplicationName() override { return "velk-host"; }
    const juce::String getApplicationVersion() override { return "1"; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted (const juce::String&) override {}
    void suspended() override {}
    void resumed() override {}
    void unhandledException (const std::exception*, const juce::String&, int) override {}

    void initialise (const juce::String&) override
    {
        try
        {
            const auto& argv = commandLine();
            if (argv.isEmpty())
                usageError ("usage: velk-host info|render|state|editor <plugin.vst3> ... (see the top of Main.cpp)");

            const auto args = parseArguments (argv);

            if (args.command == "editor")
            {
                session = startEditorSession (args, [this] (int exitCode) { finish (exitCode); });
                return;
            }

            finish (args.command == "info" ? runInfo (args) : args.command == "render" ? runRender (args) : runState (args));
        }
        catch (const HostError& error)
        {
            std::cerr << "velk-host: " << error.message.toStdString() << std::endl;
            finish (error.exitCode);
        }
    }

    // Ctrl-C ends an editor session the way closing its window does, state and all.
    void systemRequestedQuit() override
    {
        if (session != nullptr)
            session->close();
        else
            quit();
    }

    void shutdown() override { session.reset(); }

private:
    void finish (int exitCode)
    {
        std::cout.flush();
        setApplicationReturnValue (exitCode);
        quit();
    }

    std::unique_ptr<EditorSession> session;
};
} // namespace
} // namespace velkhost

int main (int argc, char* argv[])
{
    for (int i = 1; i < argc; ++i)
        velkhost::commandLine().add (juce::CharPointer_UTF8 (argv[i]));

    juce::JUCEApplicationBase::createInstance = [] () -> juce::JUCEApplicationBase* { return new velkhost::HostApplication(); };
    return juce::JUCEApplicationBase::main (argc, const_cast<const char**> (argv));
}
