/*
 * A rotary slider whose drag distance for the full range is picked from Shift on every press and
 * drag. Movement goes to RateAnchoredDrag while it reports itself active, and to the framework
 * otherwise. An inline editor slot is hidden at once and released later from an async callback.
 */
#include "ui/Knobs.h"

InteractiveSlider::InteractiveSlider()
{
    setTextBoxIsEditable (false);
    setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);

    // A plain distance drag, also with Ctrl or Alt held (the framework would switch to its velocity mode).
    setVelocityBasedMode (false);
    setVelocityModeParameters (1.0, 1, 0.0, false);
    setMouseDragSensitivity (dragPixels);
}

InteractiveSlider::~InteractiveSlider()
{
    // Cancelling first means handleAsyncUpdate can no longer run on this object once it is gone.
    cancelPendingUpdate();
    inlineEditor.reset();
}

int InteractiveSlider::currentDragPixels (const juce::ModifierKeys& mods) const
{
    return mods.isShiftDown() ? fineDragPixels : dragPixels;
}

void InteractiveSlider::mouseDown (const juce::MouseEvent& e)
{
    // jmax keeps the sensitivity at 1 pixel or more even if dragPixels is set to zero or less.
    // Because it is reapplied on every drag, pressing or releasing Shift mid-drag switches between
    // 500 and 4000 pixels.
    setMouseDragSensitivity (juce::jmax (1, currentDragPixels (e.mods)));

    juce::Slider::mouseDown (e);
    rateDrag.pressed (*this, e.position, getMouseDragSensitivity());
}

void InteractiveSlider::mouseDrag (const juce::MouseEvent& e)
{
    setMouseDragSensitivity (juce::jmax (1, currentDragPixels (e.mods)));

    // A disabled slider ignores the movement, but its sensitivity is still updated above.
    if (! isEnabled())
        return;

    if (rateDrag.isActive())
        rateDrag.drag (*this, e.position, getMouseDragSensitivity());
    else
        juce::Slider::mouseDrag (e);
}

void InteractiveSlider::mouseDoubleClick (const juce::MouseEvent& e)
{
    // Any open editor is closed before the framework handles the double-click.
    closeInlineEditor();
    juce::Slider::mouseDoubleClick (e);
}

void InteractiveSlider::startedDragging() { rateDrag.dragStarted(); }
void InteractiveSlider::stoppedDragging() { rateDrag.dragStopped(); }

void InteractiveSlider::closeInlineEditor()
{
    if (inlineEditor != nullptr)
    {
        // The editor is hidden now and deleted later in handleAsyncUpdate, so this can be called
        // from inside the editor's own handlers without deleting it while it runs.
        inlineEditor->setVisible (false);
        triggerAsyncUpdate();
    }
}

void InteractiveSlider::handleAsyncUpdate() { inlineEditor.reset(); }
