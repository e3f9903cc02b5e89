/*
 * Tracks, per slot, which parameters differ from a captured baseline at the precision the editor
 * shows them. captureSlotBaseline records each tracked parameter's normalised value and clears the
 * slot's dirty mask, while a hold-off deadline keeps parameterChanged from marking anything
 * meanwhile. parameterChanged then sets or clears one bit of the active slot's mask per change,
 * and computeSlotDirty rebuilds the whole mask. Values are compared after quantiseForDisplay, so
 * values with the same shown text count as equal. The slot's dirty flag mirrors whether the mask
 * is non-zero, and a refresh is requested only when that flag flips.
 */
#include "engine/VelkAudioProcessor.h"

#include <cmath>

namespace
{
// How long captureSlotBaseline holds parameterChanged off, in milliseconds of the millisecond
// counter.
constexpr std::uint32_t baselineHoldOffMs = 200;

float clampedValue (const juce::RangedAudioParameter& parameter) noexcept
{
    return juce::jlimit (0.0f, 1.0f, parameter.getValue());
}

// Two normalised values of a parameter compared as the editor shows them.
bool equalAtResolution (const juce::RangedAudioParameter& parameter, VelkAudioProcessor::DisplayResolution resolution,
                        float a, float b) noexcept
{
    // Both values go back to the parameter's real range first, so the rounding steps match the
    // displayed units.
    const auto& range = parameter.getNormalisableRange();
    return VelkAudioProcessor::quantiseForDisplay (resolution, (double) range.convertFrom0to1 (a))
           == VelkAudioProcessor::quantiseForDisplay (resolution, (double) range.convertFrom0to1 (b));
}
} // namespace

VelkAudioProcessor::DisplayResolution VelkAudioProcessor::displayResolutionOf (const juce::String& parameterID) noexcept
{
    if (parameterID == ParamIDs::hpfHz)
        return DisplayResolution::highPassCutoff;
    if (parameterID == ParamIDs::lpfHz)
        return DisplayResolution::lowPassCutoff;
    if (parameterID == ParamIDs::velkCompression)
        return DisplayResolution::tenths;
    if (parameterID == ParamIDs::globalMix || parameterID == ParamIDs::limiterButton
        || parameterID == ParamIDs::filterButton || parameterID == ParamIDs::wetPolarity
        || parameterID == ParamIDs::channelMode)
        return DisplayResolution::whole;

    // Any ID not named above falls through to two decimal places.
    return DisplayResolution::hundredths;
}

// Two values are "the same" when the editor would show the same text for them, so nudging a
// control back to where it was clears the change marker.
double VelkAudioProcessor::quantiseForDisplay (DisplayResolution resolution, double x) noexcept
{
    switch (resolution)
    {
        case DisplayResolution::highPassCutoff:
            // Every value rounding below filterMinHz maps to -1, so all such values compare equal
            // to one another.
            return std::round ((float) x) < filterMinHz ? -1.0 : (double) juce::roundToInt (x);
        case DisplayResolution::lowPassCutoff:
            return std::round ((float) x) > filterMaxHz ? -1.0 : (double) juce::roundToInt (x);
        case DisplayResolution::tenths:
            // For example, 3.14 gives 31 and 3.16 gives 32, so those two differ while 3.14 and
            // 3.12 do not.
            return (double) juce::roundToInt (10.0 * x);
        case DisplayResolution::whole:
            return (double) juce::roundToInt (x);
        case DisplayResolution::hundredths:
            break;
    }

    // For example, 0.123 and 0.118 both give 0.12.
    return std::nearbyint (100.0 * x) / 100.0;
}

double VelkAudioProcessor::quantiseForDisplay (const juce::String& parameterID, double x) noexcept
{
    return quantiseForDisplay (displayResolutionOf (parameterID), x);
}

bool VelkAudioProcessor::valuesEqualAtDisplayResolution (const juce::AudioProcessorValueTreeState& state,
                                                         const juce::String& parameterID, float a, float b) noexcept
{
    if (auto* parameter = state.getParameter (parameterID))
        return valuesEqualAtDisplayResolution (*parameter, a, b);

    // An ID the tree does not know falls back to a plain tolerance on the normalised values.
    return std::abs (a - b) <= 0.000001f;
}

bool VelkAudioProcessor::valuesEqualAtDisplayResolution (const juce::RangedAudioParameter& parameter, float a,
                                                         float b) noexcept
{
    return equalAtResolution (parameter, displayResolutionOf (parameter.paramID), a, b);
}

// May run on the audio thread (host automation): atomics only, no lock, no allocation. Under
// automation it runs for every moved parameter in every block, so the common case is kept short:
// the tree passes the parameter's own ID, found by the address of its text before any comparison
// of characters, its display resolution was worked out up front, and the clock is read only while
// a hold-off is pending.
void VelkAudioProcessor::parameterChanged (const juce::String& parameterID, float)
{
    const auto s = getActiveSlot();
    const auto sameText = [&parameterID] (const juce::RangedAudioParameter* p) {
        return p != nullptr && p->paramID.getCharPointer().getAddress() == parameterID.getCharPointer().getAddress();
    };
    // A miss on the text address falls back to comparing characters; an index equal to
    // numTrackedParameters means the ID is untracked.
    auto index = std::find_if (trackedParameters.begin(), trackedParameters.end(), sameText) - trackedParameters.begin();
    if (index == numTrackedParameters)
        index = std::find (trackedParameterIds.begin(), trackedParameterIds.end(), parameterID)
                - trackedParameterIds.begin();

    const auto deadline = holdOffDeadlineMs.load (std::memory_order_acquire);
    // Zero means no hold-off. The signed difference keeps the test right across a wrap of the
    // 32-bit millisecond counter.
    const auto heldOff = deadline != 0 && (std::int32_t) (deadline - juce::Time::getMillisecondCounter()) > 0;

    const auto tracked = index < numTrackedParameters && trackedParameters[(size_t) index] != nullptr;

    // Nothing is marked while state is loaded or applied, during a hold-off, or before the slot
    // has a baseline.
    if (! loadingState.load (std::memory_order_acquire) && ! applyingState.load (std::memory_order_acquire)
        && ! heldOff && tracked && slotHasBaseline[(size_t) s].load (std::memory_order_acquire))
    {
        const auto i = (size_t) index;
        const auto& parameter = *trackedParameters[i];
        const auto equal = equalAtResolution (parameter, trackedResolutions[i], clampedValue (parameter),
                                              slotBaselines[(size_t) s][i].load (std::memory_order_relaxed));

        auto& mask = slotDirtyMask[(size_t) s];
        auto bits = mask.load (std::memory_order_relaxed);
        auto updated = bits;
        // The loop retries until only bit i has changed, without losing bits another thread writes
        // to the same mask meanwhile.
        do
            updated = equal ? (bits & ~(1u << i)) : (bits | (1u << i));
        while (! mask.compare_exchange_weak (bits, updated, std::memory_order_acq_rel));

        // A refresh is requested only when the slot turns from clean to dirty or back, not on
        // every change.
        if (slotDirty[(size_t) s].exchange (updated != 0, std::memory_order_acq_rel) != (updated != 0))
            requestRefresh();
    }

    // Runs even when no bit changed.
    requestMessageThreadUpdate();
}

void VelkAudioProcessor::computeSlotDirty (int slot)
{
    const auto s = (size_t) juce::jlimit (0, numSlots - 1, slot);
    // A slot without a baseline keeps its mask as it is.
    if (! slotHasBaseline[s].load())
        return;

    // Builds the whole mask with a character lookup per parameter, so this path is longer than
    // parameterChanged's.
    std::uint32_t bits = 0;
    for (size_t i = 0; i < (size_t) numTrackedParameters; ++i)
        if (auto* parameter = trackedParameters[i])
            if (! valuesEqualAtDisplayResolution (apvts, trackedParameterIds[i], clampedValue (*parameter),
                                                  slotBaselines[s][i].load()))
                bits |= 1u << i;

    slotDirtyMask[s].store (bits);
    if (slotDirty[s].exchange (bits != 0) != (bits != 0))
        requestRefresh();
}

// Change tracking on other threads stands aside while the baseline is written.
void VelkAudioProcessor::captureSlotBaseline (int slot)
{
    const auto s = (size_t) juce::jlimit (0, numSlots - 1, slot);

    const auto deadline = juce::Time::getMillisecondCounter() + baselineHoldOffMs;
    // Only raises the deadline: a later deadline already stored is left in place.
    auto current = holdOffDeadlineMs.load();
    while (current < deadline && ! holdOffDeadlineMs.compare_exchange_weak (current, deadline))
    {
    }

    // An absent parameter's baseline is stored as 0.
    for (size_t i = 0; i < (size_t) numTrackedParameters; ++i)
        slotBaselines[s][i].store (trackedParameters[i] != nullptr ? clampedValue (*trackedParameters[i]) : 0.0f);

    slotHasBaseline[s].store (true);
    slotDirtyMask[s].store (0);
    slotDirty[s].store (false);

    // Clears the hold-off once baseline, mask and flag are written, so change tracking resumes
    // against the new baseline.
    holdOffDeadlineMs.store (0, std::memory_order_release);
    requestRefresh();
}
