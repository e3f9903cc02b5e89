// libFuzzer target for the saved plug-in state. Each input is handed to setStateInformation of a
// prepared processor as the host would hand back a chunk; whatever it did to the processor, the
// chunk the processor saves next must restore to the same parameter values elsewhere.
//
//   state_fuzzer -velk_write_seeds=DIR   writes the seed chunks into DIR and exits
//   state_fuzzer [libFuzzer flags] CORPUS_DIRS...

#include "engine/VelkAudioProcessor.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace
{
// Feeds arbitrary bytes to a prepared processor as saved state, then saves that processor's state,
// loads the result into a second processor and aborts unless the parameter values, the active
// slot, the slot preset names, the inactive slot's dirty flag and both slot blobs come through
// intact. Harness holds the two processors. It is built on the first input and kept for every
// later one, so whatever one input leaves in the target carries into the next. Before any input,
// useTemporaryHome points the home and config folders at a fresh temporary folder, and the seed
// option writes hand-built chunks instead of fuzzing. fail prints one line and aborts, which
// libFuzzer reports as a crash.
juce::File temporaryHome;

// The processor reads and writes the user's preset folders; the fuzzer must never see the real ones.
void useTemporaryHome()
{
    // getNonexistentChildFile picks a child name that is not taken yet, so leftovers from an
    // earlier run are never reused.
    temporaryHome = juce::File::getSpecialLocation (juce::File::tempDirectory)
                        .getNonexistentChildFile ("velk-fuzz-home", {}, false);
    temporaryHome.createDirectory();
    // Both variables are set before any processor exists, because the harness and the seed writer
    // only create processors after this has run.
    setenv ("HOME", temporaryHome.getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_CONFIG_HOME", temporaryHome.getChildFile (".config").getFullPathName().toRawUTF8(), 1);
    // A captureless lambda converts to the plain function pointer that atexit wants. The folder is
    // removed at normal exit, but not after abort, which runs no atexit handlers.
    std::atexit ([] { temporaryHome.deleteRecursively(); });
}

// Both processors get the same stereo layout, rate and block size, so target and checker differ
// only in the state loaded into them.
void prepare (VelkAudioProcessor& p)
{
    p.setPlayConfigDetails (2, 2, 48000.0, 256);
    p.prepareToPlay (48000.0, 256);
}

struct Harness
{
    // The initialiser member is constructed before this body runs, so both processors are prepared
    // with the message manager already in place.
    Harness()
    {
        prepare (target);
        prepare (checker);
    }

    juce::ScopedJuceInitialiser_GUI juce; // first member: the processors go before the message manager
    // target takes the fuzzed bytes, while checker only ever receives target's own saved chunk.
    VelkAudioProcessor target, checker;
};

// Built lazily on the first input rather than at static initialisation, so it comes after
// LLVMFuzzerInitialize has redirected the home folder.
std::unique_ptr<Harness> harness;

[[noreturn]] void fail (const char* what, const juce::String& detail)
{
    std::fprintf (stderr, "state_fuzzer: %s %s\n", what, detail.toRawUTF8());
    // Aborting is what turns a broken round trip into a crash that libFuzzer records together with
    // its input.
    std::abort();
}

void checkSavedStateRestores (VelkAudioProcessor& target, VelkAudioProcessor& checker)
{
    juce::MemoryBlock saved;
    target.getStateInformation (saved);
    // A save must produce at least one byte and no more than the processor's own limit, whatever
    // state the fuzzed input left behind.
    if (saved.getSize() < 1 || saved.getSize() > (size_t) VelkAudioProcessor::maxStateChunkBytes)
        fail ("saved chunk size out of range:", juce::String ((juce::int64) saved.getSize()));

    // The chunk goes through the same entry point a host uses, so checker also exercises the load
    // path with well-formed data.
    checker.setStateInformation (saved.getData(), (int) saved.getSize());

    // The framework goes through normalised values on the way in, so allow a rounding step.
    for (auto* parameter : target.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        auto* other = checker.apvts.getParameter (ranged->getParameterID());
        // Normalised 0-to-1 values are compared, so the same tolerance applies to every parameter
        // whatever its plain range.
        const auto a = ranged->getValue(), b = other->getValue();
        // Written as a negated <= so that a NaN in either value fails the check instead of
        // slipping past a > comparison.
        if (! (std::abs (a - b) <= 1.0e-6f))
            fail ("restored value differs:", ranged->getParameterID() + " " + juce::String (a, 9) + " vs " + juce::String (b, 9));
    }

    if (checker.getActiveSlot() != target.getActiveSlot())
        fail ("restored active slot differs", {});

    juce::String names[4];
    target.getSlotPresetNames (names[0], names[1]);
    checker.getSlotPresetNames (names[2], names[3]);
    // Beyond matching each other, neither slot may come back with an empty name, even when the
    // fuzzed chunk named none.
    if (names[0] != names[2] || names[1] != names[3] || names[0].isEmpty() || names[1].isEmpty())
        fail ("restored names differ:", names[0] + "|" + names[1] + " vs " + names[2] + "|" + names[3]);

    // The inactive index is 1 minus the active slot: with slot 0 active, slot 1's flag is
    // compared, and the reverse.
    const auto inactive = (size_t) (1 - target.getActiveSlot());
    if (checker.slotDirty[inactive].load() != target.slotDirty[inactive].load())
        fail ("restored dirty flag of the inactive slot differs", {});

    for (size_t slot = 0; slot < 2; ++slot)
    {
        // The blob lock is held while each blob is read and checked, one slot at a time.
        const juce::SpinLock::ScopedLockType lock (target.slotBlobLock);
        if (! target.isValidSlotBlob (target.slotStateBlobs[slot]))
            fail ("a slot blob is not valid after the restore, slot", juce::String ((int) slot));
    }
}

//==============================================================================
// Seeds: the shapes of chunk a host may hold, from current and older versions, whole and damaged.
juce::MemoryBlock blobFromXml (const juce::String& text)
{
    // When the text fails to parse, the block stays empty, so a bad seed string yields an empty
    // chunk rather than a failure.
    juce::MemoryBlock blob;
    if (auto xml = juce::parseXML (text))
        juce::AudioProcessor::copyXmlToBinary (*xml, blob);
    return blob;
}

juce::String slotText (const juce::String& rows, bool marked = true)
{
    // The rows are wrapped in the slot element, optionally marked with the filter sentinel
    // version, stored in the binary XML form and then turned into text by toBase64Encoding, which
    // is the form a slot takes inside a chunk.
    return blobFromXml (juce::String ("<VELKParamsV1") + (marked ? " filterOffSentinelsVersion=\"1\"" : "") + ">"
                        + rows + "</VELKParamsV1>")
        .toBase64Encoding();
}

juce::MemoryBlock chunk (const juce::String& stateA, const juce::String& stateB,
                         std::initializer_list<std::pair<const char*, const char*>> attributes)
{
    // The attributes go on the root element, and the two slot texts become the text of its STATE_A
    // and STATE_B children, in that order.
    juce::XmlElement xml ("VELKStateV1");
    for (const auto& [name, value] : attributes)
        xml.setAttribute (name, value);
    xml.createNewChildElement ("STATE_A")->addTextElement (stateA);
    xml.createNewChildElement ("STATE_B")->addTextElement (stateB);
    juce::MemoryBlock out;
    juce::AudioProcessor::copyXmlToBinary (xml, out);
    return out;
}

void setPlain (VelkAudioProcessor& p, const char* id, float plain)
{
    auto* parameter = p.apvts.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
}

void writeSeeds (const juce::File& folder)
{
    folder.createDirectory();
    int index = 0;
    const auto write = [&] (const juce::MemoryBlock& data) {
        // Files are named seed-000, seed-001 and so on in the order write is called, so each seed
        // keeps the same file name across runs.
        folder.getChildFile ("seed-" + juce::String (index++).paddedLeft ('0', 3)).replaceWithData (data.getData(),
                                                                                                 data.getSize());
    };

    // Seeds are written from LLVMFuzzerInitialize before any Harness exists, so this function
    // needs its own initialiser.
    const juce::ScopedJuceInitialiser_GUI juce;
    {
        VelkAudioProcessor fresh;
        prepare (fresh);
        juce::MemoryBlock saved;
        // The first seed is the chunk of an untouched, prepared processor.
        fresh.getStateInformation (saved);
        write (saved);

        // Both slots used, named, one of them dirty, bypass on, B active.
        setPlain (fresh, "inputGain", 4.5f);
        setPlain (fresh, "hpfHz", 150.0f);
        setPlain (fresh, "velkCompression", 7.25f);
        // Slot A's baseline is taken after the first three changes. The globalMix change that
        // follows is what leaves slot A differing from its baseline.
        fresh.captureSlotBaseline (0);
        fresh.setSlotPresetName (0, "Drums/Big Snap");
        setPlain (fresh, "globalMix", 60.0f);
        fresh.switchToSlotB();
        setPlain (fresh, "lpfHz", 3000.0f);
        setPlain (fresh, "channelMode", 1.0f);
        setPlain (fresh, "msDelayForPhase", 1.25f);
        setPlain (fresh, "bypassOn", 1.0f);
        fresh.setSlotPresetName (1, "Vocals/Gentle Vocal Level");
        fresh.getStateInformation (saved);
        write (saved);
    }

    // These rows are shared by the marked and the unmarked slot texts, so those two seeds differ
    // only in the marker attribute.
    const auto rows = juce::String (R"(<PARAM id="inputGain" value="3.5"/><PARAM id="hpfHz" value="10"/>)"
                                    R"(<PARAM id="lpfHz" value="20000"/><PARAM id="globalMix" value="250"/>)"
                                    R"(<PARAM id="limiterButton" value="1.6"/><PARAM id="bypassOn" value="1"/>)");
    const auto valid = slotText (rows);
    const auto old = slotText (rows, false);
    // A well-formed comma-separated baseline, the counterpart to the broken list given for slot B
    // below.
    const auto baseline = "0.5,0.5,0.5,0.5,0,0,0,1,0,0,1,0";

    write (chunk (old, old, {})); // written before the filter "off" values changed
    write (chunk (valid, old, { { "isStateA", "0" }, { "globalBypassOn", "1" }, { "uiShortcutsEnabled", "0" } }));
    // Slot texts use the size-dot-data form that toBase64Encoding writes, so "0." is an empty
    // block. slotPresetB is given here without slotPresetA.
    write (chunk ("0.", valid, { { "isStateA", "1" }, { "slotPresetB", "User/x" } }));
    write (chunk (valid, "12.garbage", { { "isStateA", "0" } }));
    // Both slots claim a baseline and a dirty flag, and B's baseline list holds a nan and an empty
    // entry.
    write (chunk (valid, valid, { { "slotHasBaselineA", "1" }, { "slotBaselineA01", baseline }, { "slotDirtyA", "1" },
                                  { "slotHasBaselineB", "1" }, { "slotBaselineB01", "0.5,nan,,1" }, { "slotDirtyB", "1" } }));
    // Slot A repeats one id, and slot B names an id that no other seed sets.
    write (chunk (slotText (R"(<PARAM id="inputGain" value="1"/><PARAM id="inputGain" value="2"/>)"),
                  slotText (R"(<PARAM id="drive" value="1"/>)"), {}));
    // An infinite value in slot A, and in slot B a value row that carries a child element.
    write (chunk (slotText (R"(<PARAM id="hpfHz" value="inf"/>)"),
                  slotText (R"(<PARAM id="msDelayForPhase" value="1e-3"><X/></PARAM>)"), { { "isStateA", "0" } }));
    // An empty, unmarked slot A, a value with a leading plus sign, and an empty preset name for A.
    write (chunk (slotText ("", false), slotText (R"(<PARAM id="wetPolarity" value="+.5"/>)"), { { "slotPresetA", "" } }));
    // Negative and over-large size prefixes; the second is beyond the range of an int.
    write (chunk ("-1.AAAA", "99999999999.AAAA", {}));
    write (blobFromXml ("<VELKParamsV1>" + rows + "</VELKParamsV1>")); // a slot blob where a chunk belongs
}
} // namespace

// libFuzzer's entry points, declared as its header would.
extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);

extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv)
{
    useTemporaryHome();

    // Matched as a prefix: everything after the = names the folder, resolved against the working
    // directory.
    const char* flag = "-velk_write_seeds=";
    for (int i = 1; i < *argc; ++i)
        if (std::strncmp ((*argv)[i], flag, std::strlen (flag)) == 0)
        {
            writeSeeds (juce::File::getCurrentWorkingDirectory().getChildFile ((*argv)[i] + std::strlen (flag)));
            // Exiting here means libFuzzer never treats the seed folder as a corpus and never runs
            // any input.
            std::exit (0);
        }

    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (harness == nullptr)
    {
        harness = std::make_unique<Harness>();
        // Registered after useTemporaryHome's handler, so at exit the processors are destroyed
        // before their temporary home is deleted.
        std::atexit ([] { harness.reset(); });
    }

    // setStateInformation takes an int size, so inputs longer than the int maximum are cut to that
    // length rather than wrapping negative.
    const auto clampedSize = (int) std::min (size, (std::size_t) std::numeric_limits<int>::max());
    // An empty input is passed as a null pointer with size 0, so the processor's handling of a
    // null chunk is exercised too.
    harness->target.setStateInformation (size > 0 ? data : nullptr, clampedSize);
    // Runs after every input, including inputs the processor rejects, so whatever state remains
    // must still save and restore.
    checkSavedStateRestores (harness->target, harness->checker);
    return 0;
}
