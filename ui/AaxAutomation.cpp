/*
 * Lets an AAX host's Ctrl+Windows automation click reach a parameter instead of the control under
 * the mouse. Under the AAX wrapper the Editor lays a GestureShield over itself. The shield's
 * hitTest claims a click only while the shortcut is held and the point lies on a marked control,
 * so every other click falls through. mouseDown records that control's parameter index, and
 * getControlParameterIndex hands it to the wrapper. Controls are marked through the
 * zarAaxAutomationParameter property or by implementing ParameterHitTest.
 */
#include "ui/AaxAutomation.h"

#if JUCE_WINDOWS
 #ifndef NOMINMAX
  #define NOMINMAX
 #endif
 #include <windows.h>
#endif

const juce::Identifier zarAaxAutomationParameter ("zarAaxAutomationParameter");

namespace
{
bool isWrappedAsAax (const juce::AudioProcessor& processor)
{
    return processor.wrapperType == juce::AudioProcessor::wrapperType_AAX;
}

// The index names an automatable parameter of this processor.
bool isAutomatableIndex (const juce::AudioProcessor& processor, int index)
{
    const auto& parameters = processor.getParameters();
    // isPositiveAndBelow rejects -1 and indices past the end before any parameter is touched.
    return juce::isPositiveAndBelow (index, parameters.size()) && parameters[index]->isAutomatable();
}

zarAaxAutomation::LiveInputState readPlatformInputState()
{
    zarAaxAutomation::LiveInputState state;

   #if JUCE_WINDOWS
    // The top bit of GetAsyncKeyState's result is set while the key is down at the moment of the
    // call.
    const auto down = [] (int virtualKey) { return (GetAsyncKeyState (virtualKey) & 0x8000) != 0; };
    state.ctrlDown = down (VK_CONTROL);
    // Either Windows key counts.
    state.windowsKeyDown = down (VK_LWIN) || down (VK_RWIN);
    state.shiftDown = down (VK_SHIFT);
    state.leftButtonDown = down (VK_LBUTTON);
    state.rightButtonDown = down (VK_RBUTTON);
    state.middleButtonDown = down (VK_MBUTTON);
   #else
    const auto mods = juce::ModifierKeys::getCurrentModifiersRealtime();
    state.ctrlDown = mods.isCtrlDown();
    state.shiftDown = mods.isShiftDown();
    state.leftButtonDown = mods.isLeftButtonDown();
    state.rightButtonDown = mods.isRightButtonDown();
    state.middleButtonDown = mods.isMiddleButtonDown();
   #endif

    return state;
}
} // namespace

namespace zarAaxAutomation
{
std::function<LiveInputState()>& liveInputStateOverride()
{
    // Empty until a test assigns it; a single instance shared by every caller.
    static std::function<LiveInputState()> source;
    return source;
}

LiveInputState readLiveInputState()
{
    // A set override replaces the platform state for every reader, including hitTest and
    // aaxShortcutMode.
    if (const auto& source = liveInputStateOverride())
        return source();

    return readPlatformInputState();
}

//==============================================================================
Editor::Editor (juce::AudioProcessor& processorToEdit) : juce::AudioProcessorEditor (processorToEdit)
{
    // Outside AAX no shield exists, so getControlParameterIndex always returns -1 there.
    if (isWrappedAsAax (processorToEdit))
        gestureShield = std::make_unique<GestureShield> (*this);
}

Editor::~Editor()
{
    // Destroyed in the body so the shield's destructor runs while owner is still a whole Editor
    // and can unregister its listener.
    gestureShield.reset();
}

int Editor::getControlParameterIndex (juce::Component& component)
{
    // Only the shield gets an answer; lastParameterIndex is whatever the latest mouseDown on it
    // recorded.
    if (gestureShield != nullptr && &component == gestureShield.get())
        return gestureShield->lastParameterIndex;

    return -1;
}

//==============================================================================
Editor::GestureShield::GestureShield (Editor& editorToCover) : owner (editorToCover)
{
    // The shield never takes focus and is hidden from accessibility, so keyboard use and screen
    // readers reach the controls beneath.
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
    setAccessible (false);
    setInterceptsMouseClicks (true, false);

    owner.addAndMakeVisible (this);
    setBounds (owner.getLocalBounds());
    toFront (false);
    // Listening to the editor keeps the shield sized to it and above children added later.
    owner.addComponentListener (this);
}

Editor::GestureShield::~GestureShield()
{
    owner.removeComponentListener (this);
}

bool Editor::GestureShield::hitTest (int x, int y)
{
    // inSearch hides the shield from the getComponentAt call inside findAutomationParameterAt. An
    // open modal component or a released left button also lets clicks pass through.
    if (inSearch || ! readLiveInputState().leftButtonDown || aaxShortcutMode() == 0
        || juce::Component::getCurrentlyModalComponent() != nullptr)
        return false;

    // A marked control whose index is invalid still counts as found, so the click is absorbed and
    // the wrapper receives -1.
    return findAutomationParameterAt (*this, { x, y }).first;
}

void Editor::GestureShield::mouseDown (const juce::MouseEvent& event)
{
    // Reset first so a click that does not qualify leaves no stale index for the wrapper.
    lastParameterIndex = -1;

    const auto& mods = event.mods;
    // Only a plain left click with the shortcut held records an index; with the right or middle
    // button also down, the index stays -1.
    if (aaxShortcutMode() == 0 || ! mods.isLeftButtonDown() || mods.isRightButtonDown() || mods.isMiddleButtonDown())
        return;

    const auto [found, index] = findAutomationParameterAt (*this, event.getPosition());
    lastParameterIndex = found ? index : -1;
}

void Editor::GestureShield::componentMovedOrResized (juce::Component&, bool, bool)
{
    setBounds (owner.getLocalBounds());
}

void Editor::GestureShield::componentChildrenChanged (juce::Component&)
{
    // Raising the shield changes the editor's children again.
    if (inToFront)
        return;

    const juce::ScopedValueSetter<bool> guard (inToFront, true);
    // toFront(false) raises the shield without taking keyboard focus.
    toFront (false);
}
} // namespace zarAaxAutomation

//==============================================================================
void registerAaxAutomationParameter (juce::Component& control, juce::AudioProcessorValueTreeState& state,
                                     const juce::String& parameterId)
{
    if (! isWrappedAsAax (state.processor))
        return;

    // Cleared first, so registering with an unknown or non-automatable ID leaves the control
    // unmarked instead of keeping an older index.
    control.getProperties().remove (zarAaxAutomationParameter);

    if (auto* parameter = state.getParameter (parameterId); parameter != nullptr && parameter->isAutomatable())
        control.getProperties().set (zarAaxAutomationParameter, parameter->getParameterIndex());
}

int aaxShortcutMode()
{
    const auto live = zarAaxAutomation::readLiveInputState();
    // For example, Ctrl+Windows with the left button gives 1, and adding Shift or the right button
    // gives 0.
    const bool held = live.ctrlDown && live.windowsKeyDown && ! live.shiftDown && ! live.rightButtonDown
                      && ! live.middleButtonDown;
    return held ? 1 : 0;
}

std::pair<bool, int> findAutomationParameterAt (zarAaxAutomation::Editor::GestureShield& shield,
                                                juce::Point<int> point)
{
    // getComponentAt below would otherwise find the shield itself.
    const juce::ScopedValueSetter<bool> searching (shield.inSearch, true);

    auto& editor = shield.owner;
    // The point arrives in shield coordinates and is converted before the editor's own lookup.
    const auto editorPoint = editor.getLocalPoint (&shield, point);
    auto* deepest = editor.getComponentAt (editorPoint);

    if (deepest == nullptr)
        return { false, -1 };

    // Text fields keep their normal clicks.
    for (auto* c = deepest; c != nullptr; c = c == &editor ? nullptr : c->getParentComponent())
        if (dynamic_cast<juce::TextEditor*> (c) != nullptr)
            return { false, -1 };

    // The search climbs from the deepest component toward the editor and stops at it or at the
    // first disabled component. The first layer that is a ParameterHitTest or carries the property
    // decides, and unmarked layers are skipped.
    for (auto* c = deepest; c != nullptr && c != &editor && c->isEnabled(); c = c->getParentComponent())
    {
        int index = -1;

        // ParameterHitTest receives the point in its own coordinates, so one component can map
        // different areas to different parameters.
        if (auto* multi = dynamic_cast<zarAaxAutomation::ParameterHitTest*> (c))
            index = multi->parameterIndexAt (c->getLocalPoint (&editor, editorPoint));
        else if (const auto* property = c->getProperties().getVarPointer (zarAaxAutomationParameter))
            index = (int) *property;
        else
            continue;

        return { true, isAutomatableIndex (editor.processor, index) ? index : -1 };
    }

    return { false, -1 };
}
