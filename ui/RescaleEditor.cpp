/*
 * Hosts a Surface, which owns the wrapped editor and resizes this outer editor through the
 * callback given to it. At construction the saved size is requested at once, without saving it
 * again. A 200 ms timer then keeps copying the host context to the wrapped editor, and the host's
 * control queries are forwarded to it.
 */
#include "ui/RescaleEditor.h"

namespace zarRescale
{
namespace
{
constexpr int hostContextTickMs = 200;
}

Editor::Editor (juce::AudioProcessor& processorToEdit, std::unique_ptr<juce::AudioProcessorEditor> editorToWrap,
                const juce::String& id, juce::Font menuRowFont)
    : juce::AudioProcessorEditor (processorToEdit),
      surface (std::move (editorToWrap), id, std::move (menuRowFont),
               [this] (int width, int height) { setSize (width, height); })
{
    addAndMakeVisible (surface);
    surface.applyInterfaceSize (surface.getSavedPercent(), false);
    startTimer (hostContextTickMs);
}

Editor::~Editor()
{
    // The timer is stopped here, in the body, before the surface member is destroyed, because
    // timerCallback reaches into the surface.
    stopTimer();
}

void Editor::resized()
{
    surface.setBounds (getLocalBounds());
}

// The wrapper hands its host context to the editor it created, which is this one.
void Editor::timerCallback()
{
    surface.getWrappedEditor().setHostContext (getHostContext());
}

int Editor::getControlParameterIndex (juce::Component& component)
{
    return surface.getWrappedEditor().getControlParameterIndex (component);
}

void Editor::setControlHighlight (ParameterControlHighlightInfo info)
{
    surface.getWrappedEditor().setControlHighlight (info);
}

bool Editor::supportsHostMIDIControllerPresence (bool hostMIDIControllerIsAvailable)
{
    return surface.getWrappedEditor().supportsHostMIDIControllerPresence (hostMIDIControllerIsAvailable);
}
} // namespace zarRescale
