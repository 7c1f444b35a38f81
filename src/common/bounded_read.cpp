/*
 * Turns the stream and allocation failures of the platform reader into ProjectErrors naming the
 * file.
 */
#include "common/bounded_read.h"

#include <ios>
#include <new>

#include "common/file_messages.h"
#include "common/project_error.h"

namespace tessera {

std::string read_file_bytes(const std::filesystem::path& path, std::uintmax_t max_bytes) {
    try {
        return bounded_read_parts::read_regular_file(path, max_bytes);
    } catch (const std::ios_base::failure& e) {
        throw file_error(file_message::kCannotRead, path, {e.what()});
    } catch (const std::bad_alloc&) {
        throw file_error(file_message::kNoMemory, path);
    }
}

}  // namespace tessera
