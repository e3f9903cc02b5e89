/*
 * Tests the two parameter slots, A and B. Each slot has a stored state blob, a preset name, a
 * baseline of tracked parameter values, a dirty flag and a dirty mask. Switching stores the live
 * values into the slot being left and applies the other slot's blob, but bypass is global and is
 * neither stored nor restored. Copy, reset, set and get take slot indices clamped to 0 or 1, and
 * they apply to the live parameters when the target is the active slot. The change-tracking tests
 * check when edits mark a slot dirty at the editor's display resolution, including edits made
 * while tracking is suspended, which the poller catches.
 */
#include "engine/VelkAudioProcessor.h"
#include "tests/engine/StateTestHelpers.h"

#include <gtest/gtest.h>

using namespace velk::test;

namespace
{
// Used by prepare(), so the blobs captured at the first prepare are taken at this rate.
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

// A blob of exactly the given size: a valid tree padded through a root attribute.
juce::MemoryBlock blobOfSize (size_t bytes)
{
    // Builds a VELKParamsV1 tree with one inputGain row and a pad attribute of the given length.
    const auto make = [] (int padding) {
        juce::XmlElement xml ("VELKParamsV1");
        xml.setAttribute ("pad", juce::String::repeatedString ("x", padding));
        xml.createNewChildElement ("PARAM")->setAttribute ("id", "inputGain");
        xml.getChildElement (0)->setAttribute ("value", 1.0);
        juce::MemoryBlock blob;
        juce::AudioProcessor::copyXmlToBinary (xml, blob);
        return blob;
    };
    // Measures the unpadded blob and pads by the difference. This relies on each padding character
    // adding exactly one byte, which the next check confirms.
    auto blob = make ((int) bytes - (int) make (0).getSize());
    EXPECT_EQ (blob.getSize(), bytes);
    return blob;
}

// A tolerance of 1e-4 allows for values that pass through normalised form.
void expectTreeHolds (const juce::ValueTree& tree, const PlainValues& values, const char* context)
{
    for (const auto& [id, value] : values)
        EXPECT_NEAR (rowValue (tree, id), value, 1.0e-4) << context << ": " << id;
}

// Copies a slot's atomic baseline into a plain array so it can be compared with ==.
std::array<float, VelkAudioProcessor::numTrackedParameters> baselineOf (VelkAudioProcessor& p, int slot)
{
    std::array<float, VelkAudioProcessor::numTrackedParameters> values {};
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = p.slotBaselines[(size_t) slot][i].load();
    return values;
}

// Tests call prepare() themselves, because several of them depend on the state before the first
// prepare, when B has no blob.
class Slots : public ::testing::Test
{
protected:
    void prepare() { p.prepareToPlay (sampleRate, blockSize); }

    VelkAudioProcessor p;
};
} // namespace

TEST_F (Slots, SwitchingAwayAndBackRestoresEveryValueButNeverTheBypass)
{
    prepare();
    setPlainValues (p, settingsA());
    p.setSlotPresetName (0, "Drums/Big Snap");
    // Bypass is set on A before leaving it, so the test can check that it carries over to B
    // unchanged.
    setPlain (p, "bypassOn", 1.0f);
    const auto liveA = normalisedValues (p);

    p.switchToSlotB();
    ASSERT_EQ (p.getActiveSlot(), 1);
    EXPECT_EQ (livePlain (p, "bypassOn"), 1.0f);
    // B's blob was captured at the first prepare, when inputGain was still at 0 dB.
    EXPECT_EQ (livePlain (p, "inputGain"), 0.0f) << "B holds what the first prepare captured";
    expectTreeHolds (treeFromBlob (storedBlob (p, 0)), settingsA(), "A's blob after leaving A");

    setPlainValues (p, settingsB());
    setPlain (p, "bypassOn", 0.0f);
    const auto liveB = normalisedValues (p);

    p.switchToSlotA();
    ASSERT_EQ (p.getActiveSlot(), 0);
    EXPECT_EQ (livePlain (p, "bypassOn"), 0.0f);
    auto expectedA = liveA;
    // On returning to A the bypass is whatever was live on B, not what A had.
    expectedA["bypassOn"] = 0.0f;
    expectSameValues (normalisedValues (p), expectedA, "back on A");

    setPlain (p, "bypassOn", 1.0f);
    p.switchToSlotB();
    auto expectedB = liveB;
    expectedB["bypassOn"] = 1.0f;
    expectSameValues (normalisedValues (p), expectedB, "back on B");

    juce::String nameA, nameB;
    p.getSlotPresetNames (nameA, nameB);
    EXPECT_EQ (nameA, "Drums/Big Snap");
    // B was never named, so it shows the default preset name.
    EXPECT_EQ (nameB, "Factory/Default");
}

TEST_F (Slots, NamesBaselinesAndDirtyFlagsStayWithTheirSlots)
{
    prepare();
    // With a baseline in place, the edit to inputGain on the next line marks A dirty.
    p.captureSlotBaseline (0);
    setPlain (p, "inputGain", 6.0f);
    ASSERT_TRUE (p.slotDirty[0].load());
    const auto baselineA = baselineOf (p, 0);

    p.switchToSlotB();
    // Entering B without a baseline captures one from B's own values, so B starts clean.
    EXPECT_TRUE (p.slotHasBaseline[1].load()) << "a slot entered without a baseline takes one";
    EXPECT_FALSE (p.slotDirty[1].load());
    EXPECT_TRUE (p.slotDirty[0].load());

    setPlain (p, "globalMix", 20.0f);
    EXPECT_TRUE (p.slotDirty[1].load());
    // Each tracked parameter has its own bit. globalMix is bit 10 and inputGain is bit 0.
    EXPECT_EQ (p.slotDirtyMask[1].load(), 1u << 10);

    p.switchToSlotA();
    EXPECT_TRUE (p.slotDirty[0].load());
    EXPECT_EQ (p.slotDirtyMask[0].load(), 1u << 0);
    // Switching slots does not change A's baseline.
    EXPECT_EQ (baselineOf (p, 0), baselineA);
    EXPECT_TRUE (p.slotDirty[1].load());

    // Moving the value back to the baseline clears the flag again.
    setPlain (p, "inputGain", 0.0f);
    EXPECT_FALSE (p.slotDirty[0].load());
    // Clearing the flag also leaves the baseline hold-off unset.
    EXPECT_EQ (p.holdOffDeadlineMs.load(), 0u);
}

TEST_F (Slots, SwitchingToAnUnusableSlotOnlyRefreshesTheActiveBlob)
{
    struct Case
    {
        const char* what;
        juce::MemoryBlock blobB;
    };
    // Seventeen bytes of text that are not binary XML.
    const juce::MemoryBlock garbage ("not a blob at all", 17);
    // Each case puts an unusable blob into B. The last one is one byte over the size limit.
    const Case cases[] = {
        { "empty (before the first prepare)", {} },
        { "not binary XML", garbage },
        { "another tree type", blobFromXml ("<VELKStateV1/>") },
        { "one byte too large", blobOfSize (VelkAudioProcessor::maxSlotBlobBytes + 1) },
    };

    for (const auto& c : cases)
    {
        VelkAudioProcessor q;
        // Written directly into the slot, so no validation runs.
        copyBlob (q.slotStateBlobs[1], c.blobB);
        setPlain (q, "inputGain", 3.0f);
        setPlain (q, "hpfHz", 300.0f);
        const auto live = normalisedValues (q);

        q.switchToSlotB();

        // The switch is refused, yet A's blob is still refreshed from the live values.
        EXPECT_EQ (q.getActiveSlot(), 0) << c.what;
        expectSameValues (normalisedValues (q), live, c.what);
        expectTreeHolds (treeFromBlob (storedBlob (q, 0)), { { "inputGain", 3.0f }, { "hpfHz", 300.0f } }, c.what);
        EXPECT_TRUE (sameBytes (storedBlob (q, 1), c.blobB)) << c.what;
        // No load or apply flag is left set after the refused switch.
        EXPECT_FALSE (q.loadingState.load() || q.applyingState.load()) << c.what;
        EXPECT_FALSE (q.slotHasBaseline[1].load()) << c.what;
    }
}

TEST_F (Slots, FirstPrepareFillsOnlyEmptyBlobsAndOnlyOnce)
{
    // Edited before any prepare, so the first prepare captures this value into the empty slot A.
    setPlain (p, "inputGain", 2.0f);
    const auto blobB = slotBlob ({ { "inputGain", -4.0f } });
    p.slotStateBlobs[1] = blobB;

    prepare();
    EXPECT_FLOAT_EQ ((float) rowValue (treeFromBlob (storedBlob (p, 0)), "inputGain"), 2.0f);
    // A blob that is already present is kept byte for byte.
    EXPECT_TRUE (sameBytes (storedBlob (p, 1), blobB));

    p.slotStateBlobs[0].reset();
    prepare();
    // Only the first prepare fills blobs. A blob emptied later stays empty.
    EXPECT_TRUE (storedBlob (p, 0).isEmpty()) << "later prepares leave the slots alone";

    VelkAudioProcessor fresh;
    setPlain (fresh, "outputGain", -5.0f);
    // On a fresh instance both blobs are empty, so the first prepare fills both from the live
    // values.
    fresh.prepareToPlay (sampleRate, blockSize);
    for (int slot : { 0, 1 })
    {
        const auto tree = treeFromBlob (storedBlob (fresh, slot));
        EXPECT_FLOAT_EQ ((float) rowValue (tree, "outputGain"), -5.0f);
        // Captured trees carry version 1 of the filter-off sentinel marker, and they never hold
        // bypass.
        EXPECT_EQ ((int) tree["filterOffSentinelsVersion"], 1);
        EXPECT_FALSE (hasRow (tree, "bypassOn"));
    }
}

TEST_F (Slots, CopyingASlotOntoItselfChangesNothing)
{
    prepare();
    setPlainValues (p, settingsA());
    p.captureSlotBaseline (0);
    setPlain (p, "inputGain", 9.0f);
    const auto before = SlotPicture::of (p);

    // Indices clamp to 0 or 1, so every pair here names the same slot, e.g. -5 to 0 and 3 to 9
    // both become a single slot.
    const std::pair<int, int> cases[] = { { 0, 0 }, { -5, 0 }, { 1, 1 }, { 3, 9 }, { -1, -7 } };
    for (const auto& [from, to] : cases)
    {
        // Copying onto itself reports success and changes nothing.
        EXPECT_TRUE (p.copySlot (from, to)) << from << " -> " << to;
        SlotPicture::of (p).expectEqualTo (before, "copy onto itself");
    }
}

TEST_F (Slots, CopyingTheActiveSlotTakesTheLiveValuesNotTheStaleBlob)
{
    prepare(); // both blobs now hold the defaults
    setPlainValues (p, settingsA());
    p.captureSlotBaseline (0);
    p.setSlotPresetName (0, "Vocals/In Yo Face Vocals");
    setPlain (p, "globalMix", 10.0f);
    ASSERT_TRUE (p.slotDirty[0].load());
    const auto live = normalisedValues (p);

    // Slot 7 is clamped to B.
    ASSERT_TRUE (p.copySlot (0, 7));

    auto expected = settingsA();
    expected["globalMix"] = 10.0f;
    expectTreeHolds (treeFromBlob (storedBlob (p, 1)), expected, "B after the copy");
    // Copying from the active slot uses the live values, including the unsaved globalMix edit, and
    // leaves A's stored blob out of date.
    EXPECT_FALSE (sameBytes (storedBlob (p, 0), storedBlob (p, 1))) << "A's own stored blob is left stale";
    juce::String nameA, nameB;
    p.getSlotPresetNames (nameA, nameB);
    EXPECT_EQ (nameB, "Vocals/In Yo Face Vocals");
    EXPECT_TRUE (p.slotDirty[1].load());
    EXPECT_TRUE (p.slotHasBaseline[1].load());
    // The target takes the source's name, baseline and dirty flag as well as its values.
    EXPECT_EQ (baselineOf (p, 1), baselineOf (p, 0));
    EXPECT_EQ (p.getActiveSlot(), 0);
    expectSameValues (normalisedValues (p), live, "live after the copy");

    // The same from B, through the command that copies whichever slot is active.
    p.switchToSlotB();
    setPlainValues (p, settingsB());
    // Copies from whichever slot is active into the other one.
    ASSERT_TRUE (p.copyActiveSlotToOther());
    expectTreeHolds (treeFromBlob (storedBlob (p, 0)), settingsB(), "A after copying B over it");
}

TEST_F (Slots, CopyingIntoTheActiveSlotAppliesItAndKeepsTheBypass)
{
    prepare();
    p.switchToSlotB();
    setPlainValues (p, settingsB());
    p.setSlotPresetName (1, "Drums/Big Snap");
    p.switchToSlotA();
    setPlainValues (p, settingsA());
    p.setSlotPresetName (0, "User/mine");
    setPlain (p, "bypassOn", 1.0f);

    // The target is the active slot, so B's values are applied to the live parameters at once.
    ASSERT_TRUE (p.copySlot (1, 0));

    EXPECT_EQ (p.getActiveSlot(), 0);
    // Bypass is global and is not changed by the copy.
    EXPECT_EQ (livePlain (p, "bypassOn"), 1.0f);
    for (const auto& [id, value] : settingsB())
        EXPECT_NEAR (parameterOf (p, id).getValue(), parameterOf (p, id).convertTo0to1 (value), 1.0e-6f) << id;
    juce::String nameA, nameB;
    p.getSlotPresetNames (nameA, nameB);
    EXPECT_EQ (nameA, "Drums/Big Snap");
}

TEST_F (Slots, CopyFromAnInvalidSlotFailsAndLeavesTheTargetAlone)
{
    // Before the first prepare B has no blob.
    setPlainValues (p, settingsA());
    p.setSlotPresetName (0, "User/mine");
    p.captureSlotBaseline (0);
    const auto before = SlotPicture::of (p);

    // B is still empty, so the copy fails and nothing changes, including A's name and baseline.
    EXPECT_FALSE (p.copySlot (1, 0));
    SlotPicture::of (p).expectEqualTo (before, "failed copy");
}

TEST_F (Slots, ResettingTheInactiveSlotGivesItCleanDefaults)
{
    prepare();
    p.switchToSlotB();
    setPlainValues (p, settingsB());
    p.setSlotPresetName (1, "Drums/Kick Attack");
    p.switchToSlotA();
    setPlainValues (p, settingsA());
    setPlain (p, "bypassOn", 1.0f);
    // Gives B a name, a dirty flag and a baseline, so the test can see reset clear them.
    p.setSlotMetadata (1, "Drums/Kick Attack", true, true, std::vector<float> (12, 0.25f));
    const auto live = normalisedValues (p);

    // Resetting the inactive slot rewrites only its blob, and the live values stay as they were.
    ASSERT_TRUE (p.resetSlotToDefault (1));

    expectSameValues (normalisedValues (p), live, "live values after resetting B");
    const auto tree = treeFromBlob (storedBlob (p, 1));
    for (auto* param : p.getParameters())
    {
        auto& ranged = *dynamic_cast<juce::RangedAudioParameter*> (param);
        const auto id = ranged.getParameterID();
        if (id == "bypassOn")
            EXPECT_FALSE (hasRow (tree, id));
        else
            EXPECT_FLOAT_EQ ((float) rowValue (tree, id), ranged.convertFrom0to1 (ranged.getDefaultValue())) << id;
    }

    juce::String nameA, nameB;
    p.getSlotPresetNames (nameA, nameB);
    EXPECT_EQ (nameB, "Factory/Default");
    EXPECT_FALSE (p.slotDirty[1].load());
    EXPECT_TRUE (p.slotHasBaseline[1].load());
    // The new baseline holds each tracked parameter's normalised default.
    for (size_t i = 0; i < (size_t) VelkAudioProcessor::numTrackedParameters; ++i)
        EXPECT_EQ (p.slotBaselines[1][i].load(), p.trackedParameters[i]->getDefaultValue()) << p.trackedParameterIds[i];

    // Then B comes up with the defaults and clean.
    p.switchToSlotB();
    EXPECT_FALSE (p.slotDirty[1].load());
    EXPECT_EQ (livePlain (p, "globalMix"), 100.0f);
    // Switching to B applies the defaults but keeps the bypass that was live on A.
    EXPECT_EQ (livePlain (p, "bypassOn"), 1.0f);
}

TEST_F (Slots, ResettingTheActiveSlotResetsTheLiveValuesButNotTheBypass)
{
    prepare();
    setPlainValues (p, settingsA());
    setPlain (p, "bypassOn", 1.0f);
    p.setSlotPresetName (0, "User/x");

    // -3 clamps to slot 0, which is active, so the live parameters go back to their defaults.
    ASSERT_TRUE (p.resetSlotToDefault (-3));

    for (const auto& [id, value] : settingsA())
        EXPECT_EQ (parameterOf (p, id).getValue(), parameterOf (p, id).getDefaultValue()) << id;
    EXPECT_EQ (livePlain (p, "bypassOn"), 1.0f);
    EXPECT_FALSE (p.slotDirty[0].load());
    setPlain (p, "velkCompression", 7.0f);
    // The defaults become the baseline, so any later edit marks the slot dirty.
    EXPECT_TRUE (p.slotDirty[0].load()) << "the defaults are the new baseline";
}

TEST_F (Slots, SetSlotStateBlobAcceptsOnlyValidBlobsAndStoresThemStripped)
{
    prepare();
    const auto before = SlotPicture::of (p);

    // Rejected blobs include an empty one, junk, a lowercase root, a PARAM root, one byte over the
    // size limit, very deep nesting and a self-expanding entity.
    const juce::MemoryBlock invalid[] = {
        {},
        juce::MemoryBlock ("junk", 4),
        blobFromXml ("<velkparamsv1/>"),
        blobFromXml ("<PARAM id=\"inputGain\" value=\"1\"/>"),
        blobOfSize (VelkAudioProcessor::maxSlotBlobBytes + 1),
        binaryXml (deeplyNested ("VELKParamsV1", 100000)),
        binaryXml (selfExpandingEntity ("VELKParamsV1")),
    };
    for (const auto& blob : invalid)
        for (int slot : { 0, 1 })
        {
            EXPECT_FALSE (p.isValidSlotBlob (blob));
            EXPECT_FALSE (p.setSlotStateBlob (slot, blob));
            // A rejected blob leaves both slots exactly as they were.
            SlotPicture::of (p).expectEqualTo (before, "rejected blob");
        }

    // A blob of exactly the maximum size is accepted.
    EXPECT_TRUE (p.isValidSlotBlob (blobOfSize (VelkAudioProcessor::maxSlotBlobBytes)));
    EXPECT_TRUE (p.isValidSlotBlob (blobFromXml ("<VELKParamsV1/>")));

    const auto dressed = blobFromXml (R"(<VELKParamsV1 isStateA="0" presetName="x" keep="1">
        <PARAM id="bypassOn" value="1"/><PARAM id="inputGain" value="4"/></VELKParamsV1>)");
    ASSERT_TRUE (p.setSlotStateBlob (1, dressed));
    const auto tree = treeFromBlob (storedBlob (p, 1));
    // A stored blob loses slot and preset attributes and any bypass row, while other attributes
    // are kept.
    EXPECT_FALSE (tree.hasProperty ("isStateA") || tree.hasProperty ("presetName") || hasRow (tree, "bypassOn"));
    EXPECT_EQ (tree["keep"].toString(), "1");
    EXPECT_EQ (rowValue (tree, "inputGain"), 4.0);
    // Storing into the inactive slot B leaves the live values alone.
    EXPECT_EQ (livePlain (p, "inputGain"), 0.0f) << "storing into the inactive slot leaves the live values";
    EXPECT_EQ (livePlain (p, "bypassOn"), 0.0f);

    ASSERT_TRUE (p.setSlotStateBlob (0, dressed));
    EXPECT_EQ (livePlain (p, "inputGain"), 4.0f);
    // Storing into the active slot applies inputGain but ignores the blob's bypass row.
    EXPECT_EQ (livePlain (p, "bypassOn"), 0.0f) << "bypass is global, not part of a slot";
}

TEST_F (Slots, SetSlotMetadataClampsTheBaselineAndNeedsOneForDirty)
{
    // Set beforehand so the test can check that setting metadata leaves the mask alone.
    p.slotDirtyMask[1].store (0x5u);
    // Slot 9 clamps to B and the name is trimmed. The three values clamp to 0..1 and the remaining
    // tracked entries are zero.
    p.setSlotMetadata (9, "  Mix Tools/Gentle Keys ", true, true, { -1.0f, 2.0f, 0.25f });

    juce::String nameA, nameB;
    p.getSlotPresetNames (nameA, nameB);
    EXPECT_EQ (nameB, "Mix Tools/Gentle Keys");
    EXPECT_TRUE (p.slotDirty[1].load());
    EXPECT_TRUE (p.slotHasBaseline[1].load());
    EXPECT_EQ (p.slotDirtyMask[1].load(), 0x5u) << "the mask is not metadata";
    const std::array<float, 12> expected { 0.0f, 1.0f, 0.25f };
    EXPECT_EQ (baselineOf (p, 1), expected);

    // An empty name falls back to the default preset name. Without a baseline the slot is not
    // dirty, even when a dirty flag is passed.
    p.setSlotMetadata (1, "", true, false, std::vector<float> (12, 0.5f));
    p.getSlotPresetNames (nameA, nameB);
    EXPECT_EQ (nameB, "Factory/Default");
    EXPECT_FALSE (p.slotDirty[1].load());
    EXPECT_FALSE (p.slotHasBaseline[1].load());
}

TEST_F (Slots, ReadingTheActiveSlotCapturesWithoutStoring)
{
    prepare();
    setPlain (p, "inputGain", 5.0f);
    const auto storedA = storedBlob (p, 0);

    juce::MemoryBlock blob;
    // For the active slot the blob is captured from the live values and is not written back to
    // storage.
    ASSERT_TRUE (p.getSlotStateBlob (0, blob));
    EXPECT_FLOAT_EQ ((float) rowValue (treeFromBlob (blob), "inputGain"), 5.0f);
    EXPECT_TRUE (sameBytes (storedBlob (p, 0), storedA));

    juce::ValueTree tree;
    ASSERT_TRUE (p.getSlotStateTree (0, tree));
    EXPECT_FLOAT_EQ ((float) rowValue (tree, "inputGain"), 5.0f);
    EXPECT_FALSE (hasRow (tree, "bypassOn"));

    ASSERT_TRUE (p.getSlotStateTree (1, tree));
    // For the inactive slot the stored blob is read, and it still holds the 0 dB captured at
    // prepare.
    EXPECT_EQ (rowValue (tree, "inputGain"), 0.0);

    p.slotStateBlobs[1] = juce::MemoryBlock ("junk", 4);
    EXPECT_FALSE (p.getSlotStateBlob (1, blob));
    EXPECT_FALSE (p.getSlotStateTree (1, tree));
    // A failed read also leaves the output tree invalid.
    EXPECT_FALSE (tree.isValid());
}

TEST (DisplayResolution, ValuesCompareAsTheEditorShowsThem)
{
    struct Case
    {
        const char* id;
        double a, b;
        bool equal;
    };
    // Each parameter is quantised to the step the editor shows. inputGain uses 0.01 dB and
    // velkCompression 0.1. globalMix and the mode buttons use whole steps. hpfHz below 9.5 reads
    // as off, and lpfHz reads as off above 20000.
    const Case cases[] = {
        { "inputGain", 0.0, 0.004, true },        { "inputGain", 0.0, 0.006, false },
        { "outputGain", -3.004, -2.996, true },   { "msDelayForPhase", 1.0, 1.004, true },
        { "hpfHz", 0.0, 5.0, true },              { "hpfHz", 3.0, 9.4, true },
        { "hpfHz", 0.0, 9.5, false },             { "hpfHz", 10.4, 10.0, true },
        { "hpfHz", 10.6, 10.0, false },           { "lpfHz", 20001.0, 20000.0, false },
        { "lpfHz", 20000.4, 20000.0, true },      { "lpfHz", 20000.5, 20001.0, true },
        { "velkCompression", 5.04, 5.0, true },   { "velkCompression", 5.06, 5.0, false },
        { "globalMix", 42.4, 42.0, true },        { "globalMix", 42.6, 42.0, false },
        { "limiterButton", 1.4, 1.0, true },      { "channelMode", 0.6, 0.0, false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (VelkAudioProcessor::quantiseForDisplay (c.id, c.a) == VelkAudioProcessor::quantiseForDisplay (c.id, c.b),
                   c.equal)
            << c.id << " " << c.a << " vs " << c.b;

    VelkAudioProcessor p;
    const auto& gain = parameterOf (p, "inputGain");
    EXPECT_TRUE (VelkAudioProcessor::valuesEqualAtDisplayResolution (p.apvts, "inputGain", gain.convertTo0to1 (0.0f),
                                                                     gain.convertTo0to1 (0.004f)));
    EXPECT_FALSE (VelkAudioProcessor::valuesEqualAtDisplayResolution (p.apvts, "inputGain", gain.convertTo0to1 (0.0f),
                                                                      gain.convertTo0to1 (0.006f)));
    // An unknown id compares normalised values against a tight tolerance: a 5e-7 difference counts
    // as equal and 1e-5 does not.
    EXPECT_TRUE (VelkAudioProcessor::valuesEqualAtDisplayResolution (p.apvts, "noSuchId", 0.5f, 0.5000005f));
    EXPECT_FALSE (VelkAudioProcessor::valuesEqualAtDisplayResolution (p.apvts, "noSuchId", 0.5f, 0.50001f));
}

TEST (ChangeTracking, HostChangesMarkTheSlotAtDisplayResolution)
{
    struct Case
    {
        const char* id;
        float to;
        bool dirty;
    };
    // A change only counts when it shows at display resolution, e.g. 0.004 dB does not and 0.006
    // dB does. bypassOn is never tracked.
    const Case cases[] = {
        { "inputGain", 0.004f, false },       { "inputGain", 0.006f, true },
        { "velkCompression", 5.04f, false },  { "velkCompression", 5.06f, true },
        { "lpfHz", 20000.0f, true },          { "hpfHz", 10.0f, true },
        { "globalMix", 99.6f, false },        { "channelMode", 1.0f, true },
        { "bypassOn", 1.0f, false },
    };

    for (const auto& c : cases)
    {
        VelkAudioProcessor p;
        p.captureSlotBaseline (0);
        setPlain (p, c.id, c.to);
        EXPECT_EQ (p.slotDirty[0].load(), c.dirty) << c.id << " -> " << c.to;
        // The mask is non-zero exactly when the slot is dirty.
        EXPECT_EQ (p.slotDirtyMask[0].load() != 0, c.dirty) << c.id << " -> " << c.to;

        // The poller's recheck must agree with the incremental answer.
        pumpMessages (50);
        // After the message loop has run, the poller's full recheck gives the same answer as the
        // incremental one.
        EXPECT_EQ (p.slotDirty[0].load(), c.dirty) << c.id << " -> " << c.to << " after a poller tick";
    }
}

TEST (ChangeTracking, ASlotWithoutBaselineIsNeverDirty)
{
    VelkAudioProcessor p;
    // Without a baseline, neither edits nor explicit recomputes can mark the slot dirty.
    p.slotHasBaseline[0] = false;
    setPlainValues (p, settingsA());
    EXPECT_FALSE (p.slotDirty[0].load());

    p.computeSlotDirty (0);
    pumpMessages (50);
    EXPECT_FALSE (p.slotDirty[0].load());
    EXPECT_EQ (p.slotDirtyMask[0].load(), 0u);
}

TEST (ChangeTracking, ChangesWhileTrackingStandsAsideAreCaughtOnTheNextTick)
{
    struct Case
    {
        const char* what;
        void (*standAside) (VelkAudioProcessor&);
        void (*resume) (VelkAudioProcessor&);
    };
    // Each case suspends tracking with one of the three flags, loading, applying or an unexpired
    // hold-off deadline, and then clears that flag again.
    const Case cases[] = {
        { "loading", [] (VelkAudioProcessor& p) { p.loadingState = true; },
          [] (VelkAudioProcessor& p) { p.loadingState = false; } },
        { "applying", [] (VelkAudioProcessor& p) { p.applyingState = true; },
          [] (VelkAudioProcessor& p) { p.applyingState = false; } },
        { "baseline hold-off", [] (VelkAudioProcessor& p) { p.holdOffDeadlineMs = juce::Time::getMillisecondCounter() + 60000; },
          [] (VelkAudioProcessor& p) { p.holdOffDeadlineMs = 0; } },
    };

    for (const auto& c : cases)
    {
        VelkAudioProcessor p;
        p.captureSlotBaseline (0);
        // Runs the message loop first so that work pending from the baseline capture is done
        // before tracking is suspended.
        pumpMessages (40);

        c.standAside (p);
        setPlain (p, "outputGain", 3.0f);
        // While tracking is suspended, the edit leaves the mask and flag untouched.
        EXPECT_EQ (p.slotDirtyMask[0].load(), 0u) << c.what;
        EXPECT_FALSE (p.slotDirty[0].load()) << c.what;
        c.resume (p);

        pumpMessages (50);
        EXPECT_TRUE (p.slotDirty[0].load()) << c.what;
        // outputGain is tracked in bit 1.
        EXPECT_EQ (p.slotDirtyMask[0].load(), 1u << 1) << c.what;

        // And the way back, also unseen at first.
        c.standAside (p);
        setPlain (p, "outputGain", 0.0f);
        // Returning to the baseline while tracking is suspended leaves the slot dirty until the
        // next poller tick clears it.
        EXPECT_TRUE (p.slotDirty[0].load()) << c.what;
        c.resume (p);
        pumpMessages (50);
        EXPECT_FALSE (p.slotDirty[0].load()) << c.what;
    }
}
