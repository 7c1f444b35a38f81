/*
 * Makes several files of one folder change together. stage writes each new content to a complete
 * temporary file beside its target; commit writes a marker listing the set, moves the existing
 * targets to backups, renames the temporaries into place, then removes the backups and the marker,
 * with folder syncs in between. A failure during the moves writes a backward marker and undoes the
 * commit through finish_interrupted_commit, the same recovery a later reader runs on a marker left
 * behind by a process that died.
 */
#include "common/staged_file_set.h"

#include <sstream>
#include <string>
#include <utility>

#include "common/atomic_file_parts.h"
#include "common/bounded_read.h"
#include "common/file_messages.h"
#include "common/paths.h"
#include "common/project_error.h"

namespace fs = std::filesystem;

namespace tessera {

using namespace atomic_parts;

namespace {

constexpr const char* kMarkerHeading = "tessera staged commit 1";

enum class Direction { Forward, Backward };

struct Marker {
    Direction direction = Direction::Forward;
    std::vector<StagedFileSet::Entry> entries;
};

// Below the heading and the direction, each entry takes one line with the target, staged and
// backup file names and the existed flag (1 or 0), separated by tabs; only names are kept, so
// recovery rebuilds every path inside the folder.
std::string marker_text(Direction direction, const std::vector<StagedFileSet::Entry>& entries) {
    std::string text = std::string(kMarkerHeading) + "\n";
    text += direction == Direction::Forward ? "forward\n" : "backward\n";
    for (const auto& e : entries) {
        text += path_to_utf8(e.target.filename()) + "\t" + path_to_utf8(e.staged.filename()) + "\t" +
                path_to_utf8(e.backup.filename()) + "\t" + (e.existed ? "1" : "0") + "\n";
    }
    return text;
}

// Rejects separators, the drive colon, control characters and the dot names, so a name joined to
// the folder stays inside it.
bool is_plain_file_name(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (const char c : name) {
        if (c == '/' || c == '\\' || c == ':' || static_cast<unsigned char>(c) < 0x20) return false;
    }
    return true;
}

// Reads a marker; only names of our own files in this folder are accepted, so a damaged or
// planted marker can never make us rename anything else.
Marker parse_marker(const fs::path& folder, const std::string& text, const fs::path& marker_path) {
    const auto damaged = [&] {
        return ProjectError(
            MessageText(file_message::kDamagedRecord, {path_to_utf8(folder), path_to_utf8(marker_path)}));
    };
    std::istringstream in(text);
    std::string line;
    Marker marker;
    if (!std::getline(in, line) || line != kMarkerHeading) throw damaged();
    if (!std::getline(in, line) || (line != "forward" && line != "backward")) throw damaged();
    marker.direction = line == "forward" ? Direction::Forward : Direction::Backward;
    while (std::getline(in, line)) {
        std::string fields[4];
        std::size_t from = 0;
        for (int i = 0; i < 4; ++i) {
            // The first three fields end at a tab and the fourth runs to the end of the line, so a
            // line with fewer than three tabs, or with an extra tab that spoils the flag, counts
            // as damage.
            const std::size_t tab = i < 3 ? line.find('\t', from) : line.size();
            if (tab == std::string::npos) throw damaged();
            fields[i] = line.substr(from, tab - from);
            from = tab + 1;
        }
        if (!is_plain_file_name(fields[0]) || !is_sibling_name(fields[1], fields[0], kTemporarySuffix) ||
            !is_sibling_name(fields[2], fields[0], kBackupSuffix) || (fields[3] != "0" && fields[3] != "1")) {
            throw damaged();
        }
        marker.entries.push_back({folder / utf8_to_path(fields[0]), folder / utf8_to_path(fields[1]),
                                  folder / utf8_to_path(fields[2]), fields[3] == "1"});
    }
    if (marker.entries.empty()) throw damaged();
    return marker;
}

bool exists_now(const fs::path& p) {
    std::error_code ec;
    // A link counts as present by its own name, even when its target is gone; an error counts as
    // absent.
    return fs::exists(fs::symlink_status(p, ec));
}

void rename_or_throw(const fs::path& from, const fs::path& to, const fs::path& named) {
    replace_file(from, to, named);
}

void remove_quietly(const fs::path& p) {
    std::error_code ignored;
    fs::remove(p, ignored);
}

// Every step is safe to repeat, so a recovery that is itself interrupted can run again.
void finish_forward(const std::vector<StagedFileSet::Entry>& entries) {
    for (const auto& e : entries) {
        // Entries whose temporary is gone were already renamed, so skipping them means a second
        // run does no harm.
        if (exists_now(e.staged)) rename_or_throw(e.staged, e.target, e.target);
    }
    for (const auto& e : entries) remove_quietly(e.backup);
}

void finish_backward(const std::vector<StagedFileSet::Entry>& entries) {
    for (const auto& e : entries) {
        // A remaining backup means the old file was moved aside; putting it back over the target
        // also undoes any new file already there.
        if (exists_now(e.backup)) {
            rename_or_throw(e.backup, e.target, e.target);
        } else if (!e.existed && !exists_now(e.staged)) {
            // The new file was renamed into a place that was empty before.
            std::error_code ec;
            fs::remove(e.target, ec);
            if (ec) throw file_error(file_message::kCannotRemove, e.target, {ec.message()});
        }
    }
    for (const auto& e : entries) remove_quietly(e.staged);
}

}  // namespace

void finish_interrupted_commit(const fs::path& folder) {
    const fs::path marker_path = folder / kCommitMarkerName;
    if (!exists_now(marker_path)) return;
    // Parse failures leave this function unwrapped; failures of the finish get the unfinished-save
    // message, naming the folder, in front.
    const Marker marker = parse_marker(folder, read_file_bytes(marker_path, 1024 * 1024), marker_path);
    try {
        if (marker.direction == Direction::Forward) finish_forward(marker.entries);
        else finish_backward(marker.entries);
    } catch (const ProjectError& e) {
        throw ProjectError(MessageText(file_message::kUnfinishedSave, {path_to_utf8(folder)}) + e.message());
    }
    // The renames are synced before the marker goes, and its removal is synced after, so a crash
    // cannot leave moved files without their marker.
    sync_folder(folder);
    std::error_code ec;
    fs::remove(marker_path, ec);
    if (ec) throw file_error(file_message::kCannotRemove, marker_path, {ec.message()});
    sync_folder(folder);
}

StagedFileSet::~StagedFileSet() {
    for (const Entry& e : entries_) remove_quietly(e.staged);
}

void StagedFileSet::stage(const fs::path& target, std::string_view bytes) {
    // The first staging completes any earlier commit of the folder before new temporaries join it.
    if (entries_.empty()) {
        finish_interrupted_commit(target.parent_path());
        remove_stale_siblings(target.parent_path() / kCommitMarkerName, false);
    } else if (target.parent_path() != entries_.front().target.parent_path()) {
        throw file_error(file_message::kNotBesideTheOthers, target);
    }
    remove_stale_siblings(target, true);
    entries_.push_back({target, write_temporary(target, bytes, access_), {}, false});
    // Staging steps are the zero-based entry indexes, 0 to n-1.
    run_step_hook(static_cast<int>(entries_.size()) - 1);
}

void StagedFileSet::commit() {
    std::vector<Entry> pending;
    // Once the entries are taken out, the destructor no longer removes the temporaries: after the
    // marker is written they belong to recovery.
    pending.swap(entries_);
    if (pending.empty()) return;
    const fs::path folder = pending.front().target.parent_path();
    const auto discard_staged = [&] {
        for (const Entry& e : pending) remove_quietly(e.staged);
    };
    for (Entry& e : pending) {
        std::error_code ec;
        const fs::file_status status = fs::symlink_status(e.target, ec);
        e.existed = fs::exists(status);
        // An existing folder, link or other non-regular target stops the commit before anything
        // moves.
        if (e.existed && !fs::is_regular_file(status)) {
            discard_staged();
            throw file_error(fs::is_directory(status) ? file_message::kFolderHasItsName
                                                      : file_message::kWriteNotRegular,
                             e.target);
        }
        e.backup = sibling_name_for(e.target, kBackupSuffix);
    }

    // With two files, staging uses steps 0 and 1, the marker 2, the backups 3 and 4 (a step even
    // where no old file exists), the renames 5 and 6, and the removed backups 7.
    int step = static_cast<int>(pending.size());
    const fs::path marker_path = folder / kCommitMarkerName;
    try {
        write_file_atomically(marker_path, marker_text(Direction::Forward, pending), NewFileAccess::OwnerOnly);
    } catch (...) {
        discard_staged();
        throw;
    }
    try {
        run_step_hook(step++);
        for (const Entry& e : pending) {
            if (e.existed) rename_or_throw(e.target, e.backup, e.target);
            run_step_hook(step++);
        }
        for (const Entry& e : pending) {
            rename_or_throw(e.staged, e.target, e.target);
            run_step_hook(step++);
        }
    } catch (const std::exception& failure) {
        // Undo while the process lives: record the new direction first, so that if it dies
        // during the undo, the next reader finishes the undo rather than the commit.
        try {
            write_file_atomically(marker_path, marker_text(Direction::Backward, pending),
                                  NewFileAccess::OwnerOnly);
            // Recovery reads the backward marker just written, restores the old files and removes
            // the marker.
            finish_interrupted_commit(folder);
        } catch (const std::exception& undo_failure) {
            // If the undo fails too, one error gives the original failure, the fact that the files
            // were not put back, and the undo's reason.
            throw ProjectError(message_of(failure) + MessageText(file_message::kNotPutBack) + message_of(undo_failure));
        }
        throw;
    }
    sync_folder(folder);
    for (const Entry& e : pending) remove_quietly(e.backup);
    run_step_hook(step++);
    remove_quietly(marker_path);
    sync_folder(folder);
}

}  // namespace tessera
