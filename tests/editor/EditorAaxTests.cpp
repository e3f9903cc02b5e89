// In an AAX host every control of the editor answers for its parameter, the two unattached ones included.

#include "editor/VelkAudioProcessorEditor.h"
#include "engine/ParameterIds.h"
#include "ui/UiHarness.h"

TEST (EditorAax, EveryControlStandsForItsParameter)
{
    // JUCE's wrappers announce their type this way before they construct the processor.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_AAX);
    VelkAudioProcessor processor;
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    auto editor = std::make_unique<VelkAudioProcessorEditor> (processor);
    editor->setVisible (true);

    auto* shield = editor->getGestureShield();
    ASSERT_NE (shield, nullptr);

    using Control = std::pair<juce::Component*, const char*>;
    const auto expectEachStandsForItsParameter = [&] (std::initializer_list<Control> controls)
    {
        for (const auto& [control, id] : controls)
        {
            const auto centre = shield->getLocalPoint (control, control->getLocalBounds().getCentre());
            const auto [found, index] = findAutomationParameterAt (*shield, centre);
            EXPECT_TRUE (found) << id;
            EXPECT_EQ (index, processor.apvts.getParameter (id)->getParameterIndex()) << id;
        }
    };

    using namespace ParamIDs;
    expectEachStandsForItsParameter ({ { &editor->compressionKnob, velkCompression }, { &editor->outputKnob, velkOutput },
                                       { &editor->inputFader, inputGain }, { &editor->outputFader, outputGain },
                                       { &editor->bypassButton, bypassOn } });

    // The settings panel covers part of the pedal while it is open.
    editor->toggleSettingsPanel (true);
    expectEachStandsForItsParameter ({ { &editor->hpfKnob, hpfHz }, { &editor->mixKnob, globalMix }, { &editor->lpfKnob, lpfHz },
                                       { &editor->polarityButton, wetPolarity }, { &editor->filterPositionButton, filterButton },
                                       { &editor->channelModeButton, channelMode }, { &editor->limiterModeButton, limiterButton },
                                       { &editor->delayControl, msDelayForPhase } });

    processor.editorBeingDeleted (editor.get());
}
