/*
 * Drops the leading minus when every digit before the first other character is zero.
 */
#include "ui/ValueText.h"

juce::String stripNegativeZero (const juce::String& text)
{
    if (! text.startsWithChar ('-'))
        return text;

    const auto rest = text.substring (1);
    bool sawDigit = false;

    for (auto c : rest)
    {
        if (c == '.' || c == ',')
            continue;

        if (! juce::CharacterFunctions::isDigit (c))
            break;

        if (c != '0')
            return text;

        sawDigit = true;
    }

    // A text such as "-.0" keeps its sign, because the rest must begin with '0'.
    return sawDigit && rest.startsWithChar ('0') ? rest : text;
}
