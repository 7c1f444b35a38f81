#pragma once

// The messages that stop a build of the device images.
namespace tessera::build_message {

inline constexpr int kCannotBuild = 45;            // the context of a file that cannot be read
inline constexpr int kAttributeMissing = 46;       // "%1": file, %2: table, %3: row, %4: attribute
inline constexpr int kAttributeNotUtf8 = 47;       // as kAttributeMissing
inline constexpr int kNoQoS = 48;                  // as kAttributeMissing
inline constexpr int kNotWholeNumber = 49;         // as kAttributeMissing, %5: the text
inline constexpr int kPublishTableMissing = 51;    // "%1": file, %2: element
inline constexpr int kSubscribeTableMissing = 52;  // as kPublishTableMissing
inline constexpr int kNoElement = 53;              // "%1": file
inline constexpr int kImageTooLong = 54;           // %1: bytes needed, %2: bytes of bank 2
inline constexpr int kTextNotUtf8 = 55;            // "%1": file, %2: key

}  // namespace tessera::build_message
