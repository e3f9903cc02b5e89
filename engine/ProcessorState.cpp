/*
 * Saves and restores the whole session as one binary XML element. It holds the active-slot flag,
 * the global bypass and shortcut setting, and each slot's name, dirty flag and baseline as
 * attributes, with each slot's parameter blob as base64 text in its own child. Saving first writes
 * the live state into the active slot's store, so both children are current. Loading reads each
 * slot independently through readSlotFromState, which bounds, decodes, validates and repairs the
 * blob and rebuilds its baseline and dirty mask; setStateInformation then applies the active slot
 * before committing names, baselines and stored blobs.
 */
#include "engine/BlobCopy.h"
#include "engine/ParameterTree.h"
#include "engine/VelkAudioProcessor.h"

#include <cstdlib>

namespace
{
// Upper bound on a slot's base64 text, checked before any decoding.
constexpr int maxSlotTextChars = 2097152;
constexpr const char* defaultPresetName = "Factory/Default";

// Each array is indexed by slot, 0 for A and 1 for B; these strings are the saved tag and
// attribute names, so renaming one stops existing sessions from being read.
const char* const slotStateTags[] = { "STATE_A", "STATE_B" };
const char* const slotPresetAttributes[] = { "slotPresetA", "slotPresetB" };
const char* const slotDirtyAttributes[] = { "slotDirtyA", "slotDirtyB" };
const char* const slotHasBaselineAttributes[] = { "slotHasBaselineA", "slotHasBaselineB" };
const char* const slotBaselineAttributes[] = { "slotBaselineA01", "slotBaselineB01" };

int attributeAsInt (const juce::XmlElement& element, const char* name, int whenMissing)
{
    // A present attribute is parsed with atoi, so non-numeric text reads as 0; only an absent
    // attribute yields whenMissing.
    return element.hasAttribute (name) ? std::atoi (element.getStringAttribute (name).toRawUTF8()) : whenMissing;
}

// Returns the first child with the tag, so a duplicate slot child later in the element is ignored.
const juce::XmlElement* firstChildNamed (const juce::XmlElement& element, const char* tag)
{
    for (auto* child : element.getChildIterator())
        if (child->hasTagName (tag))
            return child;

    return nullptr;
}

// JUCE sizes the decoded blob from the count before the dot, before reading any data: a hostile
// count would make it allocate gigabytes or throw. Only a count within the blob limit gets there.
bool declaredBlobSizeIsUsable (const juce::String& text)
{
    const auto count = text.upToFirstOccurrenceOf (".", false, false);
    // After leading zeros are trimmed, at most seven digits may remain, so getIntValue cannot
    // overflow: "0000512." passes as 512, while "12345678." is refused before conversion.
    if (count.isEmpty() || ! count.containsOnly ("0123456789") || count.trimCharactersAtStart ("0").length() > 7)
        return false;

    const auto bytes = count.getIntValue();
    // An all-zero count such as "000." parses to 0 and fails the lower bound.
    return bytes >= 1 && (size_t) bytes <= VelkAudioProcessor::maxSlotBlobBytes;
}

// Twelve comma-separated strict numbers, or nothing.
bool parseBaseline (const juce::String& text, std::array<float, VelkAudioProcessor::numTrackedParameters>& baseline)
{
    juce::StringArray pieces;
    pieces.addTokens (text, ",", "");
    // A wrong number of pieces rejects the whole baseline.
    if (pieces.size() != VelkAudioProcessor::numTrackedParameters)
        return false;

    for (int i = 0; i < pieces.size(); ++i)
    {
        double value = 0.0;
        if (! parseStrictNumber (pieces[i], value))
            return false;
        // Each accepted number is clamped into 0..1, so 1.7 is stored as 1 and -0.2 as 0.
        baseline[(size_t) i] = juce::jlimit (0.0f, 1.0f, (float) value);
    }

    return true;
}

// Finds the first PARAM row whose id matches and returns its value property; a missing row gives
// 0.
float rowValue (const juce::ValueTree& tree, const juce::String& id)
{
    for (const auto& row : tree)
        if (row.getType() == juce::Identifier ("PARAM") && row.getProperty ("id").toString() == id)
            return (float) (double) row.getProperty ("value");

    return 0.0f;
}
} // namespace

juce::String VelkAudioProcessor::slotBaselineToString (int slot) const
{
    // Out-of-range indices are clamped; each value is written with 9 decimal places and joined
    // with commas, the form parseBaseline reads back.
    const auto s = (size_t) juce::jlimit (0, numSlots - 1, slot);

    juce::StringArray values;
    for (const auto& value : slotBaselines[s])
        values.add (juce::String (value.load(), 9));

    return values.joinIntoString (",");
}

void VelkAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    const juce::ScopedLock lock (stateLock);

    juce::XmlElement element ("VELKStateV1");
    element.setAttribute ("isStateA", isStateA.load() ? "1" : "0");

    const auto* bypass = apvts.getParameter (ParamIDs::bypassOn);
    // Bypass is saved as on when its normalised value is at least 0.5; a missing parameter saves
    // as off.
    element.setAttribute ("globalBypassOn", bypass != nullptr && bypass->getValue() >= 0.5f ? "1" : "0");
    // Only bit 0 of the shortcut flags is saved; bit 1 stays out of the session.
    element.setAttribute ("uiShortcutsEnabled", (uiShortcutsFlags.load() & 1u) != 0 ? "1" : "0");

    juce::MemoryBlock captured;
    // Captured outside the spin lock, then written into the active slot's store, so that slot's
    // saved child matches the live parameters.
    captureStateBlob (captured);

    std::array<juce::MemoryBlock, numSlots> blobs;
    {
        const juce::SpinLock::ScopedLockType blobLock (slotBlobLock);
        copyBlob (slotStateBlobs[(size_t) getActiveSlot()], captured);
        for (size_t s = 0; s < blobs.size(); ++s)
            copyBlob (blobs[s], slotStateBlobs[s]);
    }

    juce::String names[numSlots];
    getSlotPresetNames (names[0], names[1]);

    for (int s = 0; s < numSlots; ++s)
        element.setAttribute (slotPresetAttributes[s], names[s]);
    for (int s = 0; s < numSlots; ++s)
        element.setAttribute (slotDirtyAttributes[s], slotDirty[(size_t) s].load() ? "1" : "0");
    for (int s = 0; s < numSlots; ++s)
        element.setAttribute (slotHasBaselineAttributes[s], slotHasBaseline[(size_t) s].load() ? "1" : "0");
    for (int s = 0; s < numSlots; ++s)
        element.setAttribute (slotBaselineAttributes[s], slotBaselineToString (s));

    for (int s = 0; s < numSlots; ++s)
        element.createNewChildElement (slotStateTags[s])->addTextElement (blobs[(size_t) s].toBase64Encoding());

    element.setAttribute ("pluginVersion", JucePlugin_VersionString);

    copyXmlToBinary (element, destData);
}

VelkAudioProcessor::SlotReadResult VelkAudioProcessor::readSlotFromState (const juce::XmlElement& state, int slot) const
{
    const auto s = juce::jlimit (0, numSlots - 1, slot);
    SlotReadResult result;

    const auto* child = firstChildNamed (state, slotStateTags[s]);
    // Every failure returns a value-initialised result; only the full path to the end sets valid.
    if (child == nullptr)
        return {};

    const auto text = child->getAllSubText().trim();
    juce::MemoryBlock incoming;
    // Checks run cheapest first: the text length, then the declared size before the decoder
    // allocates, then the decoded size against the same bound the slot store uses.
    if (text.isEmpty() || text.length() > maxSlotTextChars || ! declaredBlobSizeIsUsable (text)
        || ! incoming.fromBase64Encoding (text)
        || incoming.getSize() < 1 || incoming.getSize() > maxSlotBlobBytes)
        return {};

    const auto xml = xmlFromBinaryGuarded (incoming.getData(), (int) incoming.getSize());
    // The decoded XML must pass validateStateXml against the live parameter layout before it
    // becomes a tree.
    if (xml == nullptr || ! validateStateXml (*xml, apvts))
        return {};

    auto tree = juce::ValueTree::fromXml (*xml);
    migrateFilterOffSentinels (tree);
    // The tree is repaired and stripped of slot-only properties, and the stored blob is
    // re-serialised from it rather than kept as the saved bytes.
    if (! normaliseLoadedState (tree, apvts, { ParamIDs::bypassOn }))
        return {};
    stripSlotStateProperties (tree);

    if (const auto repaired = tree.createXml())
        copyXmlToBinary (*repaired, result.blob);
    if (result.blob.getSize() < 1 || result.blob.getSize() > maxSlotBlobBytes)
        return {};

    result.presetName = state.getStringAttribute (slotPresetAttributes[s], defaultPresetName);
    result.dirty = attributeAsInt (state, slotDirtyAttributes[s], 0) != 0;

    // A saved baseline is used only if the slot says it has one, the attribute exists and it
    // parses; otherwise the saved dirty flag is dropped.
    const auto usableBaseline = attributeAsInt (state, slotHasBaselineAttributes[s], 0) != 0
                                && state.hasAttribute (slotBaselineAttributes[s])
                                && parseBaseline (state.getStringAttribute (slotBaselineAttributes[s]), result.baseline);
    if (! usableBaseline)
        result.dirty = false;

    for (size_t i = 0; i < (size_t) numTrackedParameters; ++i)
    {
        auto* parameter = trackedParameters[i];
        const auto& range = parameter != nullptr ? parameter->getNormalisableRange() : juce::NormalisableRange<float>();
        // The slot's saved plain value is snapped to the range's legal values and normalised to
        // 0..1; a tracked entry without a parameter counts as 0.
        const auto normalised = parameter != nullptr
                                    ? range.convertTo0to1 (range.snapToLegalValue (rowValue (tree, trackedParameterIds[i])))
                                    : 0.0f;

        if (! usableBaseline)
            result.baseline[i] = normalised;

        // Bit i is set for each tracked parameter whose value and baseline differ at display
        // resolution, so changes too small to show are not counted.
        if (! valuesEqualAtDisplayResolution (apvts, trackedParameterIds[i], normalised, result.baseline[i]))
            result.dirtyMask |= 1u << i;
    }

    result.valid = true;
    return result;
}

void VelkAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const juce::ScopedLock lock (stateLock);

    // Null, empty or oversized chunks are ignored, leaving the current state as it is.
    if (data == nullptr || sizeInBytes < 1 || sizeInBytes > maxStateChunkBytes)
        return;

    const auto element = xmlFromBinaryGuarded (data, sizeInBytes);
    if (element == nullptr || ! element->hasTagName ("VELKStateV1"))
        return;

    std::array<SlotReadResult, numSlots> slots { readSlotFromState (*element, 0), readSlotFromState (*element, 1) };
    // Nothing changes unless at least one slot decoded.
    if (! slots[0].valid && ! slots[1].valid)
        return;

    // An unreadable slot takes a copy of the readable one, which becomes the active slot.
    auto activeA = element->getBoolAttribute ("isStateA", true);
    if (! slots[0].valid)
    {
        slots[0] = slots[1];
        activeA = false;
    }
    else if (! slots[1].valid)
    {
        slots[1] = slots[0];
        activeA = true;
    }

    // The active slot is applied before anything else is committed, so if that fails the names,
    // baselines and stores keep their earlier values.
    if (! applyStateBlob (slots[activeA ? 0 : 1].blob))
        return;

    setSlotPresetNames (slots[0].presetName, slots[1].presetName);

    // A per-machine shortcut setting (bit 1) outranks whatever the session says.
    const auto shortcutsOn = attributeAsInt (*element, "uiShortcutsEnabled", 1) != 0;
    auto flags = uiShortcutsFlags.load();
    // The loop writes only while bit 1 is clear; compare_exchange_weak reloads flags on each
    // failure, so if bit 1 gets set meanwhile the loop ends without writing. A write replaces the
    // whole value with 1 or 0.
    while ((flags & 2u) == 0 && ! uiShortcutsFlags.compare_exchange_weak (flags, shortcutsOn ? 1u : 0u))
    {
    }

    for (size_t s = 0; s < (size_t) numSlots; ++s)
    {
        for (size_t i = 0; i < (size_t) numTrackedParameters; ++i)
            slotBaselines[s][i].store (slots[s].baseline[i]);
        // Every slot gets a baseline flag here, since each valid result carries a baseline, either
        // the saved one or one taken from the slot's own values.
        slotHasBaseline[s].store (true);
        slotDirtyMask[s].store (slots[s].dirtyMask);
        slotDirty[s].store (slots[s].dirty);
    }

    {
        const juce::SpinLock::ScopedLockType blobLock (slotBlobLock);
        copyBlob (slotStateBlobs[0], slots[0].blob);
        copyBlob (slotStateBlobs[1], slots[1].blob);
    }

    isStateA.store (activeA);
    // Dirty state is recomputed only for the newly active slot; the other keeps its restored mask
    // and flag.
    computeSlotDirty (getActiveSlot());
    holdOffDeadlineMs.store (0);

    // Bypass is restored last through the host-notifying setter, and only when the attribute
    // exists; a session without it keeps the bypass carried over by applyStateBlob.
    if (element->hasAttribute ("globalBypassOn"))
        if (auto* bypass = apvts.getParameter (ParamIDs::bypassOn))
            bypass->setValueNotifyingHost (element->getBoolAttribute ("globalBypassOn", false) ? 1.0f : 0.0f);

    requestRefresh();
}
