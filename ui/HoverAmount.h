#pragma once

// Lets a look-and-feel read a button's animated hover amount without knowing the button's class.
struct HoverAmountSource
{
    virtual ~HoverAmountSource() = default;
    virtual float getHoverAmount() const = 0;
};
