#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <utility>

// In AAX hosts a Ctrl+Windows click on a parameter's control belongs to the host (automation
// shortcuts). The AAX wrapper asks the editor which parameter the component under the mouse stands
// for; this base answers through an invisible shield that absorbs exactly those clicks.
// Nothing here is active in other wrappers.

// Component property: the index of the control's parameter in the processor's parameter list.
extern const juce::Identifier zarAaxAutomationParameter;

namespace zarAaxAutomation
{
// For components that cover several parameters.
struct ParameterHitTest
{
    virtual ~ParameterHitTest() = default;
    virtual int parameterIndexAt (juce::Point<int> localPoint) = 0;
};

// The live keyboard and mouse state, as the Windows call reports it. Elsewhere JUCE has no
// Windows-key state, so the key reads as up and the shortcut never engages outside Windows
// unless a test replaces the source.
struct LiveInputState
{
    bool ctrlDown = false;
    bool windowsKeyDown = false;
    bool shiftDown = false;
    bool leftButtonDown = false;
    bool rightButtonDown = false;
    bool middleButtonDown = false;
};

LiveInputState readLiveInputState();

// Replaces the platform's live state while set; tests only.
std::function<LiveInputState()>& liveInputStateOverride();

class Editor : public juce::AudioProcessorEditor
{
public:
    explicit Editor (juce::AudioProcessor& processorToEdit);
    ~Editor() override;

    int getControlParameterIndex (juce::Component& component) override;

    class GestureShield final : public juce::Component, private juce::ComponentListener
    {
    public:
        explicit GestureShield (Editor& editorToCover);
        ~GestureShield() override;

        bool hitTest (int x, int y) override;
        void mouseDown (const juce::MouseEvent& event) override;
        void mouseDrag (const juce::MouseEvent&) override {}
        void mouseUp (const juce::MouseEvent&) override {}
        void mouseDoubleClick (const juce::MouseEvent&) override {}

        int lastParameterIndex = -1;
        Editor& owner;
        bool inSearch = false;

    private:
        void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;
        void componentChildrenChanged (juce::Component&) override;

        bool inToFront = false;
    };

    GestureShield* getGestureShield() const noexcept { return gestureShield.get(); }

private:
    std::unique_ptr<GestureShield> gestureShield;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Editor)
};
} // namespace zarAaxAutomation

// Marks a control as standing for the parameter with this ID (AAX only; elsewhere nothing).
void registerAaxAutomationParameter (juce::Component& control, juce::AudioProcessorValueTreeState& state,
                                     const juce::String& parameterId);

// Non-zero while Ctrl and a Windows key are held, Shift is not, and neither the right nor the
// middle mouse button is down.
int aaxShortcutMode();

// (found, index) for the control under a point in the shield's coordinates; a found control whose
// parameter is out of range or not automatable gives index -1.
std::pair<bool, int> findAutomationParameterAt (zarAaxAutomation::Editor::GestureShield& shield,
                                                juce::Point<int> point);
