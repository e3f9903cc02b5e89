/*
 * Tests for saving and restoring the processor's state chunk. The chunk is a `VELKStateV1` element
 * in JUCE binary XML whose attributes hold the active slot, bypass, shortcut flags, slot names,
 * dirty flags and baselines. Its `STATE_A` and `STATE_B` children hold each slot's parameter blob
 * as `MemoryBlock` base64 text, written as `<size>.<data>`. The shared helpers (`save`, `restore`,
 * `slotBlob`, `settingsA`/`settingsB`, `storedBlob`) do the building and reading; the local
 * helpers assemble chunk XML, pad chunks to exact sizes and watch bypass notifications. The cases
 * cover round trips, the attribute layout, baseline text, fallback from a damaged slot, old-chunk
 * migration, size limits, and rejected chunks that must change nothing.
 */
#include "engine/VelkAudioProcessor.h"
#include "tests/engine/StateTestHelpers.h"

#include <gtest/gtest.h>

#include <optional>

using namespace velk::test;

namespace
{
// Slot text at exactly this many characters is still read, and one character more is refused (see
// the damaged slot A test).
constexpr int maxSlotTextChars = 2097152;

// `MemoryBlock::toBase64Encoding` writes the byte count, a dot, then the data, so an empty block
// encodes as `"0."`.
juce::String encoded (const juce::MemoryBlock& blob) { return blob.toBase64Encoding(); }

// A chunk element as the host would hand it back; STATE_x children are added only for non-null texts.
std::unique_ptr<juce::XmlElement> chunkXml (const juce::String* stateA, const juce::String* stateB)
{
    // The root tag the processor writes; the letter-case test shows that restore ignores its case.
    auto xml = std::make_unique<juce::XmlElement> ("VELKStateV1");
    if (stateA != nullptr)
        xml->createNewChildElement ("STATE_A")->addTextElement (*stateA);
    if (stateB != nullptr)
        xml->createNewChildElement ("STATE_B")->addTextElement (*stateB);
    return xml;
}

// Overload for the usual case where both slot texts are present.
std::unique_ptr<juce::XmlElement> chunkXml (const juce::String& stateA, const juce::String& stateB)
{
    return chunkXml (&stateA, &stateB);
}

// A chunk of exactly the given size, padded through a root attribute.
juce::MemoryBlock chunkOfSize (const juce::XmlElement& element, size_t bytes)
{
    // The pad attribute is first measured empty, so its name and overhead are counted in `base`;
    // filling it with `bytes - base` x characters then gives the exact size. For example, a base
    // of 900 and a target of 1000 adds 100 x's. The target must be at least `base`, or the int
    // cast goes negative.
    auto padded = element;
    padded.setAttribute ("pad", juce::String());
    const auto base = chunkFromXml (padded).getSize();
    padded.setAttribute ("pad", juce::String::repeatedString ("x", (int) (bytes - base)));
    auto chunk = chunkFromXml (padded);
    // Checks the assumption that each x adds exactly one byte to the binary XML.
    EXPECT_EQ (chunk.getSize(), bytes);
    return chunk;
}

// Returns both slot names as a pair so a test can compare them in one check.
std::pair<juce::String, juce::String> names (VelkAudioProcessor& p)
{
    std::pair<juce::String, juce::String> n;
    p.getSlotPresetNames (n.first, n.second);
    return n;
}

// Joins `count` copies with commas; for example, `("0.25", 3)` gives `"0.25,0.25,0.25"`.
juce::String repeatedList (const char* piece, int count)
{
    juce::StringArray pieces;
    for (int i = 0; i < count; ++i)
        pieces.add (piece);
    return pieces.joinIntoString (",");
}

// Keeps only the values reported for the bypass parameter, in the order they arrive, so a test can
// read the last value the host was told.
struct BypassWatcher final : juce::AudioProcessorListener
{
    explicit BypassWatcher (int index) : bypassIndex (index) {}
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        if (index == bypassIndex)
            values.push_back (value);
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    int bypassIndex;
    std::vector<float> values;
};

// Two distinct slots with names, flags and baselines; B active, A dirty, B clean, bypass on.
void buildRichState (VelkAudioProcessor& p)
{
    p.prepareToPlay (48000.0, 256);
    setPlainValues (p, settingsA());
    // The baseline is captured from settingsA before `inputGain` is changed, so slot A differs
    // from its baseline and is dirty.
    p.captureSlotBaseline (0);
    p.setSlotPresetName (0, "Drums/Big Snap");
    setPlain (p, "inputGain", 3.0f);

    // Slot B's values are set and captured after the switch, so B matches its baseline. Turning
    // bypass on afterwards still leaves B clean, as the round-trip test asserts.
    p.switchToSlotB();
    setPlainValues (p, settingsB());
    p.captureSlotBaseline (1);
    p.setSlotPresetName (1, "Vocals/Gentle Vocal Level");
    setPlain (p, "bypassOn", 1.0f);
    // Zero rather than the default 1, so a restore can be seen carrying the saved flags.
    p.uiShortcutsFlags = 0;
}
} // namespace

TEST (SavedState, RestoresEverythingIntoAFreshInstance)
{
    VelkAudioProcessor source;
    buildRichState (source);
    ASSERT_TRUE (source.slotDirty[0].load());
    ASSERT_FALSE (source.slotDirty[1].load());
    // Slot B is active, so its live values are what the restored instance must show.
    const auto liveB = normalisedValues (source);
    const auto baselines = std::make_pair (source.slotBaselineToString (0), source.slotBaselineToString (1));

    // Saving must leave the baselines and dirty flags as they were, which the next two checks
    // confirm.
    const auto chunk = save (source);
    EXPECT_EQ (std::make_pair (source.slotBaselineToString (0), source.slotBaselineToString (1)), baselines)
        << "saving leaves the baselines";
    EXPECT_TRUE (source.slotDirty[0].load() && ! source.slotDirty[1].load()) << "saving leaves the flags";

    VelkAudioProcessor restored;
    restore (restored, chunk);

    EXPECT_EQ (restored.getActiveSlot(), 1);
    expectSameValues (normalisedValues (restored), liveB, "live values");
    EXPECT_EQ (names (restored), std::make_pair (juce::String ("Drums/Big Snap"), juce::String ("Vocals/Gentle Vocal Level")));
    EXPECT_TRUE (restored.slotDirty[0].load());
    EXPECT_FALSE (restored.slotDirty[1].load());
    EXPECT_TRUE (restored.slotHasBaseline[0].load() && restored.slotHasBaseline[1].load());
    EXPECT_EQ (restored.slotBaselineToString (0), baselines.first);
    EXPECT_EQ (restored.slotBaselineToString (1), baselines.second);
    // The per-parameter dirty mask must survive the round trip, not just the dirty flag.
    EXPECT_EQ (restored.slotDirtyMask[0].load(), source.slotDirtyMask[0].load());
    EXPECT_EQ (restored.uiShortcutsFlags.load(), 0u);

    // The inactive slot comes back through its blob.
    source.switchToSlotA();
    restored.switchToSlotA();
    expectSameValues (normalisedValues (restored), normalisedValues (source), "slot A after switching");
    EXPECT_TRUE (restored.slotDirty[0].load());
}

TEST (SavedState, WritesTheChunkFieldsInOrder)
{
    VelkAudioProcessor p;
    buildRichState (p);
    const auto chunk = save (p);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int) chunk.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "VELKStateV1");

    const std::pair<const char*, juce::String> attributes[] = {
        { "isStateA", "0" },
        { "globalBypassOn", "1" },
        { "uiShortcutsEnabled", "0" },
        { "slotPresetA", "Drums/Big Snap" },
        { "slotPresetB", "Vocals/Gentle Vocal Level" },
        { "slotDirtyA", "1" },
        { "slotDirtyB", "0" },
        { "slotHasBaselineA", "1" },
        { "slotHasBaselineB", "1" },
        { "slotBaselineA01", p.slotBaselineToString (0) },
        { "slotBaselineB01", p.slotBaselineToString (1) },
        { "pluginVersion", "1.5.4" },
    };
    // The count must match exactly, so no extra attribute can appear. The loop then checks names
    // and values by position, so the order is fixed.
    ASSERT_EQ (xml->getNumAttributes(), (int) std::size (attributes));
    for (int i = 0; i < xml->getNumAttributes(); ++i)
    {
        EXPECT_EQ (xml->getAttributeName (i), attributes[i].first);
        EXPECT_EQ (xml->getAttributeValue (i), attributes[i].second) << attributes[i].first;
    }

    ASSERT_EQ (xml->getNumChildElements(), 2);
    EXPECT_EQ (xml->getChildElement (0)->getTagName(), "STATE_A");
    EXPECT_EQ (xml->getChildElement (1)->getTagName(), "STATE_B");

    // The active slot is saved from the live values.
    juce::MemoryBlock blobB;
    // The child text decodes back into the blob. It must equal the stored copy for slot B, so
    // after saving, the stored blob agrees with the live values.
    ASSERT_TRUE (blobB.fromBase64Encoding (xml->getChildElement (1)->getAllSubText()));
    EXPECT_TRUE (sameBytes (blobB, storedBlob (p, 1)));
    EXPECT_FLOAT_EQ ((float) rowValue (treeFromBlob (blobB), "globalMix"), settingsB().at ("globalMix"));
}

TEST (SavedState, BaselineTextHasNineDecimalsAndNoExponent)
{
    VelkAudioProcessor p;
    // A slot with no baseline yet prints twelve zeros with nine decimals each.
    EXPECT_EQ (p.slotBaselineToString (1), repeatedList ("0.000000000", 12)) << "no baseline yet: the stored zeros";

    std::vector<float> values (12, 0.25f);
    values[0] = 0.5f;
    values[1] = 0.0f;
    values[2] = 1.0f;
    values[3] = 1.0e-7f;
    values[4] = 0.123456789f;
    values[5] = 0.999999f;
    // Gives slot B these twelve values as its baseline.
    p.setSlotMetadata (1, "x", false, true, values);

    // The numbers are printed from the stored floats with nine fixed decimals, never in exponent
    // form: 1e-7 prints as 0.000000100, and 0.123456789f prints as 0.123456791, the nearest float.
    const juce::String expected = "0.500000000,0.000000000,1.000000000,0.000000100,0.123456791,0.999998987,"
                                  "0.250000000,0.250000000,0.250000000,0.250000000,0.250000000,0.250000000";
    EXPECT_EQ (p.slotBaselineToString (1), expected);
    // Out-of-range slot numbers clamp: 7 reads slot B and -2 reads slot A.
    EXPECT_EQ (p.slotBaselineToString (7), expected);
    EXPECT_EQ (p.slotBaselineToString (-2), p.slotBaselineToString (0));
}

TEST (SavedState, AnUnfilledSlotBTakesACopyOfSlotA)
{
    VelkAudioProcessor p;
    // `"0."` decodes to an empty block, so slot B was never filled. Slot A is then used even
    // though `isStateA` asks for B.
    auto xml = chunkXml (encoded (slotBlob (settingsA())), "0.");
    xml->setAttribute ("isStateA", "0");
    xml->setAttribute ("slotPresetA", "Drums/Kick Attack");
    xml->setAttribute ("slotPresetB", "Vocals/x");
    restore (p, chunkFromXml (*xml));

    EXPECT_EQ (p.getActiveSlot(), 0);
    for (const auto& [id, value] : settingsA())
        EXPECT_NEAR (livePlain (p, id), value, 1.0e-3f) << id;
    EXPECT_TRUE (sameBytes (storedBlob (p, 0), storedBlob (p, 1)));
    // Slot B takes slot A's name along with its blob and baseline, and neither slot is dirty.
    EXPECT_EQ (names (p), std::make_pair (juce::String ("Drums/Kick Attack"), juce::String ("Drums/Kick Attack")));
    EXPECT_EQ (p.slotBaselineToString (0), p.slotBaselineToString (1));
    EXPECT_FALSE (p.slotDirty[0].load() || p.slotDirty[1].load());
}

TEST (SavedState, ADamagedSlotATakesACopyOfSlotBWhichBecomesActive)
{
    const auto blobText = [] (const juce::String& xml) { return encoded (blobFromXml (xml)); };
    const auto validA = encoded (slotBlob (settingsA()));
    // Both texts start from valid A text padded with `'!'`: one reaches exactly the character
    // limit and one goes a character past it. Only the length separates the refused case from the
    // accepted one.
    const auto tooLong = validA + juce::String::repeatedString ("!", maxSlotTextChars + 1 - validA.length());
    const auto longest = validA + juce::String::repeatedString ("!", maxSlotTextChars - validA.length());

    juce::MemoryBlock oversized;
    {
        // A parameter tree whose pad attribute alone is `maxSlotBlobBytes` characters long, so its
        // binary form is over the slot blob limit.
        juce::XmlElement big ("VELKParamsV1");
        big.setAttribute ("pad", juce::String::repeatedString ("x", (int) VelkAudioProcessor::maxSlotBlobBytes));
        juce::AudioProcessor::copyXmlToBinary (big, oversized);
    }

    struct Case
    {
        const char* what;
        std::optional<juce::String> stateA;
        bool readable;
    };
    // Each unreadable slot A text makes A a copy of slot B, B stays active, and A's name is
    // replaced by B's. Only the last two texts are read as slot A.
    const Case cases[] = {
        { "missing", std::nullopt, false },
        { "never filled", juce::String ("0."), false },
        { "empty", juce::String(), false },
        { "no size", juce::String ("ABCD"), false },
        { "negative size", juce::String ("-1.ABCD"), false },
        { "size beyond int", juce::String ("99999999999.ABCD"), false },
        { "size beyond the blob limit", juce::String ("2000000000.ABCD"), false },
        { "not binary XML", encoded (juce::MemoryBlock ("hello there", 11)), false },
        { "another tree type", blobText ("<OTHER/>"), false },
        { "unknown parameter", blobText (R"(<VELKParamsV1><PARAM id="drive" value="1"/></VELKParamsV1>)"), false },
        { "bad number", blobText (R"(<VELKParamsV1><PARAM id="inputGain" value="1x"/></VELKParamsV1>)"), false },
        { "conflicting rows", blobText (R"(<VELKParamsV1><PARAM id="inputGain" value="1"/>)"
                                        R"(<PARAM id="inputGain" value="2"/></VELKParamsV1>)"),
          false },
        { "lower-case tree type", blobText (R"(<velkparamsv1><PARAM id="inputGain" value="1"/></velkparamsv1>)"), false },
        { "blob over 1 MiB", encoded (oversized), false },
        { "deeply nested tree", encoded (binaryXml (deeplyNested ("VELKParamsV1", 100000))), false },
        { "self-expanding entity", encoded (binaryXml (selfExpandingEntity ("VELKParamsV1"))), false },
        { "text one character too long", tooLong, false },
        { "text at the length limit", longest, true },
        { "valid", validA, true },
    };

    const auto blobB = slotBlob (settingsB());
    for (const auto& c : cases)
    {
        const auto textB = encoded (blobB);
        // The pointer overload leaves out `STATE_A` entirely for the missing case.
        auto xml = chunkXml (c.stateA ? &*c.stateA : nullptr, &textB);
        xml->setAttribute ("isStateA", "0");
        xml->setAttribute ("slotPresetA", "A/a");
        xml->setAttribute ("slotPresetB", "B/b");

        VelkAudioProcessor p;
        restore (p, chunkFromXml (*xml));

        EXPECT_EQ (p.getActiveSlot(), 1) << c.what;
        EXPECT_NEAR (livePlain (p, "globalMix"), settingsB().at ("globalMix"), 1.0e-3f) << c.what;
        const auto a = treeFromBlob (storedBlob (p, 0));
        // Slot A's stored `globalMix` shows which source it came from: its own settings when
        // readable, slot B's otherwise.
        EXPECT_NEAR ((float) rowValue (a, "globalMix"), (c.readable ? settingsA() : settingsB()).at ("globalMix"), 1.0e-3f)
            << c.what;
        EXPECT_EQ (names (p).first, c.readable ? "A/a" : "B/b") << c.what;
    }
}

TEST (SavedState, ADamagedSlotBTakesACopyOfSlotAWhichBecomesActive)
{
    // `"12.garbage"` claims 12 bytes but does not decode. Slot B is then rebuilt from slot A, and
    // A becomes active even though `isStateA` says B.
    auto xml = chunkXml (encoded (slotBlob (settingsA())), "12.garbage");
    xml->setAttribute ("isStateA", "0");
    xml->setAttribute ("slotPresetA", "A/a");
    VelkAudioProcessor p;
    restore (p, chunkFromXml (*xml));

    EXPECT_EQ (p.getActiveSlot(), 0);
    EXPECT_TRUE (sameBytes (storedBlob (p, 0), storedBlob (p, 1)));
    EXPECT_EQ (names (p).second, "A/a");
}

TEST (SavedState, BypassFollowsTheChunkOnlyWhenItSaysSo)
{
    struct Case
    {
        const char* attribute; // nullptr: absent
        float before, after;
    };
    // With no attribute, bypass keeps its earlier value. `"yes"` reads as on, and an empty value
    // reads as off.
    const Case cases[] = {
        { nullptr, 1.0f, 1.0f }, { nullptr, 0.0f, 0.0f }, { "1", 0.0f, 1.0f },
        { "0", 1.0f, 0.0f },     { "yes", 0.0f, 1.0f },   { "", 1.0f, 0.0f },
    };

    for (const auto& c : cases)
    {
        auto xml = chunkXml (encoded (slotBlob (settingsA())), encoded (slotBlob (settingsB())));
        if (c.attribute != nullptr)
            xml->setAttribute ("globalBypassOn", c.attribute);

        VelkAudioProcessor p;
        setPlain (p, "bypassOn", c.before);
        // Watches the bypass index so the test can check that the host was told of the change, not
        // just that the value moved.
        BypassWatcher watcher (parameterOf (p, "bypassOn").getParameterIndex());
        p.addListener (&watcher);
        restore (p, chunkFromXml (*xml));
        p.removeListener (&watcher);

        const auto label = c.attribute != nullptr ? c.attribute : "(absent)";
        EXPECT_EQ (livePlain (p, "bypassOn"), c.after) << label;
        if (c.attribute != nullptr)
        {
            // When the chunk sets bypass, at least one notification must reach the host, and the
            // last one must carry the final value.
            ASSERT_FALSE (watcher.values.empty()) << label << ": the host must hear about it";
            EXPECT_EQ (watcher.values.back(), c.after) << label;
        }
    }
}

TEST (SavedState, ShortcutSettingFollowsTheChunkUnlessSetPerMachine)
{
    struct Case
    {
        std::uint32_t before;
        const char* attribute; // nullptr: absent
        std::uint32_t after;
    };
    // When the 2 bit of the starting flags is set, the chunk's setting is ignored. Otherwise,
    // absent gives 1, any nonzero number gives 1, and `"0"` or `"off"` gives 0.
    const Case cases[] = {
        { 0u, nullptr, 1u }, { 1u, "0", 0u },  { 0u, "1", 1u },     { 0u, "5", 1u },
        { 1u, "off", 0u },   { 2u, nullptr, 2u }, { 3u, "0", 3u }, { 2u, "1", 2u },
    };

    for (const auto& c : cases)
    {
        auto xml = chunkXml (encoded (slotBlob (settingsA())), encoded (slotBlob (settingsB())));
        if (c.attribute != nullptr)
            xml->setAttribute ("uiShortcutsEnabled", c.attribute);

        VelkAudioProcessor p;
        p.uiShortcutsFlags = c.before;
        restore (p, chunkFromXml (*xml));
        EXPECT_EQ (p.uiShortcutsFlags.load(), c.after) << c.before << " + " << (c.attribute ? c.attribute : "(absent)");
    }
}

TEST (SavedState, OldChunksGetTheirFiltersSwitchedOff)
{
    struct Case
    {
        bool marked;
        float hpfIn, lpfIn, hpfOut, lpfOut;
    };
    // Only an unmarked blob whose filters sit at 10 Hz and 20000 Hz is changed, and it moves to 0
    // and 20001. Marked blobs and other frequencies pass through unchanged.
    const Case cases[] = {
        { false, 10.0f, 20000.0f, 0.0f, 20001.0f },
        { true, 10.0f, 20000.0f, 10.0f, 20000.0f },
        { false, 250.0f, 900.0f, 250.0f, 900.0f },
    };

    for (const auto& c : cases)
    {
        const auto blob = slotBlob ({ { "hpfHz", c.hpfIn }, { "lpfHz", c.lpfIn } }, c.marked);
        auto xml = chunkXml (encoded (blob), encoded (blob));

        VelkAudioProcessor p;
        restore (p, chunkFromXml (*xml));

        EXPECT_EQ (livePlain (p, "hpfHz"), c.hpfOut) << c.hpfIn << " marked " << c.marked;
        EXPECT_EQ (livePlain (p, "lpfHz"), c.lpfOut) << c.lpfIn << " marked " << c.marked;
        // The stored blob for B holds the migrated values and now carries the version 1 mark, so
        // migration happens once.
        const auto b = treeFromBlob (storedBlob (p, 1));
        EXPECT_EQ (rowValue (b, "hpfHz"), c.hpfOut);
        EXPECT_EQ (rowValue (b, "lpfHz"), c.lpfOut);
        EXPECT_EQ ((int) b["filterOffSentinelsVersion"], 1);
    }
}

TEST (SavedState, SavedBaselinesAreUsedOnlyWhenComplete)
{
    struct Case
    {
        const char* what;
        const char* hasBaseline; // nullptr: absent
        juce::String baseline;   // empty: attribute absent
        bool used;
    };
    const auto twelve = repeatedList ("0.25", 12);
    // A baseline is used only with a nonzero numeric flag and exactly twelve comma-separated
    // finite numbers; blanks around the numbers are allowed. Every other case is ignored.
    const Case cases[] = {
        { "complete", "1", twelve, true },
        { "any nonzero flag", "2", twelve, true },
        { "blanks around numbers", "1", repeatedList (" 0.25 ", 12), true },
        { "eleven numbers", "1", repeatedList ("0.25", 11), false },
        { "thirteen numbers", "1", repeatedList ("0.25", 13), false },
        { "an empty piece", "1", repeatedList ("0.25", 11) + ",", false },
        { "an empty piece inside", "1", "0.25,," + repeatedList ("0.25", 10), false },
        { "nan", "1", repeatedList ("0.25", 11) + ",nan", false },
        { "another separator", "1", twelve.replace (",", ";"), false },
        { "flag zero", "0", twelve, false },
        { "flag not a number", "x", twelve, false },
        { "flag absent", nullptr, twelve, false },
        { "values absent", "1", {}, false },
    };

    const PlainValues values { { "inputGain", 6.0f } };
    const char* const suffix[] = { "A", "B" };

    for (int slot : { 0, 1 })
        for (const auto& c : cases)
        {
            // Both slots hold `inputGain` 6 and are marked dirty; only the case's slot gets
            // baseline attributes.
            auto xml = chunkXml (encoded (slotBlob (values)), encoded (slotBlob (values)));
            const auto s = juce::String (suffix[slot]);
            xml->setAttribute ("slotDirty" + s, "1");
            if (c.hasBaseline != nullptr)
                xml->setAttribute ("slotHasBaseline" + s, c.hasBaseline);
            if (c.baseline.isNotEmpty())
                xml->setAttribute ("slotBaseline" + s + "01", c.baseline);

            VelkAudioProcessor p;
            restore (p, chunkFromXml (*xml));
            const auto context = juce::String (c.what) + " in slot " + s;

            // Used, a baseline of quarters differs from the slot's values; ignored, the slot's own values are its baseline.
            EXPECT_EQ (p.slotDirty[(size_t) slot].load(), c.used) << context;
            EXPECT_EQ (p.slotDirtyMask[(size_t) slot].load() != 0, c.used) << context;
            EXPECT_TRUE (p.slotHasBaseline[(size_t) slot].load()) << context;
            // The normalised form of 6 is what the slot's own baseline holds when the saved one is
            // ignored.
            const auto ownInputGain = parameterOf (p, "inputGain").convertTo0to1 (6.0f);
            EXPECT_FLOAT_EQ (p.slotBaselines[(size_t) slot][0].load(), c.used ? 0.25f : ownInputGain) << context;

            const auto other = (size_t) (1 - slot);
            // The other slot gets no baseline attributes, so it takes its own values as its
            // baseline and comes back clean even though it is marked dirty.
            EXPECT_FALSE (p.slotDirty[other].load()) << context;
            EXPECT_FLOAT_EQ (p.slotBaselines[other][0].load(), ownInputGain) << context;
        }
}

TEST (SavedState, SavedBaselineValuesAreClamped)
{
    auto xml = chunkXml (encoded (slotBlob ({})), encoded (slotBlob ({})));
    xml->setAttribute ("slotHasBaselineB", "1");
    // Baseline numbers are clamped to 0..1: 7 becomes 1, -3 becomes 0, and 1e-1 is read as 0.1.
    xml->setAttribute ("slotBaselineB01", "7,-3,1e-1," + repeatedList ("0.5", 9));
    VelkAudioProcessor p;
    restore (p, chunkFromXml (*xml));

    EXPECT_EQ (p.slotBaselines[1][0].load(), 1.0f);
    EXPECT_EQ (p.slotBaselines[1][1].load(), 0.0f);
    EXPECT_EQ (p.slotBaselines[1][2].load(), 0.1f);
}

TEST (SavedState, ChunkSizeLimitIsFourMebibytes)
{
    auto xml = chunkXml (encoded (slotBlob (settingsA())), encoded (slotBlob (settingsB())));

    // A chunk of exactly `maxStateChunkBytes` is restored and one byte more is refused.
    for (const auto& [bytes, accepted] : { std::make_pair ((size_t) VelkAudioProcessor::maxStateChunkBytes, true),
                                           std::make_pair ((size_t) VelkAudioProcessor::maxStateChunkBytes + 1, false) })
    {
        VelkAudioProcessor p;
        restore (p, chunkOfSize (*xml, bytes));
        // A `globalMix` other than 100 is taken as the sign that the chunk was applied.
        EXPECT_EQ (livePlain (p, "globalMix") != 100.0f, accepted) << bytes << " bytes";
    }
}

TEST (SavedState, AChunkThatCannotBeUsedLeavesEverythingAsItWas)
{
    const auto valid = encoded (slotBlob (settingsA()));
    const auto withRoot = [&] (const char* tag) {
        juce::XmlElement e (tag);
        e.createNewChildElement ("STATE_A")->addTextElement (valid);
        return chunkFromXml (e);
    };
    // Every chunk built below must be refused as a whole.
    auto oversized = chunkOfSize (*chunkXml (valid, valid), (size_t) VelkAudioProcessor::maxStateChunkBytes + 1);
    auto bothDamaged = chunkFromXml (*chunkXml ("0.", "junk"));
    auto noSlots = chunkFromXml (juce::XmlElement ("VELKStateV1"));
    auto truncated = chunkFromXml (*chunkXml (valid, valid));
    // Halving the size cuts the binary XML off midway.
    truncated.setSize (truncated.getSize() / 2);
    const juce::MemoryBlock noise ("\x01\x02garbage bytes\xff", 16);
    const auto deep = binaryXml (deeplyNested ("VELKStateV1", 100000));
    const auto entity = binaryXml (selfExpandingEntity ("VELKStateV1"));
    // Bytes that are not valid UTF-8 inside the slot text.
    const auto brokenUtf8 = binaryBytes ("<VELKStateV1><STATE_A>\xff\xff\xff\xff</STATE_A></VELKStateV1>");

    struct Case
    {
        const char* what;
        const void* data;
        int size;
    };
    const auto other = withRoot ("VELKParamsV1");
    const Case cases[] = {
        { "no data", nullptr, 64 },
        { "zero bytes", valid.toRawUTF8(), 0 },
        { "negative size", valid.toRawUTF8(), -5 },
        { "over the size limit", oversized.getData(), (int) oversized.getSize() },
        { "not binary XML", noise.getData(), (int) noise.getSize() },
        { "plain XML text", "<VELKStateV1/>", 14 },
        { "another root tag", other.getData(), (int) other.getSize() },
        { "no slots", noSlots.getData(), (int) noSlots.getSize() },
        { "both slots damaged", bothDamaged.getData(), (int) bothDamaged.getSize() },
        { "truncated", truncated.getData(), (int) truncated.getSize() },
        { "deeply nested", deep.getData(), (int) deep.getSize() },
        { "self-expanding entity", entity.getData(), (int) entity.getSize() },
        { "broken UTF-8", brokenUtf8.getData(), (int) brokenUtf8.getSize() },
    };

    VelkAudioProcessor p;
    buildRichState (p);
    // A name that only this instance holds, so any partial restore would show up as a changed
    // name.
    p.setSlotPresetName (0, "User/untouched");

    for (const auto& c : cases)
    {
        // The before picture is taken anew for each case, so a case is judged only against the
        // state just before it.
        const auto chunkBefore = save (p);
        const auto before = SlotPicture::of (p);

        p.setStateInformation (c.data, c.size);

        EXPECT_TRUE (sameBytes (save (p), chunkBefore)) << c.what;
        SlotPicture::of (p).expectEqualTo (before, c.what);
    }
}

TEST (SavedState, RootTagLetterCaseIsIgnored)
{
    auto xml = chunkXml (encoded (slotBlob (settingsA())), encoded (slotBlob (settingsB())));
    // The root tag matches regardless of letter case, unlike the blob tree type, where lower case
    // is refused.
    xml->setTagName ("velkstatev1");
    VelkAudioProcessor p;
    restore (p, chunkFromXml (*xml));
    EXPECT_NEAR (livePlain (p, "globalMix"), settingsA().at ("globalMix"), 1.0e-3f);
}

TEST (SavedState, ARestoreBeforeTheFirstPrepareFillsBothSlotsForGood)
{
    auto xml = chunkXml (encoded (slotBlob (settingsA())), encoded (slotBlob (settingsB())));
    VelkAudioProcessor p;
    restore (p, chunkFromXml (*xml));
    const auto blobB = storedBlob (p, 1);

    // Preparing after a restore must not rewrite the stored slot B blob, and switching to B must
    // then load settingsB.
    p.prepareToPlay (44100.0, 128);
    EXPECT_TRUE (sameBytes (storedBlob (p, 1), blobB));
    p.switchToSlotB();
    EXPECT_NEAR (livePlain (p, "globalMix"), settingsB().at ("globalMix"), 1.0e-3f);
}
