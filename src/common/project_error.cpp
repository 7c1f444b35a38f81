/*
 * Turns any exception into message text, and builds a ProjectError for a failed file operation.
 */
#include "common/project_error.h"

#include <utility>

#include "common/file_messages.h"
#include "common/paths.h"

namespace tessera {

MessageText message_of(const std::exception& error) {
    if (const auto* project_error = dynamic_cast<const ProjectError*>(&error))
        return project_error->message();
    return words_as_they_stand(error.what());
}

ProjectError file_error(int message, const std::filesystem::path& path, std::vector<std::string> more) {
    // The path goes first, so it fills %1 and the caller's words follow as %2 onward.
    more.insert(more.begin(), path_to_utf8(path));
    return ProjectError(MessageText(message, std::move(more)));
}

}  // namespace tessera
