/*
 * Scales a wrapped editor to one of the table's percentages and keeps the host window, the saved
 * choice and the display in step. applyInterfaceSize picks the last table size, up to the request,
 * that fits the display. It records that size as pending and asks the outer editor for it. The
 * timer confirms the size once the outer editor's bounds match it on two ticks in a row, and saves
 * it if asked. If no match comes within 1.5 s, the timer drops the request and asks for the size
 * the window really has. The saved percentage is read once at construction from a properties file
 * in the maker's folder.
 */
#include "ui/RescaleSurface.h"

#include "ui/MakerSettings.h"
#include "ui/UiClock.h"

#include <algorithm>

namespace zarRescale
{
namespace
{
// Rate for checking the host's size while no menu fade is running.
constexpr int idleTickMs = 200;
constexpr double menuFadeMs = 250.0;
// How long a requested size may stay unconfirmed before it counts as refused.
constexpr juce::uint32 pendingTimeoutMs = 1500;

// Room the host's window frame and the task bar take around the editor.
constexpr int displayMarginX = 32;
constexpr int displayMarginY = 72;

const juce::Identifier percentKey ("percent");

// Null when no display holds the area. sizeFitsDisplay calls it only after canMeasureDisplay has
// checked this.
const juce::Displays::Display* displayHolding (juce::Rectangle<int> screenArea)
{
    return juce::Desktop::getInstance().getDisplays().getDisplayForRect (screenArea);
}
} // namespace

bool isTableSize (int percent) noexcept
{
    // Only exact table entries count, and callers replace anything else by 100.
    return std::find (rescaleSizeTable.begin(), rescaleSizeTable.end(), percent) != rescaleSizeTable.end();
}

juce::PropertiesFile::Options rescaleSettingsOptions (const juce::String& applicationName)
{
    juce::PropertiesFile::Options options;
    // makerSettingsFile uses only the name and the suffix, giving "Rescale-<id>.settings". The
    // other options go to PropertiesFile when it reads and writes.
    options.applicationName = applicationName;
    options.filenameSuffix = "settings";
    options.folderName = "zarnok";
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    options.millisecondsBeforeSaving = 3000;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.processLock = nullptr;
    return options;
}

//==============================================================================
Surface::Surface (std::unique_ptr<juce::AudioProcessorEditor> editorToWrap, const juce::String& id,
                  juce::Font menuRowFont, ResizeCallback onResize)
    : wrappedEditor (std::move (editorToWrap)),
      applicationName ("Rescale-" + id),
      rowFont (std::move (menuRowFont)),
      resizeCallback (std::move (onResize))
{
    // Ownership passes to the surface. The wrapped editor's size at this point is the 100% base
    // for every later percentage.
    jassert (wrappedEditor != nullptr);

    addAndMakeVisible (*wrappedEditor);
    wrappedEditor->setBounds (0, 0, wrappedEditor->getWidth(), wrappedEditor->getHeight());
    // Remembered so that componentMovedOrResized can tell a real change of size from a repeat or a
    // move.
    lastEditorWidth = wrappedEditor->getWidth();
    lastEditorHeight = wrappedEditor->getHeight();
    wrappedEditor->addComponentListener (this);

    resizeButton.setWantsKeyboardFocus (false);
    resizeButton.setMouseClickGrabsKeyboardFocus (false);
    resizeButton.onClick = [this] { toggleSizeMenu(); };
    addAndMakeVisible (resizeButton);

    // Without a settings file, savedPercent keeps its initial value. A stored value that is not in
    // the table falls back to 100.
    if (const auto file = getSettingsFile(); file != juce::File())
    {
        juce::PropertiesFile settings (file, rescaleSettingsOptions (applicationName));
        const auto stored = settings.getIntValue (percentKey, 100);
        savedPercent = isTableSize (stored) ? stored : 100;
    }

    startTimer (idleTickMs);
}

Surface::~Surface()
{
    // The timer stops first so no tick runs during teardown. destroySizeMenu also takes the box
    // out of its modal state.
    stopTimer();
    destroySizeMenu();
    wrappedEditor->removeComponentListener (this);
}

juce::File Surface::getSettingsFile() const
{
    return zarnok::ui::makerSettingsFile (rescaleSettingsOptions (applicationName));
}

void Surface::writeSavedPercent (int percent) const
{
    const auto file = getSettingsFile();
    if (file == juce::File())
        return;

    juce::PropertiesFile settings (file, rescaleSettingsOptions (applicationName));
    settings.setValue (percentKey, percent);
    // Saved explicitly before the local PropertiesFile goes out of scope.
    settings.save();
}

juce::Rectangle<int> Surface::sizeFor (int percent) const
{
    // Integer arithmetic truncates: a 512 x 528 base at 110% gives 563 x 580.
    return { wrappedEditor->getWidth() * percent / 100, wrappedEditor->getHeight() * percent / 100 };
}

//==============================================================================
void Surface::resized()
{
    layoutWrappedEditor();
}

void Surface::layoutWrappedEditor()
{
    const auto baseW = wrappedEditor->getWidth();
    const auto baseH = wrappedEditor->getHeight();

    // A zero scale would be a singular transform.
    if (baseW <= 0 || baseH <= 0 || getWidth() <= 0 || getHeight() <= 0)
        return;

    // The smaller ratio keeps the aspect. A 640 x 700 surface over a 512 x 528 base gives
    // min(1.33, 1.25) = 1.25.
    const auto scale = juce::jmin ((float) getHeight() / (float) baseH, (float) getWidth() / (float) baseW);

    // As the editor's host scale: JUCE asserts that an editor's transform is the one given there.
    wrappedEditor->setScaleFactor (scale);
    // The button is laid out in base units and scaled by the same factor. It stays 8 px from the
    // right and 6 px from the bottom of the base at every size.
    resizeButton.setTransform (juce::AffineTransform::scale (scale));
    resizeButton.setBounds (baseW - 36, baseH - 34, 28, 28);
}

bool Surface::canMeasureDisplay() const
{
    // Nothing can be measured until the surface has a native window and a non-empty area on a
    // display.
    if (! isShowing() || getPeer() == nullptr)
        return false;

    const auto screenArea = getScreenBounds();
    return ! screenArea.isEmpty() && displayHolding (screenArea) != nullptr;
}

bool Surface::sizeFitsDisplay (int percent) const
{
    // Before the window is on a screen nothing can be measured, and every size counts as fitting.
    if (! canMeasureDisplay())
        return true;

    const auto screenArea = getScreenBounds();
    const auto userArea = displayHolding (screenArea)->userArea;

    // The host may scale this window (content scale): measure what the screen would have to hold.
    const auto screenScale = getWidth() < 1 ? 1.0 : (double) screenArea.getWidth() / (double) getWidth();

    // Room is kept in percent units so no division is needed. A 1920 x 1080 user area gives 188800
    // and 100800. A 512 x 528 base at 200% with no host scale needs 102400 and 105600, so it fails
    // vertically.
    const auto roomX = (double) juce::jmax (userArea.getWidth() - displayMarginX, 0) * 100.0;
    const auto roomY = (double) juce::jmax (userArea.getHeight() - displayMarginY, 0) * 100.0;

    return roomX >= percent * wrappedEditor->getWidth() * screenScale
        && roomY >= percent * wrappedEditor->getHeight() * screenScale;
}

void Surface::applyInterfaceSize (int percent, bool save)
{
    // Requests outside the table are treated as 100.
    const auto requested = isTableSize (percent) ? percent : 100;
    const auto measurable = canMeasureDisplay();

    // Keeps the last table entry that is not above the request and fits the display. If none
    // qualifies, the table's first entry is used.
    int chosen = rescaleSizeTable.front();
    for (const auto size : rescaleSizeTable)
        if (size <= requested && (! measurable || sizeFitsDisplay (size)))
            chosen = size;

    // The request stays pending until timerCallback sees the host apply it. Clearing
    // pendingSeenOnce restarts the two-tick confirmation.
    pendingPercent = chosen;
    pendingSave = save;
    pendingSeenOnce = false;
    pendingSinceMs = zarnok::ui::UiClock::nowMs();

    const auto size = sizeFor (chosen);
    if (resizeCallback)
        resizeCallback (size.getWidth(), size.getHeight());
}

int Surface::detectCurrentPercent() const
{
    auto* outer = getParentComponent();
    // Zero while the outer editor has no parent or no native window, which the timer treats as
    // unknown.
    if (outer == nullptr || outer->getParentComponent() == nullptr || outer->getPeer() == nullptr)
        return 0;

    // The outer editor's own size, before any transform: a host's content scale (which JUCE's VST3
    // wrapper applies as a transform on the outer editor) says nothing about the size we asked for.
    for (const auto size : rescaleSizeTable)
        if (sizeFor (size) == outer->getLocalBounds())
            return size;

    // Also zero when the outer size matches no table entry, such as a size the host imposed.
    return 0;
}

//==============================================================================
void Surface::timerCallback()
{
    using zarnok::ui::UiClock;

    // A menu left open while the window is hidden is torn down, and the timer drops back to the
    // idle rate.
    if (sizeMenuBox != nullptr && ! isShowing())
    {
        destroySizeMenu();
        startTimer (idleTickMs);
        return;
    }

    if (sizeMenuBox != nullptr && (menuState == menuOpening || menuState == menuClosing))
    {
        const auto e = juce::jlimit (0.0, 1.0, (UiClock::nowMsHiRes() - menuFadeStartMs) / menuFadeMs);
        const auto alpha = menuFadeFrom + (menuFadeTo - menuFadeFrom) * (float) e;
        // Alpha is set in 1/255 steps.
        sizeMenuBox->setAlpha ((float) juce::roundToInt (juce::jlimit (0.0f, 1.0f, alpha) * 255.0f) / 255.0f);

        if (e >= 1.0)
        {
            if (menuState == menuClosing)
                destroySizeMenu();
            else
                menuState = menuOpen;

            startTimer (idleTickMs);
        }
    }

    // If the box has lost its modal state some other way, the menu closes through the normal fade.
    if (menuState == menuOpen && sizeMenuBox != nullptr && ! sizeMenuBox->isCurrentlyModal())
        closeSizeMenu();

    // The size bookkeeping below needs a showing native window.
    if (! isShowing() || getPeer() == nullptr)
        return;

    const auto detected = detectCurrentPercent();

    if (pendingPercent != 0)
    {
        if (detected == pendingPercent)
        {
            // One tick could see a size the host is still negotiating; two in a row mean it stuck.
            if (! pendingSeenOnce)
            {
                pendingSeenOnce = true;
                return;
            }

            // Confirmed: the size becomes both current and saved, and it is written to disk only
            // if the request asked for that.
            currentPercent = savedPercent = detected;
            pendingPercent = 0;

            if (pendingSave)
                writeSavedPercent (detected);

            pendingSave = false;
        }
        else
        {
            pendingSeenOnce = false;

            // Within 1.5 s of the request a mismatch only waits. The unsigned difference survives
            // a clock wrap.
            if (UiClock::nowMs() - pendingSinceMs < pendingTimeoutMs)
                return;

            // The host refused the size: keep what the window really is, and ask for it again.
            pendingPercent = 0;
            pendingSave = false;

            if (detected != 0)
                currentPercent = detected;

            // Asking for currentPercent again pulls the outer editor back to a table size. With no
            // size known yet, nothing is asked.
            if (currentPercent != 0 && resizeCallback)
            {
                const auto size = sizeFor (currentPercent);
                resizeCallback (size.getWidth(), size.getHeight());
            }
        }
    }
    else if (detected != 0)
    {
        // With nothing pending, a size the host applies on its own is adopted when it matches the
        // table.
        currentPercent = detected;
    }

    const auto fits = currentPercent != 0 && sizeFitsDisplay (currentPercent);

    // If the current size no longer fits, as after a move to a smaller display, one shrink is
    // requested without saving. shrunkForDisplay blocks repeats until a size fits again, so a
    // display where nothing fits does not retrigger the shrink on every tick.
    if (currentPercent > rescaleSizeTable.front() && ! fits && ! shrunkForDisplay)
    {
        shrunkForDisplay = true;
        closeSizeMenu();
        applyInterfaceSize (currentPercent, false);
        return;
    }

    if (fits)
        shrunkForDisplay = false;
}

void Surface::componentMovedOrResized (juce::Component& component, bool, bool wasResized)
{
    // Moves of the box itself only re-anchor it beside the resize button.
    if (sizeMenuBox != nullptr && &component == sizeMenuBox.get())
    {
        positionSizeMenu();
        return;
    }

    if (&component != wrappedEditor.get() || ! wasResized)
        return;

    const auto width = wrappedEditor->getWidth();
    const auto height = wrappedEditor->getHeight();

    // A move, or a notification that leaves the base size unchanged, is ignored here.
    if (width == lastEditorWidth && height == lastEditorHeight)
        return;

    lastEditorWidth = width;
    lastEditorHeight = height;

    // A new base size invalidates the menu's rows and position, so the menu is rebuilt the next
    // time it opens.
    destroySizeMenu();
    startTimer (idleTickMs);

    // Keeps the intended percentage against the new base: the pending request first, then the
    // confirmed size, then the saved one. The pending save flag carries over.
    const auto percent = pendingPercent != 0 ? pendingPercent : currentPercent != 0 ? currentPercent : savedPercent;
    applyInterfaceSize (percent, pendingSave);
    layoutWrappedEditor();
}
} // namespace zarRescale
