#pragma once

// Shared by the slot and saved-state tests: setting parameters the way a host does, building
// slot blobs and chunks by hand, and taking a full picture of the slot data for comparisons.

#include "engine/BlobCopy.h"
#include "engine/VelkAudioProcessor.h"
#include "support/ParameterAccess.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <stdexcept>

namespace velk::test
{
inline void pumpMessages (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

using PlainValues = std::map<juce::String, float>;

inline void setPlainValues (VelkAudioProcessor& p, const PlainValues& values)
{
    for (const auto& [id, value] : values)
        setPlain (p, id, value);
}

// Normalised, so values between display steps and at the range ends compare on one scale.
inline std::map<juce::String, float> normalisedValues (VelkAudioProcessor& p)
{
    std::map<juce::String, float> values;
    for (auto* param : p.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (param))
            values[ranged->getParameterID()] = ranged->getValue();
    return values;
}

inline void expectSameValues (const std::map<juce::String, float>& actual, const std::map<juce::String, float>& expected,
                              const char* context)
{
    ASSERT_EQ (actual.size(), expected.size()) << context;
    for (const auto& [id, value] : expected)
        EXPECT_NEAR (actual.at (id), value, 1.0e-6f) << context << ": " << id;
}

inline juce::String rows (const PlainValues& values)
{
    juce::String text;
    for (const auto& [id, value] : values)
        text << "<PARAM id=\"" << id << "\" value=\"" << juce::String (value, 6) << "\"/>";
    return text;
}

inline juce::MemoryBlock blobFromXml (const juce::String& text)
{
    juce::MemoryBlock blob;
    if (auto xml = juce::parseXML (text))
        juce::AudioProcessor::copyXmlToBinary (*xml, blob);
    else
        ADD_FAILURE() << "not XML: " << text;
    return blob;
}

inline juce::MemoryBlock slotBlob (const PlainValues& values, bool markedMigrated = true)
{
    return blobFromXml (juce::String ("<VELKParamsV1") + (markedMigrated ? " filterOffSentinelsVersion=\"1\"" : "")
                        + ">" + rows (values) + "</VELKParamsV1>");
}

// JUCE's binary XML form around any bytes, also bytes JUCE itself would never write.
inline juce::MemoryBlock binaryBytes (const char* bytes)
{
    const auto length = std::strlen (bytes);
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    out.writeInt ((int) length);
    out.write (bytes, length + 1);
    return out.getMemoryBlock();
}

inline juce::MemoryBlock binaryXml (const juce::String& text) { return binaryBytes (text.toRawUTF8()); }

// Nesting deep enough to exhaust the stack of a reader that recurses per level.
inline juce::String deeplyNested (const juce::String& root, int levels)
{
    return "<" + root + ">" + juce::String::repeatedString ("<a>", levels) + juce::String::repeatedString ("</a>", levels)
           + "</" + root + ">";
}

// A DOCTYPE entity that JUCE's reader expands into itself until the stack runs out.
inline juce::String selfExpandingEntity (const juce::String& root)
{
    return "<!DOCTYPE x [<!ENTITY e \"&ae;\">]><" + root + ">&e;</" + root + ">";
}

inline juce::ValueTree treeFromBlob (const juce::MemoryBlock& blob)
{
    if (auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize()))
        return juce::ValueTree::fromXml (*xml);
    return {};
}

// The value of the tree's first row with this ID, NaN when there is none.
inline double rowValue (const juce::ValueTree& tree, const juce::String& id)
{
    for (const auto& row : tree)
        if (row.getType().toString() == "PARAM" && row["id"].toString() == id)
            return (double) row["value"];
    return std::numeric_limits<double>::quiet_NaN();
}

inline bool hasRow (const juce::ValueTree& tree, const juce::String& id)
{
    return ! std::isnan (rowValue (tree, id));
}

inline juce::MemoryBlock chunkFromXml (const juce::XmlElement& element)
{
    juce::MemoryBlock chunk;
    juce::AudioProcessor::copyXmlToBinary (element, chunk);
    return chunk;
}

inline void restore (VelkAudioProcessor& p, const juce::MemoryBlock& chunk)
{
    p.setStateInformation (chunk.getData(), (int) chunk.getSize());
}

inline juce::MemoryBlock save (VelkAudioProcessor& p)
{
    juce::MemoryBlock chunk;
    p.getStateInformation (chunk);
    return chunk;
}

// MemoryBlock's own comparison hands memcmp a null pointer for an empty block.
inline bool sameBytes (const juce::MemoryBlock& a, const juce::MemoryBlock& b)
{
    return a.getSize() == b.getSize() && (a.isEmpty() || std::memcmp (a.getData(), b.getData(), a.getSize()) == 0);
}

inline juce::MemoryBlock storedBlob (VelkAudioProcessor& p, int slot)
{
    const juce::SpinLock::ScopedLockType lock (p.slotBlobLock);
    return juce::MemoryBlock (p.slotStateBlobs[(size_t) slot]);
}

// Everything a slot operation may touch, for "nothing changed" comparisons.
struct SlotPicture
{
    std::array<juce::MemoryBlock, VelkAudioProcessor::numSlots> blobs;
    juce::String nameA, nameB;
    std::array<bool, 2> dirty {}, hasBaseline {};
    std::array<std::uint32_t, 2> masks {};
    std::array<juce::String, 2> baselines;
    bool isStateA = true;
    std::uint32_t shortcuts = 0;
    std::map<juce::String, float> live;

    static SlotPicture of (VelkAudioProcessor& p)
    {
        SlotPicture s;
        {
            const juce::SpinLock::ScopedLockType lock (p.slotBlobLock);
            for (size_t i = 0; i < s.blobs.size(); ++i)
                copyBlob (s.blobs[i], p.slotStateBlobs[i]);
        }
        p.getSlotPresetNames (s.nameA, s.nameB);
        for (size_t i = 0; i < 2; ++i)
        {
            s.dirty[i] = p.slotDirty[i].load();
            s.hasBaseline[i] = p.slotHasBaseline[i].load();
            s.masks[i] = p.slotDirtyMask[i].load();
            s.baselines[i] = p.slotBaselineToString ((int) i);
        }
        s.isStateA = p.isStateA.load();
        s.shortcuts = p.uiShortcutsFlags.load();
        s.live = normalisedValues (p);
        return s;
    }

    void expectEqualTo (const SlotPicture& o, const char* context) const
    {
        EXPECT_TRUE (sameBytes (blobs[0], o.blobs[0])) << context;
        EXPECT_TRUE (sameBytes (blobs[1], o.blobs[1])) << context;
        EXPECT_EQ (nameA, o.nameA) << context;
        EXPECT_EQ (nameB, o.nameB) << context;
        EXPECT_EQ (dirty, o.dirty) << context;
        EXPECT_EQ (hasBaseline, o.hasBaseline) << context;
        EXPECT_EQ (masks, o.masks) << context;
        EXPECT_EQ (baselines, o.baselines) << context;
        EXPECT_EQ (isStateA, o.isStateA) << context;
        EXPECT_EQ (shortcuts, o.shortcuts) << context;
        EXPECT_EQ (live, o.live) << context;
    }
};

// Settings far from the defaults, some between display steps, for slot A and slot B.
inline const PlainValues& settingsA()
{
    static const PlainValues values {
        { "inputGain", 1.2345f },      { "outputGain", -7.777f }, { "velkCompression", 3.337f },
        { "velkOutput", 2.2221f },     { "limiterButton", 2.0f }, { "channelMode", 1.0f },
        { "hpfHz", 123.0f },           { "lpfHz", 4567.0f },      { "filterButton", 1.0f },
        { "wetPolarity", 1.0f },       { "msDelayForPhase", 2.37f }, { "globalMix", 42.42f },
    };
    return values;
}

inline const PlainValues& settingsB()
{
    static const PlainValues values {
        { "inputGain", -12.005f },     { "outputGain", 4.5f },    { "velkCompression", 8.01f },
        { "velkOutput", -3.3333f },    { "limiterButton", 1.0f }, { "channelMode", 0.0f },
        { "hpfHz", 0.0f },             { "lpfHz", 20001.0f },     { "filterButton", 0.0f },
        { "wetPolarity", 0.0f },       { "msDelayForPhase", 0.5f }, { "globalMix", 77.7f },
    };
    return values;
}
} // namespace velk::test
