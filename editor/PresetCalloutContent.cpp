/*
 * Draws and drives the contents of the preset browser call-out. PresetCalloutContent keeps the
 * full row list plus a filtered list without the presets of collapsed folders. It rebuilds the
 * filtered list and resizes the surrounding CallOutBox whenever a folder is toggled; folder states
 * live in a map shared with the editor, so they carry over between openings. A click on a row runs
 * the matching callback from a copy, then dismisses the browser if the content still exists.
 * HoverListBox listens to the mouse over its rows to track the row under the pointer, which
 * paintListBoxItem uses for the hover fill.
 */
#include "editor/PresetCalloutContent.h"

#include "engine/FactoryPresets.h"
#include "ui/Fonts.h"

#include <algorithm>
#include <cmath>

// Builds the panel look from one base colour: a dark outer shadow, a lighter inner glow, and a
// body gradient running from a brightened to a darkened form of the base.
PanelStyle calloutPanelStyle (juce::Colour base)
{
    PanelStyle style;
    style.shadow1Colour = juce::Colour (0x4c000000);
    style.shadow1Blur = 36;
    style.shadow1Spread = 5.0f;
    style.shadow1OffsetY = 10.0f;
    style.shadow2Colour = base.brighter (0.24f).withAlpha ((juce::uint8) 0x24);
    style.shadow2Blur = 24;
    style.shadow2Spread = 2.0f;
    style.shadow2OffsetY = 2.0f;
    style.bodyTopColour = base.brighter (0.16f).withAlpha ((juce::uint8) 0xe6);
    style.bodyBottomColour = base.darker (0.24f).withAlpha ((juce::uint8) 0xd6);
    style.outlineColour = juce::Colour (0x2effffff);
    style.highlightColour = juce::Colour (0x08ffffff);
    style.shadeColour = juce::Colour (0x2e000000);
    style.cornerRadius = 18.0f;
    style.outlineWidth = 1.0f;
    return style;
}

namespace ZarDialog
{
//==============================================================================
HoverListBox::HoverListBox (const juce::String& listName, juce::ListBoxModel* listModel) : juce::ListBox (listName, listModel)
{
    // Tries to attach at once; if the viewport has no viewed component yet, resized attaches
    // later.
    attachHoverSource();
}

HoverListBox::~HoverListBox()
{
    // Detaches only from a source that still exists; the safe pointer is null once the rows have
    // been deleted.
    if (auto* source = hoverSource.getComponent())
        source->removeMouseListener (this);
    hoverSource = nullptr;
}

void HoverListBox::attachHoverSource()
{
    auto* view = getViewport();
    auto* viewed = view != nullptr ? view->getViewedComponent() : nullptr;
    if (viewed == nullptr)
        return;

    // A replaced row container is detached first, so events aren't heard from two sources.
    if (auto* previous = hoverSource.getComponent(); previous != nullptr && previous != viewed)
        previous->removeMouseListener (this);

    // Registering twice on the same component is a no-op in JUCE.
    viewed->addMouseListener (this, true);
    hoverSource = viewed;
}

void HoverListBox::updateHoverFromMouse (const juce::MouseEvent& event)
{
    // The position is taken relative to the list box, then shifted by the viewport's top and
    // scroll offset into row space.
    const auto position = event.getEventRelativeTo (this).getPosition();
    int row = -1;

    if (position.x >= 0 && position.x < getWidth())
    {
        auto* view = getViewport();
        const auto viewportTop = view != nullptr ? view->getY() : 0;
        const auto viewY = view != nullptr ? view->getViewPositionY() : 0;
        const auto y = position.y - viewportTop + viewY;
        // For example with 28-pixel rows, a pointer 100 pixels down in an unscrolled list gives
        // row 3; scrolled by 56 it gives row 5.
        row = y >= 0 ? y / getRowHeight() : -1;

        const auto numRows = getModel() != nullptr ? getModel()->getNumRows() : 0;
        // Positions past the last row, or with no model, count as no row.
        if (row < 0 || row >= numRows)
            row = -1;
    }

    // Repaints only when the hovered row changes, and then only the old and new rows.
    if (row == hoveredRow)
        return;

    const auto previous = hoveredRow;
    hoveredRow = row;
    if (previous >= 0)
        repaintRow (previous);
    if (row >= 0)
        repaintRow (row);
}

void HoverListBox::mouseMove (const juce::MouseEvent& event) { updateHoverFromMouse (event); }

void HoverListBox::mouseDrag (const juce::MouseEvent& event) { updateHoverFromMouse (event); }

void HoverListBox::mouseExit (const juce::MouseEvent&)
{
    if (hoveredRow != -1)
    {
        const auto previous = hoveredRow;
        hoveredRow = -1;
        repaintRow (previous);
    }

    // The callback runs on every exit, even when no row was hovered.
    if (onMouseExit)
        onMouseExit();
}

void HoverListBox::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    auto* view = getViewport();
    auto* viewed = view != nullptr ? view->getViewedComponent() : nullptr;

    // Over the rows the viewport scrolls for itself; this listener must not scroll a second time.
    if (viewed != nullptr && (event.eventComponent == viewed || viewed->isParentOf (event.eventComponent)))
        return;

    // used records a horizontal scroll; a vertical scroll returns straight away.
    auto used = false;

    if (! juce::approximatelyEqual (wheel.deltaX, 0.0f) && getHorizontalScrollBar().isVisible())
    {
        used = true;
        getHorizontalScrollBar().mouseWheelMove (event, wheel);
    }

    if (! juce::approximatelyEqual (wheel.deltaY, 0.0f) && getVerticalScrollBar().isVisible())
    {
        getVerticalScrollBar().mouseWheelMove (event, wheel);
        return;
    }

    // When neither scroll bar took the wheel, the base component handles it.
    if (! used)
        juce::Component::mouseWheelMove (event, wheel);
}

void HoverListBox::resized()
{
    juce::ListBox::resized();
    // The viewport may create or replace its viewed component during layout, so the hover listener
    // is re-attached after each one.
    attachHoverSource();
}

//==============================================================================
PresetCalloutContent::PresetCalloutContent (std::vector<PresetRow> rows, std::function<void (const juce::String&)> presetChosen,
                                            std::function<void()> savePresetChosen, std::function<void()> deletePresetChosen,
                                            bool isDeleteEnabled, std::map<juce::String, bool>* folderStateMap,
                                            std::function<void()> browserDismissed)
    : visibleRows (rows),
      allRows (std::move (rows)),
      folderExpandedMap (folderStateMap),
      onPresetChosen (std::move (presetChosen)),
      onSavePresetChosen (std::move (savePresetChosen)),
      onDeletePresetChosen (std::move (deletePresetChosen)),
      onBrowserDismissed (std::move (browserDismissed)),
      deleteEnabled (isDeleteEnabled)
{
    // The panel paints rounded corners and shadows, so the content isn't opaque.
    setOpaque (false);

    presetListBox.setMultipleSelectionEnabled (false);
    presetListBox.setRowHeight (rowHeight);
    presetListBox.setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    presetListBox.setColour (juce::ListBox::outlineColourId, juce::Colours::transparentBlack);
    presetListBox.getVerticalScrollBar().setColour (juce::ScrollBar::thumbColourId, juce::Colour (0x80ffffff));
    presetListBox.getVerticalScrollBar().setColour (juce::ScrollBar::trackColourId, juce::Colour (0xff383838));
    addAndMakeVisible (presetListBox);

    // States chosen in an earlier opening stay; folders seen for the first time start expanded.
    auto& states = folderStates();
    for (const auto& row : allRows)
        if (row.kind == presetRowFolder)
            states.emplace (folderKey (row), true);

    // Filters out the presets of collapsed folders before the first display.
    rebuildVisibleRows();

    if (const auto current = firstVisibleCurrentRow(); current >= 0)
    {
        presetListBox.selectRow (current, true, true);
        // The scroll waits for resized, when the list has its bounds; selecting now already sets
        // the highlight.
        pendingScrollToCurrent = true;
    }

    setWantsKeyboardFocus (true);
}

// The model sees only the filtered rows, so every row index the list box passes in indexes
// visibleRows.
int PresetCalloutContent::getNumRows() { return (int) visibleRows.size(); }

int PresetCalloutContent::firstVisibleCurrentRow() const
{
    for (size_t i = 0; i < visibleRows.size(); ++i)
        if (visibleRows[i].kind == presetRowPreset && visibleRows[i].isCurrent)
            return (int) i;
    // -1 when no current preset is visible, for example when its folder is collapsed.
    return -1;
}

bool PresetCalloutContent::isFolderExpanded (const PresetRow& row) const
{
    const auto& states = folderStates();
    const auto found = states.find (folderKey (row));
    // A folder with no stored state counts as expanded.
    return found == states.end() || found->second;
}

void PresetCalloutContent::rebuildVisibleRows()
{
    auto* view = presetListBox.getViewport();
    // The scroll position is saved before the rows change, so it can be restored or replaced
    // afterwards.
    const auto remembered = view != nullptr ? view->getViewPosition() : juce::Point<int>();

    // The flag is consumed here, so only the rebuild right after a toggle keeps the folder in
    // view.
    const auto keep = keepToggledFolderInView;
    keepToggledFolderInView = false;

    visibleRows.clear();
    auto expanded = true;
    // Each folder row decides whether the presets after it are shown, up to the next folder;
    // separator and action rows always stay.
    for (const auto& row : allRows)
    {
        if (row.kind == presetRowFolder)
            expanded = isFolderExpanded (row);
        else if (row.kind == presetRowPreset && ! expanded)
            continue;
        visibleRows.push_back (row);
    }

    // The list learns of the new rows before sizing, so the call-out height follows the new count.
    presetListBox.updateContent();
    updateCalloutSize();

    auto restore = true;
    if (keep)
    {
        for (size_t i = 0; i < visibleRows.size(); ++i)
        {
            if (visibleRows[i].kind == presetRowFolder && folderKey (visibleRows[i]) == lastToggledFolder)
            {
                // The clicked header becomes the top row, so the folder's contents appear below it.
                if (view != nullptr)
                    view->setViewPosition (remembered.x, (int) i * rowHeight);
                else
                    presetListBox.scrollToEnsureRowIsOnscreen ((int) i);
                restore = false;
                break;
            }
        }
    }

    // Without a toggled folder the earlier scroll position comes back after the rebuild.
    if (restore && view != nullptr)
        view->setViewPosition (remembered);

    if (const auto current = firstVisibleCurrentRow(); current >= 0)
    {
        presetListBox.selectRow (current, true, true);
        // After a toggle the current row is selected but not scrolled to, so the toggled folder
        // stays at the top.
        if (! keep)
            scrollToRow (current);
    }
    else
    {
        presetListBox.deselectAllRows();
    }

    repaint();
}

void PresetCalloutContent::updateCalloutSize()
{
    // rowHeight times the visible row count, capped at maxSizedRows, plus inset on both sides;
    // past the cap the list scrolls.
    const auto height = presetListBox.getRowHeight() * juce::jmin ((int) visibleRows.size(), maxSizedRows) + 2 * inset;
    auto* box = findParentComponentOfClass<juce::CallOutBox>();

    // Before the content sits in a call-out only its own height changes.
    if (box == nullptr)
    {
        if (height != getHeight())
            setSize (getWidth(), height);
        return;
    }

    // Uses the point from setAnchorPosition once one has been set, otherwise the box's current
    // position.
    const auto position = hasAnchor ? anchorPosition : box->getPosition();

    if (height != getHeight())
    {
        // The box re-centres itself on its target when its content changes size; the anchor undoes that.
        setSize (getWidth(), height);
        box->setSize (getWidth(), height);
    }

    // Pinned now and again after 1 ms in case the box moves itself once more after the resize; the
    // delayed call checks that the box still exists.
    box->setTopLeftPosition (position);
    juce::Timer::callAfterDelay (1, [safeBox = juce::Component::SafePointer<juce::Component> (box), position]
    {
        if (auto* b = safeBox.getComponent())
            b->setTopLeftPosition (position);
    });
}

void PresetCalloutContent::toggleFolder (const PresetRow& row)
{
    const auto key = folderKey (row);
    const auto expandedNow = isFolderExpanded (row);
    // The flipped state is written into the shared map, so a later opening sees it.
    folderStates()[key] = ! expandedNow;
    lastToggledFolder = key;
    keepToggledFolderInView = true;
    rebuildVisibleRows();
}

void PresetCalloutContent::scrollToRow (int row)
{
    // Scrolls so the row sits one below the top, keeping the row above it in view; row 0 or 1
    // gives offset 0.
    if (auto* view = presetListBox.getViewport())
        view->setViewPosition (view->getViewPositionX(), juce::jmax (row - 1, 0) * rowHeight);
    else
        presetListBox.scrollToEnsureRowIsOnscreen (row);
}

void PresetCalloutContent::setAnchorPosition (juce::Point<int> position)
{
    anchorPosition = position;
    // hasAnchor makes updateCalloutSize pin the box to this point instead of its own position.
    hasAnchor = true;
}

void PresetCalloutContent::dismissIfAlive (juce::Component::SafePointer<PresetCalloutContent> content)
{
    if (content == nullptr)
        return;

    // The callback is copied before it runs, because running it may delete this content.
    if (auto dismissed = content->onBrowserDismissed)
        dismissed();
}

void PresetCalloutContent::listBoxItemClicked (int row, const juce::MouseEvent&)
{
    // Clicks outside the visible rows are ignored.
    if (row < 0 || row >= (int) visibleRows.size())
        return;

    // The row is copied because toggling a folder rebuilds visibleRows and the callbacks may
    // delete this content.
    const auto clicked = visibleRows[(size_t) row];
    const juce::Component::SafePointer<PresetCalloutContent> safeThis (this);

    // The callbacks may close the call-out, which deletes this content: they run from copies.
    switch (clicked.kind)
    {
        case presetRowFolder:
            toggleFolder (clicked);
            // Also clears the selection that rebuildVisibleRows just gave the current preset, so
            // no row stays highlighted after a folder click.
            presetListBox.deselectAllRows();
            break;

        case presetRowSeparator:
            presetListBox.deselectAllRows();
            break;

        case presetRowPreset:
        {
            presetListBox.selectRow (row, true, true);
            const auto name = clicked.name;
            if (auto chosen = onPresetChosen)
                chosen (name);
            dismissIfAlive (safeThis);
            break;
        }

        case presetRowSave:
            if (auto chosen = onSavePresetChosen)
                chosen();
            dismissIfAlive (safeThis);
            break;

        case presetRowDelete:
            // A disabled delete row runs nothing but still closes the browser.
            if (deleteEnabled)
                if (auto chosen = onDeletePresetChosen)
                    chosen();
            dismissIfAlive (safeThis);
            break;
    }
}

//==============================================================================
void PresetCalloutContent::paint (juce::Graphics& g)
{
    // Only the panel is painted here; the list box draws the rows over it on its transparent
    // background.
    auto style = calloutPanelStyle (juce::Colour (panelBaseColour));
    style.cornerRadius = panelCornerRadius;
    drawShadowPanel (g, getLocalBounds().toFloat(), style);
}

void PresetCalloutContent::resized()
{
    const auto innerWidth = juce::jmax (getWidth() - 2 * inset, 0);
    auto innerHeight = juce::jmax (getHeight() - 2 * inset, 0);
    auto listTop = inset;

    // Read on every layout, so the banner appears from the next resize after the flag is set.
    if (presetInstallHadProblems.load())
    {
        if (installProblemBanner.getParentComponent() != this)
            addChildComponent (installProblemBanner);
        installProblemBanner.setVisible (true);
        installProblemBanner.setFont (juce::Font (14.0f));
        installProblemBanner.updateLayout();
        installProblemBanner.setColour (juce::Label::textColourId, juce::Colours::white);
        installProblemBanner.setText (installProblemText, juce::dontSendNotification);

        // The banner takes the height it needs for the width, but at most half the inner height:
        // with 300 inner pixels a banner wanting 80 gets 80 and the list gets the other 220.
        const auto bannerHeight = juce::jmin (installProblemBanner.heightForWidth (innerWidth), innerHeight / 2, innerHeight);
        installProblemBanner.setBounds (inset, inset, innerWidth, bannerHeight);
        innerHeight -= bannerHeight;
        listTop = bannerHeight + inset;
    }
    else
    {
        installProblemBanner.setVisible (false);
    }

    presetListBox.setBounds (inset, listTop, innerWidth, innerHeight);

    // Runs once, on the first layout after the constructor found a current row.
    if (pendingScrollToCurrent)
    {
        pendingScrollToCurrent = false;
        if (const auto current = firstVisibleCurrentRow(); current >= 0)
        {
            presetListBox.selectRow (current, true, true);
            scrollToRow (current);
        }
    }
}

void PresetCalloutContent::paintListBoxItem (int rowNumber, juce::Graphics& g, int width, int height, bool rowIsSelected)
{
    // Indices outside the visible rows draw nothing.
    if (rowNumber < 0 || rowNumber >= (int) visibleRows.size())
        return;

    const auto& row = visibleRows[(size_t) rowNumber];
    const auto w = (float) width, h = (float) height;
    // w1 leaves 20 pixels free at the right edge; a width of 390 gives 370.
    const auto w1 = (float) juce::jmax (width - 20, 0);
    const auto fullHeight = (float) juce::jmax (height, 0);

    const auto isAction = row.kind == presetRowSave || row.kind == presetRowDelete;
    const auto actionActive = row.kind == presetRowSave || (row.kind == presetRowDelete && deleteEnabled);
    const auto hoverable = row.kind == presetRowPreset || isAction;

    juce::Colour background;
    // Current preset first, then a selected active action row, then hover; a disabled delete row
    // never gets a selection fill.
    if (row.kind == presetRowPreset && row.isCurrent)
        background = juce::Colour (currentFill);
    else if (actionActive && rowIsSelected)
        background = juce::Colour (currentFill);
    else if (hoverable && rowNumber == presetListBox.hoveredRow)
        background = juce::Colour (hoverFill);

    if (! background.isTransparent())
    {
        g.setColour (background);
        // Inset 4 pixels at each side and 2 at top and bottom, with jmax keeping sizes
        // non-negative in very small rows.
        g.fillRoundedRectangle (4.0f, 2.0f, juce::jmax (w - 8.0f, 0.0f), juce::jmax (h - 4.0f, 0.0f), 12.0f);
    }

    const auto drawText = [&] (const juce::String& text, juce::Rectangle<float> area)
    { g.drawText (text, area, juce::Justification::centredLeft, true); };

    switch (row.kind)
    {
        case presetRowFolder:
            g.setFont (montserratBoldFont (18.0f));
            g.setColour (juce::Colours::white);
            // The label stops 26 pixels short of w1 to make room for the icon at w1 - 10: with w1
            // at 370 the label spans 10 to 354 and the icon 360 to 380.
            drawText (row.label, { 10.0f, 0.0f, w1 - juce::jmin (w1, 26.0f), fullHeight });
            // An expanded folder's icon is drawn brighter than a collapsed one's.
            drawFolderIcon (g, { w1 - 10.0f, 6.0f, 20.0f, (float) juce::jmax (height - 12, 0) },
                            isFolderExpanded (row) ? 0.9f : 0.45f);
            break;

        case presetRowPreset:
            g.setFont (montserratMediumFont (17.0f));
            g.setColour (juce::Colours::white);
            if (row.isCurrent)
            {
                // The tick is at most 16 pixels wide, and the name starts just after it.
                const auto t = juce::jmin (w1, 16.0f);
                drawTickIcon (g, { 12.0f, 6.0f, juce::jmax (t - 4.0f, 0.0f), (float) juce::jmax (height - 12, 0) });
                drawText ("  " + row.label, { t + 10.0f, 0.0f, w1 - t, fullHeight });
            }
            else
            {
                // The blanks indent the name under its folder header, where the tick would stand.
                drawText ("       " + row.label, { 10.0f, 0.0f, w1, fullHeight });
            }
            break;

        case presetRowSeparator:
            g.setColour (juce::Colours::black);
            // A one-pixel line across the row's middle, inset 8 pixels at each end.
            g.drawLine (8.0f, (float) (height / 2), w - 8.0f, (float) (height / 2), 1.0f);
            break;

        case presetRowSave:
            g.setFont (montserratMediumFont (17.0f));
            g.setColour (juce::Colours::white);
            drawText ("Save Preset", { 10.0f, 0.0f, w1, fullHeight });
            break;

        case presetRowDelete:
            g.setFont (montserratMediumFont (17.0f));
            // A disabled delete row stays listed but is drawn in the dimmer disabled colour.
            g.setColour (deleteEnabled ? juce::Colours::white : juce::Colour (disabledText));
            drawText ("Delete Current Preset", { 10.0f, 0.0f, w1, fullHeight });
            break;
    }
}

void PresetCalloutContent::drawTickIcon (juce::Graphics& g, juce::Rectangle<float> area)
{
    const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    juce::Path tick;
    // The three points are fractions of the area, so the tick scales with the row height.
    tick.startNewSubPath (x + 0.15f * w, y + 0.55f * h);
    tick.lineTo (x + 0.4f * w, y + 0.8f * h);
    tick.lineTo (x + 0.85f * w, y + 0.2f * h);

    g.setColour (juce::Colours::white);
    g.strokePath (tick, juce::PathStrokeType (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void PresetCalloutContent::drawFolderIcon (juce::Graphics& g, juce::Rectangle<float> area, float opacity)
{
    // The icon is drawn in the largest square that fits, centred in the area.
    const auto m = juce::jmin (area.getWidth(), area.getHeight());
    // The corner radius is 18 percent of the side but at most 3: a 16-pixel square gets 2.88.
    const auto r = juce::jmin (0.18f * m, 3.0f);
    const auto sx = area.getX() + (area.getWidth() - m) / 2.0f;
    const auto sy = area.getY() + (area.getHeight() - m) / 2.0f;
    // The body starts a third of the way down; the tab above it spans 20 to 65 percent of the
    // width and rises to 18 percent of the height.
    const auto top = sy + 0.33f * m;

    juce::Path folder;
    folder.startNewSubPath (sx + r, top);
    folder.lineTo (sx + 0.1f * m, top);
    folder.lineTo (sx + 0.2f * m, sy + 0.18f * m);
    folder.lineTo (sx + 0.65f * m, sy + 0.18f * m);
    folder.lineTo (sx + 0.75f * m, top);
    folder.lineTo (sx + m - r, top);
    folder.quadraticTo (sx + m, top, sx + m, top + r);
    folder.lineTo (sx + m, sy + m - r);
    folder.quadraticTo (sx + m, sy + m, sx + m - r, sy + m);
    folder.lineTo (sx + r, sy + m);
    folder.quadraticTo (sx, sy + m, sx, sy + m - r);
    folder.lineTo (sx, top + r);
    folder.quadraticTo (sx, top, sx + r, top);

    // The opacity becomes an alpha byte clamped to 0..255, so values outside 0..1 still give a
    // valid colour.
    const auto alpha = (juce::uint8) juce::jlimit (0, 255, juce::roundToInt (opacity * 255.0f));
    g.setColour (juce::Colours::white.withAlpha (alpha));
    g.strokePath (folder, juce::PathStrokeType (1.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}
} // namespace ZarDialog
