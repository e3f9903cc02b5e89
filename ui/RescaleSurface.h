/*
 * Hosts another plugin editor inside a Surface component that draws it scaled and lets the user
 * choose its size from a fixed set of percentages. The size list comes from a corner ResizeButton,
 * which opens a Menu of Row buttons inside a MenuBox call-out that uses the bare MenuLook. The
 * owner is asked for a new outer window size through the ResizeCallback. The saved size lives in a
 * per-application properties file. The requested, current and saved percentages, plus the
 * pending-save flags, are kept apart because a request only counts as done once the host window
 * has taken it.
 */
#pragma once

#include "ui/HoverAnimation.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace zarRescale
{
// The only interface sizes, in percent of the wrapped editor's own size.
inline constexpr std::array<int, 4> rescaleSizeTable { 75, 100, 150, 200 };

bool isTableSize (int percent) noexcept;

// The editor-size settings file "<applicationName>.settings" (key "percent").
juce::PropertiesFile::Options rescaleSettingsOptions (const juce::String& applicationName);

// Draws the wrapped editor scaled as a whole, offers the size menu from a corner button, and
// commits a requested size only once the host's window has really taken it.
class Surface final : public juce::Component, public juce::Timer, private juce::ComponentListener
{
public:
    // The menu's fade state is stored in the int field menuState, and getMenuState casts it back
    // to this enum.
    enum MenuState { menuClosed = 0, menuOpening = 1, menuOpen = 2, menuClosing = 3 };

    // Asks for a new outer window size.
    using ResizeCallback = std::function<void (int width, int height)>;

    // The Surface takes ownership of the wrapped editor. onResize is how the Surface asks its
    // owner for a new outer window size.
    Surface (std::unique_ptr<juce::AudioProcessorEditor> editorToWrap, const juce::String& id, juce::Font menuRowFont,
             ResizeCallback onResize);
    ~Surface() override;

    void applyInterfaceSize (int percent, bool save);
    bool sizeFitsDisplay (int percent) const;
    int detectCurrentPercent() const;

    void showSizeMenu();
    void closeSizeMenu();
    void destroySizeMenu();

    void resized() override;
    void timerCallback() override;

    // Dereferences the owned editor, so it assumes the Surface still holds one.
    juce::AudioProcessorEditor& getWrappedEditor() const noexcept { return *wrappedEditor; }
    juce::File getSettingsFile() const;

    int getSavedPercent() const noexcept { return savedPercent; }
    int getCurrentPercent() const noexcept { return currentPercent; }
    int getPendingPercent() const noexcept { return pendingPercent; }
    bool isSavePending() const noexcept { return pendingSave; }
    MenuState getMenuState() const noexcept { return (MenuState) menuState; }
    juce::Button& getResizeButton() noexcept { return resizeButton; }
    // Returns null while no call-out box exists, and the box stays owned by the Surface.
    juce::CallOutBox* getSizeMenuBox() const noexcept { return sizeMenuBox.get(); }

    //==============================================================================
    class ResizeButton final : public juce::Button, private juce::Timer
    {
    public:
        ResizeButton();

        void setMenuOpen (bool isOpen);
        float getHover() const noexcept { return hover; }

        void paintButton (juce::Graphics&, bool, bool) override;
        void mouseEnter (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;
        void mouseDown (const juce::MouseEvent&) override;
        void mouseDrag (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;

    private:
        void timerCallback() override;
        void updateHoverTarget();
        bool advanceHover(); // true once the ramp has arrived

        juce::Path iconPath;
        bool pointerInside = false; // from enter and exit: isMouseOver() asks the system pointer
        bool pressedInside = false;
        bool menuOpen = false;
        // hover is the value that gets painted. A ramp runs from hoverFrom at hoverStartMs toward
        // hoverTarget.
        float hover = 0.0f, hoverFrom = 0.0f, hoverTarget = 0.0f;
        double hoverStartMs = 0.0;
    };

    class Row final : public juce::Button, private juce::Timer
    {
    public:
        Row (int percentToOffer, bool current, bool first, bool last, juce::Font fontToUse);

        int getPercent() const noexcept { return percent; }
        bool isCurrentSize() const noexcept { return isCurrent; }
        void setCurrent (bool current);
        float getHover() const noexcept { return hover.amount; }

        void paintButton (juce::Graphics&, bool, bool) override;
        void mouseEnter (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;

    private:
        void timerCallback() override;
        void rampHoverTo (float target);

        int percent;
        bool isCurrent, isFirst, isLast;
        juce::Font font;
        // Rows ramp through HoverAnimation, while ResizeButton keeps its own hand-written ramp
        // fields.
        HoverAnimation hover { HoverAnimation::Easing::linear };
    };

    class Menu final : public juce::Component
    {
    public:
        void addRow (std::unique_ptr<Row> row);
        const std::vector<std::unique_ptr<Row>>& getRows() const noexcept { return rows; }
        void paint (juce::Graphics&) override;

    private:
        // The Menu owns its rows and also adds each one as a visible child.
        std::vector<std::unique_ptr<Row>> rows;
    };

    class MenuBox final : public juce::CallOutBox
    {
    public:
        MenuBox (Surface& owner, Menu& menu, juce::Rectangle<int> areaToPointTo, juce::Component* parent);

        bool keyPressed (const juce::KeyPress&) override;
        void inputAttemptWhenModal() override;

    private:
        Surface& surface;
    };

    class MenuLook final : public juce::LookAndFeel_V4
    {
    public:
        // The empty background and zero border leave Menu::paint's rounded fill as the only
        // visible frame of the call-out.
        void drawCallOutBoxBackground (juce::CallOutBox&, juce::Graphics&, const juce::Path&, juce::Image&) override {}
        int getCallOutBoxBorderSize (const juce::CallOutBox&) override { return 0; }
    };

    Menu* getSizeMenu() const noexcept { return sizeMenu.get(); }

private:
    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;

    void startSizeMenuFade (float targetAlpha);
    void positionSizeMenu();
    void rowChosen (int percent);
    void toggleSizeMenu();
    void layoutWrappedEditor();
    void writeSavedPercent (int percent) const;
    juce::Rectangle<int> sizeFor (int percent) const;
    bool canMeasureDisplay() const;

    // Members are destroyed in reverse order, so menuLook, declared first, outlives sizeMenuBox,
    // which uses it as its look-and-feel.
    MenuLook menuLook;
    std::unique_ptr<juce::AudioProcessorEditor> wrappedEditor;
    juce::String applicationName;
    juce::Font rowFont;
    ResizeCallback resizeCallback;
    ResizeButton resizeButton;
    int menuState = menuClosed;
    float menuFadeFrom = 0.0f, menuFadeTo = 0.0f;
    double menuFadeStartMs = 0.0;
    std::unique_ptr<Menu> sizeMenu;
    // Declared after sizeMenu, so the box, which only refers to the menu as its content, is
    // destroyed before the menu.
    std::unique_ptr<MenuBox> sizeMenuBox;
    // The saved size defaults to 100 percent.
    int savedPercent = 100;
    int currentPercent = 0;
    int pendingPercent = 0;
    int lastEditorWidth = 0, lastEditorHeight = 0;
    bool pendingSave = false;
    bool pendingSeenOnce = false;
    bool shrunkForDisplay = false;
    juce::uint32 pendingSinceMs = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Surface)
};
} // namespace zarRescale
