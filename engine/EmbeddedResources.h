#pragma once

// The presets, fonts and images compiled into the plug-in, looked up by resource name
// (the file name with blanks and the dot replaced by '_', e.g. "Default_zar").

inline constexpr int embeddedResourceCount = 29;

// Null-terminated, in table order.
extern const char* const embeddedResourceNames[embeddedResourceCount + 1];
extern const char* const embeddedResourceFileNames[embeddedResourceCount];

// The resource's bytes, or null with sizeInBytes 0. The bytes live as long as the library.
const char* findEmbeddedResource (const char* resourceName, int& sizeInBytes);
