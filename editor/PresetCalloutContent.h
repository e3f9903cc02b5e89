#pragma once

#include "editor/PresetRows.h"
#include "ui/DialogContents.h"
#include "ui/ShadowPanel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>
#include <vector>

// The panel look of the preset browser, derived from one base colour.
PanelStyle calloutPanelStyle (juce::Colour base);

namespace ZarDialog
{
// A list box that knows which row the mouse is over, for the hover highlight. The rows are its
// viewport's children, so it listens on the viewed component and all of its children.
class HoverListBox : public juce::ListBox
{
public:
    HoverListBox (const juce::String& listName, juce::ListBoxModel* listModel);
    ~HoverListBox() override;

    void attachHoverSource();
    void updateHoverFromMouse (const juce::MouseEvent& event);

    void mouseMove (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;
    void resized() override;

    std::function<void()> onMouseExit;
    juce::Component::SafePointer<juce::Component> hoverSource;
    int hoveredRow = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HoverListBox)
};

// The preset browser's list: folder headers that collapse and expand, the presets with a tick on
// the current one, and the save and delete actions. It knows nothing about files: the editor hands
// it the rows and learns the user's choice through the callbacks.
class PresetCalloutContent : public juce::Component,
                             public juce::ListBoxModel
{
public:
    PresetCalloutContent (std::vector<PresetRow> rows, std::function<void (const juce::String&)> presetChosen,
                          std::function<void()> savePresetChosen, std::function<void()> deletePresetChosen,
                          bool isDeleteEnabled, std::map<juce::String, bool>* folderStateMap,
                          std::function<void()> browserDismissed);

    int getNumRows() override;
    void paintListBoxItem (int rowNumber, juce::Graphics& g, int width, int height, bool rowIsSelected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent& event) override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    void rebuildVisibleRows();
    void updateCalloutSize();
    void toggleFolder (const PresetRow& row);
    bool isFolderExpanded (const PresetRow& row) const;
    void scrollToRow (int row);
    void setAnchorPosition (juce::Point<int> position);
    static void dismissIfAlive (juce::Component::SafePointer<PresetCalloutContent> content);

    static juce::String folderKey (const PresetRow& row) { return row.name.isNotEmpty() ? row.name : row.label; }
    static void drawTickIcon (juce::Graphics& g, juce::Rectangle<float> area);
    static void drawFolderIcon (juce::Graphics& g, juce::Rectangle<float> area, float opacity);

    static constexpr int rowHeight = 28;
    static constexpr int maxSizedRows = 14;
    static constexpr int inset = 4;
    static constexpr float panelCornerRadius = 12.0f;
    static constexpr juce::uint32 panelBaseColour = 0xff4c4c4c;
    static constexpr juce::uint32 currentFill = 0xff1c1c1c;
    static constexpr juce::uint32 hoverFill = 0xd98e8e8e;
    static constexpr juce::uint32 disabledText = 0xff1c1c1c;
    static constexpr const char* installProblemText
        = "Some factory presets couldn't be updated. If this continues, contact support.";

    zarnok::ui::ModalMessageLabel installProblemBanner;
    std::vector<PresetRow> visibleRows;
    std::vector<PresetRow> allRows;
    std::map<juce::String, bool>* folderExpandedMap = nullptr;
    std::map<juce::String, bool> ownFolderExpanded;
    std::function<void (const juce::String&)> onPresetChosen;
    std::function<void()> onSavePresetChosen, onDeletePresetChosen, onBrowserDismissed;
    bool deleteEnabled = false;
    juce::Point<int> anchorPosition;
    bool hasAnchor = false;
    bool pendingScrollToCurrent = false;
    juce::String lastToggledFolder;
    bool keepToggledFolderInView = false;
    HoverListBox presetListBox { "PresetList", this };

private:
    std::map<juce::String, bool>& folderStates() { return folderExpandedMap != nullptr ? *folderExpandedMap : ownFolderExpanded; }
    const std::map<juce::String, bool>& folderStates() const
    {
        return folderExpandedMap != nullptr ? *folderExpandedMap : ownFolderExpanded;
    }
    int firstVisibleCurrentRow() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetCalloutContent)
};
} // namespace ZarDialog
