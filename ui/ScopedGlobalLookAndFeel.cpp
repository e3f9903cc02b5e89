#include "ui/LookAndFeels.h"

#include "ui/JuceCompat.h"

namespace zarnok::ui
{
namespace
{
struct GlobalLookAndFeelState
{
    int holders = 0;
    std::unique_ptr<ZarGlobalLNF> lookAndFeel;
    juce::WeakReference<juce::LookAndFeel> previous;
};

GlobalLookAndFeelState& state()
{
    static GlobalLookAndFeelState s;
    return s;
}
} // namespace

ScopedGlobalLookAndFeel::ScopedGlobalLookAndFeel()
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED
    auto& s = state();

    if (s.holders++ > 0)
        return;

    s.lookAndFeel = std::make_unique<ZarGlobalLNF>();
    s.previous = &juce::LookAndFeel::getDefaultLookAndFeel();
    juce::LookAndFeel::setDefaultLookAndFeel (s.lookAndFeel.get());

    // JUCE caches the typeface it resolved for each font name, including the default font's.
    zarnok::compat::forgetResolvedTypefaces();
}

ScopedGlobalLookAndFeel::~ScopedGlobalLookAndFeel()
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED
    auto& s = state();

    if (--s.holders > 0)
        return;

    // Someone else may have set a default meanwhile; leave theirs in place.
    if (&juce::LookAndFeel::getDefaultLookAndFeel() == s.lookAndFeel.get())
        juce::LookAndFeel::setDefaultLookAndFeel (s.previous.get());

    zarnok::compat::forgetResolvedTypefaces();
    s.lookAndFeel.reset();
    s.previous = nullptr;
}

bool ScopedGlobalLookAndFeel::isInstalled() { return state().holders > 0; }
} // namespace zarnok::ui
