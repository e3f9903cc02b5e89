// The size menu's life: opening, choosing, fading out, closing.
#include "ui/RescaleSurface.h"

#include "ui/UiClock.h"

namespace zarRescale
{
namespace
{
constexpr int fadeTickMs = 16;

constexpr int menuWidth = 80;
constexpr int rowHeight = 32;
constexpr int menuPadding = 4;
} // namespace

void Surface::toggleSizeMenu()
{
    // A click while the menu fades out reopens it from its current alpha instead of closing it
    // again.
    if (menuState == menuOpening || menuState == menuOpen)
        closeSizeMenu();
    else
        showSizeMenu();
}

void Surface::showSizeMenu()
{
    // No menu opens while a size request is still waiting for the host to settle.
    if (pendingPercent != 0 || menuState == menuOpening || menuState == menuOpen)
        return;

    // Any other modal component blocks the menu. The menu's own box is allowed, since it may still
    // be modal while fading out.
    for (int i = juce::Component::getNumCurrentlyModalComponents(); --i >= 0;)
        if (juce::Component::getCurrentlyModalComponent (i) != sizeMenuBox.get())
            return;

    std::vector<int> sizes;
    // Only sizes that fit the display are offered. If none fits, the table's first size is offered
    // alone, so the menu always has a row.
    for (const auto size : rescaleSizeTable)
        if (sizeFitsDisplay (size))
            sizes.push_back (size);

    if (sizes.empty())
        sizes.push_back (rescaleSizeTable.front());

    // The built menu is reused only when its row labels equal the sizes that fit now, as "100%"
    // for 100. Moving to a smaller display therefore rebuilds it.
    const auto rowsMatch = [this, &sizes]
    {
        if (sizeMenu == nullptr || sizeMenu->getRows().size() != sizes.size())
            return false;

        for (size_t i = 0; i < sizes.size(); ++i)
            if (sizeMenu->getRows()[i]->getButtonText() != juce::String (sizes[i]) + "%")
                return false;

        return true;
    };

    if (sizeMenuBox == nullptr || ! rowsMatch())
    {
        destroySizeMenu();

        sizeMenu = std::make_unique<Menu>();
        sizeMenu->setSize (menuWidth, (int) sizes.size() * rowHeight + 2 * menuPadding);

        for (size_t i = 0; i < sizes.size(); ++i)
        {
            const auto size = sizes[i];
            auto row = std::make_unique<Row> (size, size == currentPercent, i == 0, i + 1 == sizes.size(), rowFont);
            row->setBounds (0, menuPadding + rowHeight * (int) i, menuWidth, rowHeight);
            // The click goes through a SafePointer, so a row that outlives the surface does
            // nothing.
            row->onClick = [safeThis = juce::Component::SafePointer<Surface> (this), size]
            {
                if (safeThis != nullptr)
                    safeThis->rowChosen (size);
            };
            sizeMenu->addRow (std::move (row));
        }

        sizeMenuBox = std::make_unique<MenuBox> (*this, *sizeMenu, resizeButton.getBounds(), wrappedEditor.get());
        sizeMenuBox->addComponentListener (this);
        positionSizeMenu();
        // The box is built transparent, and the fade below brings it in.
        sizeMenuBox->setAlpha (0.0f);
    }

    // Reused rows are refreshed on every opening, since the current size and the display can
    // change in between.
    for (const auto& row : sizeMenu->getRows())
    {
        row->setCurrent (row->getPercent() == currentPercent);
        row->setEnabled (sizeFitsDisplay (row->getPercent()));
    }

    sizeMenuBox->setInterceptsMouseClicks (true, true);
    sizeMenuBox->setVisible (true);

    // Entered modally without blocking. A reused box may still be modal from a close whose async
    // exit has not run yet.
    if (! sizeMenuBox->isCurrentlyModal())
        sizeMenuBox->enterModalState (true, nullptr, false);

    menuState = menuOpening;
    resizeButton.setMenuOpen (true);
    startSizeMenuFade (1.0f);
}

void Surface::rowChosen (int percent)
{
    // Rows stay on screen while the menu fades out; a click then means nothing.
    if (menuState != menuOpening && menuState != menuOpen)
        return;

    closeSizeMenu();

    // The choice is checked against the display again. applyInterfaceSize only requests it, and
    // timerCallback saves it once the host has kept it.
    if (sizeFitsDisplay (percent))
        applyInterfaceSize (percent, true);
}

void Surface::closeSizeMenu()
{
    if (sizeMenuBox == nullptr || menuState == menuClosed || menuState == menuClosing)
        return;

    // The state changes first so that rowChosen and the fade treat the menu as going, and clicks
    // on the fading rows pass through.
    menuState = menuClosing;
    sizeMenuBox->setInterceptsMouseClicks (false, false);
    resizeButton.setMenuOpen (false);
    startSizeMenuFade (0.0f);

    // Leaving the modal state from inside a modal input callback confuses JUCE's modal manager.
    juce::MessageManager::callAsync ([safeThis = juce::Component::SafePointer<Surface> (this),
                                      box = juce::Component::SafePointer<MenuBox> (sizeMenuBox.get())]
    {
        // The later exit runs only if the surface and box still exist and the menu has not been
        // reopened in the meantime.
        if (safeThis != nullptr && box != nullptr && safeThis->menuState == menuClosing)
            box->exitModalState (0);
    });
}

void Surface::startSizeMenuFade (float targetAlpha)
{
    // The fade starts from the box's present alpha, so reversing mid-fade does not jump.
    menuFadeFrom = sizeMenuBox != nullptr ? sizeMenuBox->getAlpha() : 0.0f;
    menuFadeTo = targetAlpha;
    menuFadeStartMs = zarnok::ui::UiClock::nowMsHiRes();
    // The timer runs fast only during a fade, and timerCallback drops it back to the idle rate
    // when the fade ends.
    startTimer (fadeTickMs);
}

void Surface::destroySizeMenu()
{
    if (sizeMenuBox != nullptr)
    {
        sizeMenuBox->removeComponentListener (this);
        sizeMenuBox->setLookAndFeel (nullptr);

        // Destruction can come before the async exit has run, so the modal state is left here
        // directly.
        if (sizeMenuBox->isCurrentlyModal())
            sizeMenuBox->exitModalState (0);

        sizeMenuBox->setVisible (false);
        sizeMenuBox.reset();
    }

    sizeMenu.reset();
    // Always ends closed, even when no box existed.
    menuState = menuClosed;
    resizeButton.setMenuOpen (false);
}

void Surface::positionSizeMenu()
{
    if (sizeMenuBox == nullptr)
        return;

    const auto height = sizeMenuBox->getHeight();
    // Placed 84 px left of the resize button and 8 px above the wrapped editor's bottom edge, in
    // the same unscaled units as the button's bounds.
    const juce::Rectangle<int> bounds (resizeButton.getX() - 84, wrappedEditor->getHeight() - height - 8, menuWidth,
                                       height);

    // Only a changed rectangle is applied, since this also runs from the box's own move
    // notification.
    if (sizeMenuBox->getBounds() != bounds)
        sizeMenuBox->setBounds (bounds);
}
} // namespace zarRescale
