/*
 * Keeps and reads back the pair of bank images last sent from a project under bin/sent, and
 * compares them with the pair now in bin. keep_sent_images copies the current pair into that
 * folder, and read_sent_images reads it back. compare_with_sent_images diffs the two pairs, and
 * sent_comparison_line turns the result into the text the update dialog shows. Before reading a
 * pair, each function calls finish_interrupted_commit on that pair's folder, so that a save cut
 * short is completed first and the two files read always belong to the same save.
 */
#include "project/sent_images.h"

#include <system_error>

#include "common/atomic_file.h"
#include "common/bounded_read.h"
#include "common/project_files.h"
#include "common/staged_file_set.h"

namespace fs = std::filesystem;

namespace tessera {

namespace {

constexpr int kMsgNeverSent = 1504;

// Copies the file's bytes into the byte vector that BankImages holds.
std::vector<std::uint8_t> read_image(const fs::path& file) {
    const std::string bytes = read_file_bytes(file);
    return {bytes.begin(), bytes.end()};
}

}  // namespace

fs::path sent_images_folder(const fs::path& project_folder) {
    return project_files(project_folder).bin / "sent";
}

bool keep_sent_images(const fs::path& project_folder) {
    const ProjectFiles files = project_files(project_folder);
    std::error_code ec;
    // With no bin folder there is nothing to keep, and nothing is created.
    if (!fs::is_directory(files.bin, ec)) return false;
    // Completes any half-finished save of the banks before they are checked for or read, so the
    // copy is a matching pair.
    finish_interrupted_commit(files.bin);
    // Only when both images are absent is nothing kept; one present image is enough to go on.
    if (!fs::exists(files.bank1, ec) && !fs::exists(files.bank2, ec)) return false;
    const std::string bank1 = read_file_bytes(files.bank1);
    const std::string bank2 = read_file_bytes(files.bank2);
    const fs::path sent = sent_images_folder(project_folder);
    fs::create_directory(sent, ec);  // a folder that cannot be made shows as the write's error
    // The images hold the passwords and the TLS client key of the settings.
    StagedFileSet kept(NewFileAccess::OwnerOnly);
    kept.stage(sent / files.bank1.filename(), bank1);
    kept.stage(sent / files.bank2.filename(), bank2);
    kept.commit();
    return true;
}

std::optional<BankImages> read_sent_images(const fs::path& project_folder) {
    const ProjectFiles files = project_files(project_folder);
    const fs::path sent = sent_images_folder(project_folder);
    std::error_code ec;
    if (!fs::is_directory(sent, ec)) return std::nullopt;
    // bin/sent was written through a StagedFileSet, so an interrupted keep is finished here before
    // the pair is read.
    finish_interrupted_commit(sent);
    // Only when both files are absent does the project count as never sent.
    if (!fs::exists(sent / files.bank1.filename(), ec) && !fs::exists(sent / files.bank2.filename(), ec)) {
        return std::nullopt;
    }
    return BankImages{read_image(sent / files.bank1.filename()), read_image(sent / files.bank2.filename())};
}

SentComparison compare_with_sent_images(const fs::path& project_folder) {
    SentComparison comparison;
    const std::optional<BankImages> sent = read_sent_images(project_folder);
    if (!sent) {
        comparison.never_sent = true;
        return comparison;
    }
    const ProjectFiles files = project_files(project_folder);
    // The current banks get the same completion step as the sent pair before they are read.
    finish_interrupted_commit(files.bin);
    const BankImages now{read_image(files.bank1), read_image(files.bank2)};
    // The diff runs from the images sent to the images now in bin.
    comparison.diff = diff_images(*sent, now);
    return comparison;
}

MessageText sent_comparison_line(const SentComparison& comparison) {
    // With no sent pair there is no diff to summarise, so the fixed never-sent message is returned
    // instead.
    if (comparison.never_sent) return MessageText(kMsgNeverSent);
    return diff_summary(comparison.diff);
}

}  // namespace tessera
