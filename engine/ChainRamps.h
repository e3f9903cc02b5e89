#pragma once

// The one list of the chain's ramps: which ramps exist and the field of FrameValues each one's
// value lands in. The block loop steps them, reads them and asks whether any moves through this
// list alone, so a ramp added here reaches every stage by name, and the checks below refuse a
// list that misses a field or names one twice.

#include "engine/BlockScratch.h"
#include "engine/VelkAudioProcessor.h"

#include <cstddef>
#include <iterator>
#include <utility>

struct ChainRamp
{
    VelkAudioProcessor::Ramp VelkAudioProcessor::*ramp;
    float FrameValues::*value;
};

inline constexpr ChainRamp chainRamps[] = {
    { &VelkAudioProcessor::inputGainRamp, &FrameValues::inputGain },
    { &VelkAudioProcessor::outputGainRamp, &FrameValues::outputGain },
    { &VelkAudioProcessor::mixRamp, &FrameValues::mix },
    { &VelkAudioProcessor::wetRamp, &FrameValues::wet },
    { &VelkAudioProcessor::postPlacementRamp, &FrameValues::post },
    { &VelkAudioProcessor::polarityRamp, &FrameValues::polarity },
    { &VelkAudioProcessor::alignmentDelayRamp, &FrameValues::delay },
    { &VelkAudioProcessor::levelRamp, &FrameValues::level },
    { &VelkAudioProcessor::thresholdRamp, &FrameValues::threshold },
    { &VelkAudioProcessor::makeupRamp, &FrameValues::makeup },
    { &VelkAudioProcessor::trimRamp, &FrameValues::trim },
    { &VelkAudioProcessor::softClipRamp, &FrameValues::softClip },
    { &VelkAudioProcessor::ratioRamp, &FrameValues::ratio },
    { &VelkAudioProcessor::bassBellRamp, &FrameValues::bellDb },
    { &VelkAudioProcessor::hpfCutoffRamp, &FrameValues::hpfCutoff },
    { &VelkAudioProcessor::lpfCutoffRamp, &FrameValues::lpfCutoff },
    { &VelkAudioProcessor::hpfActiveRamp, &FrameValues::hpfActive },
    { &VelkAudioProcessor::lpfActiveRamp, &FrameValues::lpfActive },
    { &VelkAudioProcessor::limiterEnableRamp, &FrameValues::limiterEnable },
    { &VelkAudioProcessor::limiterReleaseRamp, &FrameValues::limiterRelease },
    { &VelkAudioProcessor::dualMonoRamp, &FrameValues::dualMono },
};

inline constexpr std::size_t numChainRamps = std::size (chainRamps);

// Where a ramp stands in the list.
constexpr std::size_t indexOfRamp (VelkAudioProcessor::Ramp VelkAudioProcessor::*ramp) noexcept
{
    std::size_t i = 0;
    while (i < numChainRamps && chainRamps[i].ramp != ramp)
        ++i;
    return i;
}

namespace chain_ramp_checks
{
constexpr bool eachRampAndFieldOnce()
{
    for (std::size_t i = 0; i < numChainRamps; ++i)
        for (std::size_t j = i + 1; j < numChainRamps; ++j)
            if (chainRamps[i].ramp == chainRamps[j].ramp || chainRamps[i].value == chainRamps[j].value)
                return false;

    return true;
}

// The ramps are stepped together into whole rows of FrameValues, so the list must name the fields
// in the order they are declared: aggregate initialisation fills them in that order.
template <std::size_t... index>
constexpr bool fieldsInListOrder (std::index_sequence<index...>)
{
    constexpr FrameValues positional { (float) index... };
    return ((positional.*(chainRamps[index].value) == (float) index) && ...);
}
} // namespace chain_ramp_checks

// FrameValues holds floats only, so its size counts its fields.
static_assert (sizeof (FrameValues) == numChainRamps * sizeof (float), "every field of FrameValues needs its ramp");
static_assert (chain_ramp_checks::eachRampAndFieldOnce(), "a ramp or a field of FrameValues is listed twice");
static_assert (chain_ramp_checks::fieldsInListOrder (std::make_index_sequence<numChainRamps>()),
               "the list names the fields of FrameValues out of their order");
