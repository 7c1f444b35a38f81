#include "common/project_error.h"

namespace tessera {

MessageText message_of(const std::exception& error) {
    if (const auto* project_error = dynamic_cast<const ProjectError*>(&error))
        return project_error->message();
    return MessageText(kSystemWordsMessage, {error.what()});
}

}  // namespace tessera
