#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>

// Names a parameterised case after its `name`, so ctest's list and a failing run say in words
// which case it is. Test names take letters, digits and underscores only, so every other run of
// characters becomes one underscore ("up 250 px: half" -> "up_250_px_half").
inline std::string caseIdentifier (const std::string& text)
{
    std::string id;
    for (const auto ch : text)
    {
        if (std::isalnum ((unsigned char) ch) != 0)
            id += ch;
        else if (! id.empty() && id.back() != '_')
            id += '_';
    }

    while (! id.empty() && id.back() == '_')
        id.pop_back();

    return id;
}

struct NameOfCase
{
    template <typename Case>
    std::string operator() (const ::testing::TestParamInfo<Case>& info) const
    {
        return caseIdentifier (info.param.name);
    }
};
