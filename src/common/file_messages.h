#pragma once

// The messages of the errors that reading and writing files can meet. A reason in %2 is the
// system's own words (strerror), never an English sentence of ours.

#include <filesystem>
#include <string>
#include <vector>

namespace tessera {

class ProjectError;

// An error about one file: the message names the file first (%1), then the rest.
ProjectError file_error(int message, const std::filesystem::path& path, std::vector<std::string> more = {});

}  // namespace tessera

namespace tessera::file_message {

inline constexpr int kCannotWrite = 27;         // "%1": the file, %2: the system's reason
inline constexpr int kCannotRead = 28;          // "%1", %2
inline constexpr int kCannotRemove = 29;        // "%1", %2
inline constexpr int kWriteRefused = 30;        // "%1"
inline constexpr int kNotBesideTheOthers = 31;  // "%1": staged away from the other files
inline constexpr int kFolderHasItsName = 32;    // "%1"
inline constexpr int kWriteNotRegular = 33;     // "%1"
inline constexpr int kReadFolder = 34;          // "%1"
inline constexpr int kReadNotRegular = 35;      // "%1"
inline constexpr int kTooLong = 36;             // "%1", %2: its size, %3: the limit
inline constexpr int kNoMemory = 37;            // "%1"
inline constexpr int kDamagedRecord = 38;       // "%1": the folder, %2: the record
inline constexpr int kUnfinishedSave = 39;      // "%1": the folder; the reason follows
inline constexpr int kNotPutBack = 40;          // between the failure and why undoing it failed
inline constexpr int kCannotCreateFolder = 41;  // "%1", %2
inline constexpr int kNotXml = 42;              // "%1", %2: the parser's words, %3: byte offset
inline constexpr int kXmlTextNotUtf8 = 43;      // "%1", %2: the key
inline constexpr int kHeldOpen = 1380;          // "%1": another program holds it open (Windows)
inline constexpr int kWouldBeTooLong = 1343;    // "%1", %2: the size it would have, %3: the limit
inline constexpr int kReadOnly = 1344;          // "%1"
inline constexpr int kXmlUnwritable = 1349;     // "%1", %2: element or attribute, %3: the character

}  // namespace tessera::file_message
