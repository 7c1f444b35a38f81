#pragma once

#include <stdexcept>
#include <string>

namespace tessera {

// The one exception of the project: unreadable XML, a file that cannot be written, a build
// stopped by a missing attribute. Its text is shown to the user as it stands, so it names
// the file (and, where known, the table, row and attribute) in plain words. The GUI catches
// it at the boundary of the operation, shows it and abandons that operation.
class ProjectError : public std::runtime_error {
public:
    explicit ProjectError(const std::string& text) : std::runtime_error(text) {}
};

}  // namespace tessera
