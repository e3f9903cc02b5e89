// An editor that sits open must not keep the machine busy: nothing may repaint while nothing changes, and a
// moving meter may repaint its own bar only. A probe on top of the whole window sees every area the window
// really redraws (the peer paints it with exactly that clip), so these count real paints, not repaint calls.

#include "editor/VelkAudioProcessorEditor.h"
#include "engine/ParameterIds.h"
#include "ui/ControlTestSupport.h"
#include "ui/RescaleEditor.h"
#include "ui/UiHarness.h"
#include "XMapState.h"

#include <vector>

using namespace velk::test;

namespace
{
class RepaintProbe final : public juce::Component
{
public:
    RepaintProbe()
    {
        setInterceptsMouseClicks (false, false);
        setOpaque (false);
    }

    void paint (juce::Graphics& g) override { painted.push_back (g.getClipBounds()); }

    std::vector<juce::Rectangle<int>> painted;
};

// The plug-in's own editor, size wrapper and all, in a real window with the probe in front of it.
class OpenEditor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        VELK_REQUIRE_DISPLAY();

        editor.reset (processor.createEditor());
        window.addAndMakeVisible (*editor);
        window.addAndMakeVisible (probe);
        window.setSize (editor->getWidth(), editor->getHeight());
        probe.setBounds (window.getLocalBounds());
        desktop = std::make_unique<DesktopWindow> (window, editor->getWidth(), editor->getHeight(), false);
        // X maps the window and exposes it (a repaint of all of it) in its own time, which a loaded machine
        // stretches past any quiet spell: settling starts once X has the window on screen and JUCE has
        // been made to read what X sent it.
        ASSERT_TRUE (runUntil ([this] { return isMappedOnXServer (window.getWindowHandle()); }, 10000));
        sendXEventTo (window.getWindowHandle());

        inner = dynamic_cast<VelkAudioProcessorEditor*> (
            &dynamic_cast<zarRescale::Editor&> (*editor).getSurface().getWrappedEditor());
        ASSERT_NE (inner, nullptr);
    }

    void TearDown() override
    {
        desktop.reset();
        if (editor != nullptr)
            processor.editorBeingDeleted (editor.get());
    }

    // Runs the loop until a fifth of a second goes by without a paint (a new window is exposed and drawn
    // in a few goes), then starts the probe's record afresh.
    void settle()
    {
        for (int i = 0; i < 20; ++i)
        {
            probe.painted.clear();
            runFor (200);
            if (probe.painted.empty())
                break;
        }
    }

    // What the window repaints over a stretch of about 30 editor ticks, once it has settled.
    std::vector<juce::Rectangle<int>> paintsWhileIdle()
    {
        settle();
        runFor (500);
        return probe.painted;
    }

    juce::Rectangle<int> inWindow (juce::Component& c) { return window.getLocalArea (&c, c.getLocalBounds()); }

    VelkAudioProcessor processor;
    juce::Component window;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    RepaintProbe probe;
    std::unique_ptr<DesktopWindow> desktop;
    VelkAudioProcessorEditor* inner = nullptr;
};

juce::String describe (const std::vector<juce::Rectangle<int>>& areas)
{
    juce::StringArray text;
    for (const auto& area : areas)
        text.add (area.toString());
    return text.joinIntoString ("; ");
}
} // namespace

TEST_F (OpenEditor, RepaintsNothingWhileIdleAndWhileBypassedUnderItsDimmer)
{
    EXPECT_TRUE (paintsWhileIdle().empty()) << describe (probe.painted);

    // The dimmer fades in over a quarter second and then stays: once it is there, nothing changes.
    processor.apvts.getParameter (ParamIDs::bypassOn)->setValueNotifyingHost (1.0f);
    ASSERT_TRUE (runUntil ([this] { return std::abs (shownOpacity (inner->bypassDimOverlay) - VelkAudioProcessorEditor::bypassDimAlpha) < 0.01f; }));
    EXPECT_TRUE (paintsWhileIdle().empty()) << describe (probe.painted);

    processor.apvts.getParameter (ParamIDs::bypassOn)->setValueNotifyingHost (0.0f);
    ASSERT_TRUE (runUntil ([this] { return ! inner->bypassDimOverlay.isVisible(); }));
    EXPECT_TRUE (paintsWhileIdle().empty()) << describe (probe.painted);
}

TEST_F (OpenEditor, AMovingMeterRepaintsItsOwnBarOnlyAndAStillOneNothing)
{
    settle();

    // The processor lets its meter levels fall when no audio arrives: these stand in for the audio thread.
    const auto playLevel = [this] (float level, int milliseconds)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
        while (juce::Time::getMillisecondCounter() < end)
        {
            processor.lastBlockTime = juce::Time::getMillisecondCounterHiRes() * 0.001;
            processor.inputMeterLevel = level;
            runFor (10);
        }
    };

    // Programme-like movement on the input meter only.
    for (int i = 0; i < 40; ++i)
        playLevel (0.2f + 0.6f * (float) ((i * 7) % 10) / 10.0f, 16);

    ASSERT_FALSE (probe.painted.empty()) << "the meter never moved";
    const auto meter = inWindow (inner->inputMeter);
    for (const auto& area : probe.painted)
        EXPECT_TRUE (meter.contains (area)) << area.toString() << " is outside the meter at " << meter.toString();

    // A level that stays put: once the bar has arrived, it stops repainting; a change too small to move the
    // bar by a pixel repaints nothing either.
    playLevel (0.5f, 3000); // the release needs about 2 s to come within a pixel
    probe.painted.clear();
    playLevel (0.5f, 500);
    EXPECT_TRUE (probe.painted.empty()) << describe (probe.painted);
    playLevel (0.5005f, 500);
    EXPECT_TRUE (probe.painted.empty()) << describe (probe.painted);

    // And once the audio stops, the bar falls away and then the meter is still again.
    runFor (4000);
    EXPECT_TRUE (paintsWhileIdle().empty()) << describe (probe.painted);
}
