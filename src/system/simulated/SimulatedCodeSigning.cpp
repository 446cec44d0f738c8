/*
 * Compares two bundles by walking both folder trees and matching what they hold, item by item.
 * `sealOf` builds a map from relative path to kind and content, using `sealItem` for each entry,
 * and a requirement accepts a bundle when its map equals that of the running one. `ownRequirement`
 * hands out such a requirement unless a failure has been set, and the mutex guards that setting.
 */
#include "system/simulated/SimulatedCodeSigning.h"

#include <QCryptographicHash>
#include <QFile>

#include <filesystem>
#include <map>
#include <optional>
#include <system_error>

namespace velmora {
namespace fs = std::filesystem;
namespace {

/// What the seal covers of one item: its kind and its bytes, or the target of a link.
struct SealedItem {
    fs::file_type type = fs::file_type::none;
    // For a regular file this is its SHA-256 digest, 32 bytes whatever the size of the file; for a
    // folder it is empty.
    QByteArray content;

    bool operator==(const SealedItem&) const = default;
};

/// Items by their path inside the bundle.
using Seal = std::map<fs::path, SealedItem>;

SystemError statusError(std::int64_t status) {
    return {"NSOSStatusErrorDomain", status,
            QString("The operation couldn’t be completed. (OSStatus error %1.)").arg(status)};
}

std::optional<SealedItem> sealItem(const fs::path& path) {
    std::error_code error;
    // `symlink_status` looks at the link itself, where `status` would report the kind of its
    // target and the branch for links would not be reached.
    const fs::file_type type = fs::symlink_status(path, error).type();
    if (error) {
        return std::nullopt;
    }
    if (type == fs::file_type::symlink) {
        const fs::path target = fs::read_symlink(path, error);
        return error ? std::nullopt : std::optional(SealedItem{type, target.native().c_str()});
    }
    if (type != fs::file_type::regular) {
        return SealedItem{type, {}};
    }
    QFile file(QFile::decodeName(path.native().c_str()));
    QCryptographicHash digest(QCryptographicHash::Sha256);
    if (!file.open(QIODevice::ReadOnly) || !digest.addData(&file)) {
        return std::nullopt;
    }
    return SealedItem{type, digest.result()};
}

/// Nothing when some part of the bundle cannot be read.
std::optional<Seal> sealOf(const QString& bundle) {
    const fs::path root = QFile::encodeName(bundle).toStdString();
    Seal seal;
    const auto top = sealItem(root);
    // The bundle must itself be a folder: a link that leads to one has the type of a link and gets
    // no seal.
    if (!top || top->type != fs::file_type::directory) {
        return std::nullopt;
    }
    std::error_code error;
    // Links are sealed as links, never followed.
    for (fs::recursive_directory_iterator entry(root, error), end; !error && entry != end;
         entry.increment(error)) {
        const auto item = sealItem(entry->path());
        if (!item) {
            return std::nullopt;
        }
        // Keys are relative to the bundle, so copies in different places compare equal:
        // "/a/X.app/Contents/Info.plist" and "/b/Y.app/Contents/Info.plist" both become
        // "Contents/Info.plist".
        seal.emplace(entry->path().lexically_relative(root), *item);
    }
    // An error also ends the loop, and the partial map is then dropped rather than compared as if
    // it were whole.
    return error ? std::nullopt : std::optional(std::move(seal));
}

class SimulatedRequirement : public CodeRequirement {
public:
    explicit SimulatedRequirement(QString runningBundle)
        : runningBundle_(std::move(runningBundle)) {}

    std::optional<SystemError> checkValidity(const QString& path) const override {
        // Both trees are read afresh at each check. A missing seal on either side is a failure, so
        // two unreadable bundles do not count as equal.
        const auto expected = sealOf(runningBundle_);
        const auto actual = sealOf(path);
        if (!expected || !actual || *expected != *actual) {
            return statusError(SimulatedCodeSigning::signatureFailedStatus);
        }
        return std::nullopt;
    }

private:
    const QString runningBundle_;
};

} // namespace

SimulatedCodeSigning::SimulatedCodeSigning(QString runningBundle)
    : runningBundle_(std::move(runningBundle)) {}

Expected<std::unique_ptr<CodeRequirement>, SystemError> SimulatedCodeSigning::ownRequirement() {
    // The requirement gets its own copy of the path and needs no lock later; one already handed
    // out is not affected by a failure set afterwards.
    const std::lock_guard lock(mutex_);
    if (requirementFailure_) {
        return *requirementFailure_;
    }
    return std::make_unique<SimulatedRequirement>(runningBundle_);
}

void SimulatedCodeSigning::setRequirementFailure(std::optional<SystemError> error) {
    const std::lock_guard lock(mutex_);
    requirementFailure_ = std::move(error);
}

} // namespace velmora
