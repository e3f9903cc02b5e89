// The interface-size menu and its corner button.

#include "Gallery.h"

#include "ui/Fonts.h"
#include "ui/RescaleSurface.h"
#include "ui/UiClock.h"

namespace
{
using namespace velk::gallery;
using Surface = zarRescale::Surface;

// Hover ramps take 250 ms; the gallery shows where they end.
constexpr juce::uint32 hoverSettledMs = 250;

// A synthetic event at (0, 0) from the main mouse source, with the target as both event and
// originating component and one click. It lets mouseEnter be called directly without a real
// pointer.
juce::MouseEvent pointerEventFor (juce::Component& target)
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), {}, {}, juce::MouseInputSource::defaultPressure,
             juce::MouseInputSource::defaultOrientation, juce::MouseInputSource::defaultRotation,
             juce::MouseInputSource::defaultTiltX, juce::MouseInputSource::defaultTiltY, &target, &target, now, {},
             now, 1, false };
}

// A menu as the wrapper builds it: 80 wide, 32 px rows inside 4 px of padding.
std::unique_ptr<Surface::Menu> makeMenu (std::initializer_list<int> sizes, int current)
{
    auto menu = std::make_unique<Surface::Menu>();
    // Each row is 32 px, plus 4 px of padding at top and bottom: four sizes give 4 × 32 + 8 = 136.
    menu->setSize (80, (int) sizes.size() * 32 + 8);

    int i = 0;
    for (const auto size : sizes)
    {
        // A row is marked current when its size equals current, first when i is 0, and last when i
        // + 1 equals the count, so a one-size menu's single row is both first and last.
        auto row = std::make_unique<Surface::Row> (size, size == current, i == 0, i + 1 == (int) sizes.size(),
                                                   montserratMediumFont (18.0f));
        row->setBounds (0, 4 + 32 * i, 80, 32);
        menu->addRow (std::move (row));
        ++i;
    }

    return menu;
}

void paintSizeMenus (juce::Graphics& g)
{
    struct Cell
    {
        const char* title;
        int current;
        int hoveredRow; // -1: none
        std::initializer_list<int> sizes;
    };

    const Cell cells[] = {
        { "current 100 %", 100, -1, { 75, 100, 150, 200 } },
        { "hover on the first row", 150, 0, { 75, 100, 150, 200 } },
        { "hover on the last row", 100, 2, { 75, 100, 150 } },
        { "only 75 % fits", 75, -1, { 75 } },
    };

    zarnok::ui::ScopedClockOverride clock;
    int x = 20;

    for (const auto& cell : cells)
    {
        auto menu = makeMenu (cell.sizes, cell.current);
        if (cell.hoveredRow >= 0)
        {
            auto& row = *menu->getRows()[(size_t) cell.hoveredRow];
            row.mouseEnter (pointerEventFor (row));
        }

        // The clock advances for every cell, hovered or not, so a hover ramp started by mouseEnter
        // is drawn at its settled end.
        clock.advance (hoverSettledMs);
        menu->setTopLeftPosition (x, 16);
        paintComponent (g, *menu);
        caption (g, cell.title, { x - 30, 170, 140, 14 });
        // Cells sit 140 px apart from x = 20. Each caption box starts 30 px left of its 80 px menu
        // and is 140 px wide, so both centre on x + 40.
        x += 140;
    }
}

void paintResizeButtons (juce::Graphics& g)
{
    zarnok::ui::ScopedClockOverride clock;
    int x = 20;

    for (const auto& [title, open] : { std::pair { "idle", false }, std::pair { "hover / menu open", true } })
    {
        Surface::ResizeButton button;
        // The 28 px button starts at x + 36, so its centre, x + 50, lines up with the centre of
        // the 100 px caption below it.
        button.setBounds (x + 36, 12, 28, 28);
        button.setMenuOpen (open);
        clock.advance (hoverSettledMs);
        paintComponent (g, button);
        caption (g, title, { x, 48, 100, 14 });
        x += 110;
    }
}

// Menus sit at x = 20, 160, 300 and 440; the last caption ends at 550, leaving 20 px of margin
// inside the 570 px width.
const GalleryRegistration windowItems {
    { "window/size-menu", { 570, 192 }, paintSizeMenus },
    { "window/resize-button", { 240, 70 }, paintResizeButtons },
};
} // namespace
