#pragma once

#include <cstddef>
#include <filesystem>

namespace tessera::broker {

// The connection test hands the TLS material to the client library in memory and writes no
// file. Earlier versions wrote it into a private folder "tessera-broker-XXXXXX" (mode 0700)
// in the temporary folder, which a killed test left behind with the client key inside.
// Removes such folders of this user in `parent` (empty: the system's temporary folder) and
// returns how many were removed. Anything else of that name is left alone: another user's
// folder, a folder others may enter, a link, a file.
std::size_t remove_stale_private_folders(const std::filesystem::path& parent = {});

}  // namespace tessera::broker
