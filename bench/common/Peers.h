#pragma once

#include <array>
#include <string_view>

namespace velkbench
{
// Other stereo compressors timed through JUCE's LV2 hosting, for scale. What each does per sample
// comes from its port list (velk-bench-host --ports prints it), not from its code.
struct Peer
{
    std::string_view key, uri, name, debianPackage;
    std::string_view parameterSymbol, parameterValue; // one port set so it compresses this material, or none
    std::string_view workComparedWithVelk;
};

inline constexpr std::array<Peer, 2> peers {
    Peer { "a-comp", "urn:ardour:a-comp#stereo", "Ardour a-comp (stereo)", "ardour-lv2-plugins", "thr", "-12",
           "feed-forward compressor (attack, release, knee, ratio, threshold, makeup), optional side-chain input "
           "(silent here, off), gain-reduction and level meters; no filters, no saturation, no bell, no limiter, "
           "no delay, no dry/wet" },
    Peer { "lsp", "http://lsp-plug.in/plugins/lv2/compressor_stereo", "LSP Compressor Stereo", "lsp-plugins-lv2",
           {}, {},
           "input and output gain, RMS side-chain detector (look-ahead 0 and side-chain HPF/LPF off by default), "
           "compressor with knee, dry/wet, per-channel level meters and curve/graph data for its editor; "
           "no saturation, no bell, no limiter, no delay" },
};
} // namespace velkbench
