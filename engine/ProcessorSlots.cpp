/*
 * Keeps two parameter slots, A and B, each stored as a binary XML blob of the parameter tree
 * alongside a preset name, a baseline of tracked parameter values and a dirty flag. The active
 * slot's state lives in the parameter tree itself, and its stored blob is refreshed only when
 * captured, as on a switch, so readers of the active slot capture the live tree instead of
 * trusting the store. Switching captures the live tree into the outgoing slot, then parses and
 * applies the incoming blob. Methods take stateLock first and hold the slotBlobLock or
 * slotNameLock spin locks only around short copies, so serialising and parsing stay outside them.
 */
#include "engine/BlobCopy.h"
#include "engine/ParameterTree.h"
#include "engine/VelkAudioProcessor.h"

namespace
{
constexpr const char* defaultPresetName = "Factory/Default";

// A name that is empty or only whitespace falls back to the default preset name, so a slot never
// shows a blank label; any other name is stored trimmed.
juce::String cleanSlotName (const juce::String& name)
{
    const auto trimmed = name.trim();
    return trimmed.isEmpty() ? juce::String (defaultPresetName) : trimmed;
}

// Out-of-range indices are pinned to the nearest valid slot, e.g. -1 becomes 0 and 7 becomes
// numSlots - 1, so the array indexing below stays in bounds.
int clampSlot (int slot) { return juce::jlimit (0, VelkAudioProcessor::numSlots - 1, slot); }
} // namespace

void VelkAudioProcessor::setSlotPresetName (int slot, const juce::String& name)
{
    // The name is built before the spin lock is taken, so the string work stays outside the short
    // critical section.
    auto cleaned = cleanSlotName (name);
    const juce::SpinLock::ScopedLockType lock (slotNameLock);
    slotPresetNames[(size_t) clampSlot (slot)] = std::move (cleaned);
}

void VelkAudioProcessor::setSlotPresetNames (const juce::String& nameA, const juce::String& nameB)
{
    auto cleanedA = cleanSlotName (nameA);
    auto cleanedB = cleanSlotName (nameB);
    // Both names change under one lock, so a reader never sees one slot renamed and the other not.
    const juce::SpinLock::ScopedLockType lock (slotNameLock);
    slotPresetNames[0] = std::move (cleanedA);
    slotPresetNames[1] = std::move (cleanedB);
}

void VelkAudioProcessor::getSlotPresetNames (juce::String& nameA, juce::String& nameB) const
{
    const juce::SpinLock::ScopedLockType lock (slotNameLock);
    nameA = slotPresetNames[0];
    nameB = slotPresetNames[1];
}

void VelkAudioProcessor::onPresetLoaded (const juce::String& presetName)
{
    const auto slot = getActiveSlot();
    {
        // The name and the baseline are set together under stateLock, so the loaded preset's
        // values become the slot's clean reference at the moment it is named; the refresh is
        // requested after the lock is released.
        const juce::ScopedLock lock (stateLock);
        setSlotPresetName (slot, presetName);
        captureSlotBaseline (slot);
    }
    requestRefresh();
}

//==============================================================================
bool VelkAudioProcessor::parseSlotTree (const juce::MemoryBlock& blob, juce::ValueTree& tree) const
{
    // An empty blob or one larger than maxSlotBlobBytes is rejected before any decoding is
    // attempted.
    if (blob.getSize() < 1 || blob.getSize() > maxSlotBlobBytes)
        return false;

    const auto xml = xmlFromBinaryGuarded (blob.getData(), (int) blob.getSize());
    if (xml == nullptr)
        return false;

    tree = juce::ValueTree::fromXml (*xml);
    // A tree whose root type differs from the live parameter tree's is refused, so only blobs
    // shaped like this processor's own state pass.
    return tree.isValid() && tree.getType() == apvts.state.getType();
}

bool VelkAudioProcessor::isValidSlotBlob (const juce::MemoryBlock& blob) const
{
    juce::ValueTree tree;
    return parseSlotTree (blob, tree);
}

void VelkAudioProcessor::captureStateBlob (juce::MemoryBlock& out)
{
    auto tree = apvts.copyState();
    tree.setProperty ("filterOffSentinelsVersion", 1, nullptr);
    stripSlotStateProperties (tree);

    // The output is emptied first, so if createXml fails the caller gets an empty block, which
    // parseSlotTree rejects.
    out.reset();
    if (const auto xml = tree.createXml())
        copyXmlToBinary (*xml, out);
}

// Replaces the live parameters with a slot's tree. The audio thread passes audio through and
// change tracking stands aside until it is done; the live bypass is global and survives.
bool VelkAudioProcessor::applyStateBlob (const juce::MemoryBlock& blob)
{
    // Both flags are raised before parsing, so even a rejected blob leaves through
    // finishStateApply, which receives the outcome.
    applyingState.store (true, std::memory_order_release);
    loadingState.store (true, std::memory_order_release);

    juce::ValueTree tree;
    if (! parseSlotTree (blob, tree))
        return finishStateApply (false);

    // The live tree is copied before replacement so its current bypass value can be carried into
    // the incoming tree.
    const auto live = apvts.copyState();
    migrateFilterOffSentinels (tree);
    stripSlotStateProperties (tree);
    copyParamFromTree (live, tree, ParamIDs::bypassOn);
    apvts.replaceState (tree);
    return finishStateApply (true);
}

void VelkAudioProcessor::switchToSlotA() { switchToSlot (0); }
void VelkAudioProcessor::switchToSlotB() { switchToSlot (1); }

void VelkAudioProcessor::switchToSlot (int slot)
{
    const juce::ScopedLock lock (stateLock);

    const auto current = getActiveSlot();
    // Switching to the already active slot does nothing: no capture and no reapply.
    if (slot == current)
        return;

    juce::MemoryBlock captured, incoming;
    // The live state is serialised before the spin lock is taken; swapWith then moves it into the
    // outgoing slot's store without a copy, and the incoming blob is copied out under the same
    // lock.
    captureStateBlob (captured);
    {
        const juce::SpinLock::ScopedLockType blobLock (slotBlobLock);
        slotStateBlobs[(size_t) current].swapWith (captured);
        copyBlob (incoming, slotStateBlobs[(size_t) slot]);
    }

    // If the incoming blob cannot be applied, the active slot stays as it was, though the outgoing
    // slot's store already holds the fresh capture.
    if (! applyStateBlob (incoming))
        return;

    isStateA.store (slot == 0, std::memory_order_release);
    // A slot used for the first time has no baseline yet, so its freshly applied values become its
    // clean reference before its dirty state is computed.
    if (! slotHasBaseline[(size_t) slot].load())
        captureSlotBaseline (slot);
    computeSlotDirty (slot);
    holdOffDeadlineMs.store (0, std::memory_order_release);
    requestRefresh();
}

bool VelkAudioProcessor::copySlot (int fromSlot, int toSlot)
{
    const juce::ScopedLock lock (stateLock);

    const auto from = clampSlot (fromSlot), to = clampSlot (toSlot);
    if (from == to)
        return true;

    juce::MemoryBlock blob;
    // getSlotStateBlob captures the live tree when the source is the active slot, so copying the
    // active slot includes its unsaved changes.
    if (! getSlotStateBlob (from, blob))
        return false;

    // The source's baseline, name and flags are read before the target is written, then handed to
    // setSlotMetadata in one call.
    std::vector<float> baseline;
    for (const auto& value : slotBaselines[(size_t) from])
        baseline.push_back (value.load());

    juce::String names[numSlots];
    getSlotPresetNames (names[0], names[1]);
    const auto name = names[from].trim();
    const auto dirty = slotDirty[(size_t) from].load();
    const auto hasBaseline = slotHasBaseline[(size_t) from].load();

    if (! setSlotStateBlob (to, blob))
        return false;

    setSlotMetadata (to, name.isEmpty() ? juce::String (defaultPresetName) : name, dirty, hasBaseline, baseline);
    return true;
}

bool VelkAudioProcessor::copyActiveSlotToOther()
{
    const juce::ScopedLock lock (stateLock);
    const auto active = getActiveSlot();
    // With two slots, 1 - active names the other one: 0 gives 1, and 1 gives 0.
    return copySlot (active, 1 - active);
}

bool VelkAudioProcessor::resetSlotToDefault (int slot)
{
    const juce::ScopedLock lock (stateLock);
    slot = clampSlot (slot);

    // The copy of the live tree is set to defaults, so the live parameters change only if the
    // reset slot is the active one and setSlotStateBlob applies it.
    auto tree = apvts.copyState();
    setAllParamsToDefault (tree, apvts);
    stripSlotStateProperties (tree);

    juce::MemoryBlock blob;
    if (const auto xml = tree.createXml())
        copyXmlToBinary (*xml, blob);
    if (blob.isEmpty())
        return false;

    // Defaults are gathered as normalised values clamped to 0..1; a tracked entry with no
    // parameter stays 0.
    std::array<float, numTrackedParameters> defaults {};
    for (size_t i = 0; i < defaults.size(); ++i)
        if (auto* parameter = trackedParameters[i])
            defaults[i] = juce::jlimit (0.0f, 1.0f, parameter->getDefaultValue());

    if (! setSlotStateBlob (slot, blob))
        return false;

    // With the baseline equal to the defaults, the reset slot starts clean, so its dirty flag is
    // cleared outright.
    setSlotPresetName (slot, defaultPresetName);
    for (size_t i = 0; i < defaults.size(); ++i)
        slotBaselines[(size_t) slot][i].store (defaults[i]);
    slotHasBaseline[(size_t) slot].store (true);
    slotDirty[(size_t) slot].store (false);
    requestRefresh();
    return true;
}

bool VelkAudioProcessor::setSlotStateBlob (int slot, const juce::MemoryBlock& blob)
{
    const juce::ScopedLock lock (stateLock);
    slot = clampSlot (slot);

    juce::ValueTree tree;
    if (! parseSlotTree (blob, tree))
        return false;

    // The blob is re-serialised after slot-only properties are stripped, so the store never keeps
    // them even when the caller's blob had them.
    stripSlotStateProperties (tree);
    juce::MemoryBlock cleaned;
    if (const auto xml = tree.createXml())
        copyXmlToBinary (*xml, cleaned);
    if (cleaned.isEmpty())
        return false;

    {
        const juce::SpinLock::ScopedLockType blobLock (slotBlobLock);
        copyBlob (slotStateBlobs[(size_t) slot], cleaned);
    }

    // Writing the active slot also replaces the live parameters, and the outcome of that apply is
    // what is returned.
    if (slot == getActiveSlot())
        return applyStateBlob (cleaned);

    requestRefresh();
    return true;
}

void VelkAudioProcessor::setSlotMetadata (int slot, const juce::String& presetName, bool dirty, bool hasBaseline,
                                          const std::vector<float>& baselineValues)
{
    const juce::ScopedLock lock (stateLock);
    slot = clampSlot (slot);

    setSlotPresetName (slot, presetName);
    // Missing baseline entries become 0 and supplied ones are clamped to 0..1; e.g. a vector of
    // three values fills the first three entries and zeroes the rest.
    for (size_t i = 0; i < (size_t) numTrackedParameters; ++i)
        slotBaselines[(size_t) slot][i].store (i < baselineValues.size() ? juce::jlimit (0.0f, 1.0f, baselineValues[i]) : 0.0f);

    slotHasBaseline[(size_t) slot].store (hasBaseline);
    // A slot without a baseline is never marked dirty, whatever dirty says.
    slotDirty[(size_t) slot].store (hasBaseline && dirty);
    requestRefresh();
}

bool VelkAudioProcessor::getSlotStateBlob (int slot, juce::MemoryBlock& out)
{
    const juce::ScopedLock lock (stateLock);
    slot = clampSlot (slot);

    // The active slot's store may be stale, so its blob is captured from the live tree instead.
    if (slot == getActiveSlot())
        captureStateBlob (out);
    else
    {
        const juce::SpinLock::ScopedLockType blobLock (slotBlobLock);
        copyBlob (out, slotStateBlobs[(size_t) slot]);
    }

    // Returns whether the blob written to out parses as a state tree; out is filled either way.
    return isValidSlotBlob (out);
}

bool VelkAudioProcessor::getSlotStateTree (int slot, juce::ValueTree& out)
{
    const juce::ScopedLock lock (stateLock);
    // Cleared first so a failed read leaves out invalid rather than holding an earlier tree.
    out = {};

    juce::MemoryBlock blob;
    // Its result is not needed, because the blob is parsed again just below and a bad one fails
    // there.
    getSlotStateBlob (slot, blob);

    juce::ValueTree tree;
    if (! parseSlotTree (blob, tree))
        return false;

    stripSlotStateProperties (tree);
    out = tree;
    return true;
}

// Both slots start from the live state the first time audio is prepared, so switching to a
// never-used slot has something to apply. A state restored earlier has filled them already.
void VelkAudioProcessor::fillEmptySlotBlobs()
{
    std::array<bool, numSlots> empty {};
    {
        const juce::SpinLock::ScopedLockType blobLock (slotBlobLock);
        for (size_t i = 0; i < empty.size(); ++i)
            empty[i] = slotStateBlobs[i].isEmpty();
    }

    // When both slots already hold a blob, no capture is made.
    if (! (empty[0] || empty[1]))
        return;

    juce::MemoryBlock captured;
    // Serialised once outside the spin lock, and the same capture fills every empty slot.
    captureStateBlob (captured);

    const juce::SpinLock::ScopedLockType blobLock (slotBlobLock);
    for (size_t i = 0; i < empty.size(); ++i)
        if (empty[i])
            copyBlob (slotStateBlobs[i], captured);
}
