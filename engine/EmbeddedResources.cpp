/*
 * Turns one table of embedded presets, fonts and images into parallel arrays that share a single
 * index: symbol names, file names, compile-time hashes of the symbol names, pointers to the data,
 * and sizes. findEmbeddedResource hashes the name it is given and scans the hash array. The
 * matching index then picks the data and size from the other arrays. Adding a resource means
 * adding one row to the table, and every array is sized by embeddedResourceCount, so that count
 * must match the number of rows.
 */
#include "engine/EmbeddedResources.h"

#include "VelkBinaryData.h"

#include <array>
#include <cstdint>

namespace
{
// 31 * h + byte, wrapping at 32 bits, with bytes taken as signed chars.
constexpr std::uint32_t resourceNameHash (const char* name)
{
    std::uint32_t h = 0;
    for (; *name != 0; ++name)
        h = 31u * h + (std::uint32_t) (std::int32_t) (signed char) *name;
    return h;
}

// One row per resource, in table order: the symbol juceaide generated and the original file name.
#define VELK_EMBEDDED_RESOURCES(X)                                \
    X (Bass_Squasher_zar, "Bass Squasher.zar")                   \
    X (Dramatic_Rooms_zar, "Dramatic Rooms.zar")                 \
    X (In_Yo_Face_Vocals_zar, "In Yo Face Vocals.zar")           \
    X (Kick_Attack_zar, "Kick Attack.zar")                       \
    X (Overheads_Goodness_zar, "Overheads Goodness.zar")         \
    X (Take_The_Edge_Off_zar, "Take The Edge Off.zar")           \
    X (Default_zar, "Default.zar")                               \
    X (Big_Snap_zar, "Big Snap.zar")                             \
    X (Light_Compression_zar, "Light Compression.zar")           \
    X (All_To_Eleven_zar, "All To Eleven.zar")                   \
    X (Amp_Booster_zar, "Amp Booster.zar")                       \
    X (Make_It_Tight_zar, "Make It Tight.zar")                   \
    X (Clean_Guitar_Sustain_zar, "Clean Guitar Sustain.zar")     \
    X (Fingerstyle_Bass_zar, "Fingerstyle Bass.zar")             \
    X (Parallel_Drum_Punch_zar, "Parallel Drum Punch.zar")       \
    X (Gentle_Vocal_Level_zar, "Gentle Vocal Level.zar")         \
    X (Backing_Vocal_Body_zar, "Backing Vocal Body.zar")         \
    X (Acoustic_Glue_zar, "Acoustic Glue.zar")                   \
    X (Gentle_Keys_zar, "Gentle Keys.zar")                       \
    X (Parallel_Grit_zar, "Parallel Grit.zar")                   \
    X (TIW_PEDALS_OD_LED_png, "TIW_PEDALS_OD_LED.png")           \
    X (JostBlack_ttf, "JostBlack.ttf")                           \
    X (RUV_PEDALS_CMP_TOGGLE_png, "RUV_PEDALS_CMP_TOGGLE.png")   \
    X (RUV_PEDALS_OD_KNOB_png, "RUV_PEDALS_OD_KNOB.png")         \
    X (MontserratBold_ttf, "MontserratBold.ttf")                 \
    X (MontserratLight_ttf, "MontserratLight.ttf")               \
    X (MontserratMedium_ttf, "MontserratMedium.ttf")             \
    X (PEDALS_BG_png, "PEDALS_BG.png")                           \
    X (PEDALS_WHITE_KNOB_png, "PEDALS_WHITE_KNOB.png")

// Each column macro turns one row into one initialiser with a trailing comma, so every table
// expands in the same row order.
#define VELK_NAME(symbol, fileName) #symbol,
#define VELK_FILE_NAME(symbol, fileName) fileName,
#define VELK_HASH(symbol, fileName) resourceNameHash (#symbol),
#define VELK_DATA(symbol, fileName) &VelkBinaryData::symbol,
#define VELK_SIZE(symbol, fileName) VelkBinaryData::symbol##Size,

constexpr std::array<std::uint32_t, embeddedResourceCount> nameHashes { VELK_EMBEDDED_RESOURCES (VELK_HASH) };
// Holds the address of each data pointer rather than the pointer's value; lookup dereferences it.
const char* const* const resourceData[embeddedResourceCount] { VELK_EMBEDDED_RESOURCES (VELK_DATA) };
constexpr int resourceSizes[embeddedResourceCount] { VELK_EMBEDDED_RESOURCES (VELK_SIZE) };
} // namespace

// The extra slot holds the nullptr after the last name, so callers can walk the list until they
// reach null.
const char* const embeddedResourceNames[embeddedResourceCount + 1] { VELK_EMBEDDED_RESOURCES (VELK_NAME) nullptr };
const char* const embeddedResourceFileNames[embeddedResourceCount] { VELK_EMBEDDED_RESOURCES (VELK_FILE_NAME) };

const char* findEmbeddedResource (const char* resourceName, int& sizeInBytes)
{
    // Cleared first so that every null return reports a size of 0.
    sizeInBytes = 0;
    if (resourceName == nullptr || *resourceName == 0)
        return nullptr;

    const auto h = resourceNameHash (resourceName);

    for (int i = 0; i < embeddedResourceCount; ++i)
    {
        // Only the hashes are compared, never the strings, and the first equal hash in table order
        // wins.
        if (nameHashes[(std::size_t) i] == h)
        {
            sizeInBytes = resourceSizes[i];
            return *resourceData[i];
        }
    }

    return nullptr;
}
