/*
 * Round-trips a plug-in's state between two instances from one loader and prints each parameter's
 * value, text and ID before and after. The exit code is exitOk only when everything matched.
 */
#include "PluginHost.h"

namespace velkhost
{
// Saves one instance and loads the blob into a fresh one, as a DAW does when it reopens a session.
int runState (const Arguments& args)
{
    PluginLoader loader (args.positional[0]);

    // Both instances use a fixed 48000 Hz and 512 samples and are never prepared; only state and
    // parameters are exercised.
    auto saved = loader.createInstance (48000.0, 512);

    if (args.loadStateFrom.isNotEmpty())
    {
        juce::MemoryBlock chunk;
        if (! juce::File (args.loadStateFrom).loadFileAsData (chunk) || chunk.isEmpty())
            fail ("cannot read the state file " + args.loadStateFrom);
        // The file holds a bare chunk, so it is wrapped the way a host would before loading.
        const auto hostState = wrapComponentState (chunk);
        saved->setStateInformation (hostState.getData(), (int) hostState.getSize());
    }

    applySettings (*saved, args.settings);

    juce::MemoryBlock blob;
    // blob is the full host state including the wrapping, exactly what restored receives.
    saved->getStateInformation (blob);
    printLine ({ "bytes", juce::String ((juce::int64) blob.getSize()) });

    auto restored = loader.createInstance (48000.0, 512);
    restored->setStateInformation (blob.getData(), (int) blob.getSize());

    const auto numParameters = saved->getParameters().size();
    // A differing parameter count counts as mismatches up front: 10 parameters against 9 starts at
    // 1 and compares the first 9.
    auto mismatches = std::abs (numParameters - restored->getParameters().size());

    for (int i = 0; i < std::min (numParameters, restored->getParameters().size()); ++i)
    {
        auto* before = saved->getHostedParameter (i);
        auto* after = restored->getHostedParameter (i);

        const auto valueBefore = before->getValue();
        const auto valueAfter = after->getValue();
        const auto textBefore = before->getCurrentValueAsText();
        const auto textAfter = after->getCurrentValueAsText();

        const auto same = valueBefore == valueAfter && textBefore == textAfter
                          && before->getParameterID() == after->getParameterID();
        mismatches += same ? 0 : 1;

        printLine ({ "param", juce::String (i), before->getParameterID(), before->getName (1024),
                     exactText (valueBefore), exactText (valueAfter), textBefore, textAfter,
                     same ? "ok" : "mismatch" });
    }

    if (args.saveStateTo.isNotEmpty())
        saveChunk (*restored, juce::File::getCurrentWorkingDirectory().getChildFile (args.saveStateTo));

    printLine ({ mismatches == 0 ? "state: OK" : "state: MISMATCH " + juce::String (mismatches) });
    return mismatches == 0 ? exitOk : exitFailed;
}
} // namespace velkhost
