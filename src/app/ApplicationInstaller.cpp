#include "app/ApplicationInstaller.h"

#include "model/UIString.h"
#include "support/Text.h"
#include "system/Application.h"
#include "system/CodeSigning.h"
#include "system/Files.h"
#include "system/SettingsStorage.h"
#include "system/Workspace.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <system_error>

namespace velmora::ApplicationInstaller {
namespace {

/// The path with its symbolic links resolved, as far as there is something at it.
QString resolvingSymlinks(const QString& path) {
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

std::optional<SystemError> makeDirectories(const QString& path) {
    std::error_code error;
    std::filesystem::create_directories(QFile::encodeName(path).toStdString(), error);
    return error ? std::optional(SystemError::fromErrno(error.value())) : std::nullopt;
}

/// Errors of the removal are of no use to anyone: the attempt has succeeded or failed already.
void removeStaging(const QString& staging) {
    QDir(staging).removeRecursively();
}

InstallationOffer offerFor(const QString& destination, bool exists, const QString& appName) {
    const TextArguments app{{"app", appName}};
    return {.message = localized(exists ? UIString::installExists : UIString::installPrompt, app),
            .information = destination,
            .firstButton = localized(exists ? UIString::installReveal : UIString::installAction),
            .secondButton = localized(UIString::cancel)};
}

void showFailure(const Services& services, const SystemError& error, const QString& destination) {
    services.showAlert(localized(UIString::startFailed), error.description + "\n\n" + destination);
}

/// Starts the installed copy beside this process, telling it who installed it so that it does not
/// take this process for an earlier build.
void startInstalledCopy(const Services& services, const QString& destination,
                        const Callback& finished) {
    const QStringList arguments{installerProcessIDOption +
                                QString::number(QCoreApplication::applicationPid())};
    services.workspace.openNewInstance(
        destination, arguments,
        [services, destination, finished](const std::optional<SystemError>& error) {
            // The workspace may answer on any thread.
            services.loop.post([services, destination, finished, error] {
                if (error) {
                    showFailure(services, *error, destination);
                }
                finished();
            });
        });
}

} // namespace

QString applicationsDirectory(const Files& files) {
    return files.applicationsDirectory();
}

QString userApplicationsDirectory(const Files& files) {
    return QDir(files.homeDirectory()).filePath("Applications");
}

bool isOnReadOnlyVolume(const Files& files, const QString& bundlePath) {
    return files.isOnReadOnlyVolume(bundlePath).value_or(false);
}

void offerInstallation(const Services& services, const QString& bundlePath, Callback finished) {
    const bool preferSystem = services.files.isWritable(applicationsDirectory(services.files));
    const QString target = destination(applicationsDirectory(services.files),
                                       userApplicationsDirectory(services.files), preferSystem);
    const bool exists = QFileInfo::exists(target);

    services.application.activate();
    const InstallationOffer offer = offerFor(target, exists, services.application.processName());
    if (services.askToInstall(offer) == OfferAnswer::second) {
        finished();
        return;
    }
    // The copy that is there is the user's: it is neither replaced nor started.
    if (exists) {
        services.workspace.revealInFileViewer(target);
        finished();
        return;
    }
    services.loop.runInBackground(
        [&files = services.files, &codeSigning = services.codeSigning, source = bundlePath,
         target] { return install(files, codeSigning, source, target); },
        [services, target,
         finished = std::move(finished)](const std::optional<SystemError>& error) {
            if (error) {
                showFailure(services, *error, target);
                finished();
                return;
            }
            startInstalledCopy(services, target, finished);
        });
}

QString destination(const QString& applications, const QString& userApplications,
                    bool preferSystem) {
    const QString system = QDir(applications).filePath(installedBundleName);
    const QString user = QDir(userApplications).filePath(installedBundleName);
    for (const QString& candidate : {system, user}) {
        if (QFileInfo::exists(candidate)) {
            return candidate;
        }
    }
    return preferSystem ? system : user;
}

std::optional<SystemError> install(Files& files, CodeSigning& codeSigning, const QString& source,
                                   const QString& destination) {
    const QFileInfo target(destination);
    // The user's Applications folder may not exist yet.
    if (auto error = makeDirectories(target.path())) {
        return error;
    }
    // Staged on the destination's volume, so that the copy moves into place in one step.
    const auto staging = files.makeReplacementDirectory(target.path());
    if (!staging) {
        return staging.error();
    }
    const QString staged = QDir(*staging).filePath(target.fileName());
    std::optional<SystemError> error = files.copyItem(source, staged);
    if (!error) {
        error = verifyCodeSignature(codeSigning, staged);
    }
    // Never over an item that appeared at the destination since the user was asked.
    if (!error) {
        error = files.renameExclusively(staged, destination);
    }
    removeStaging(*staging);
    return error;
}

std::optional<SystemError> verifyCodeSignature(CodeSigning& codeSigning,
                                               const QString& bundlePath) {
    const auto requirement = codeSigning.ownRequirement();
    if (!requirement) {
        return requirement.error();
    }
    return (*requirement)->checkValidity(bundlePath);
}

std::optional<std::int32_t> installerProcessID(const QStringList& arguments) {
    const QString option(installerProcessIDOption);
    for (const QString& argument : arguments) {
        if (!argument.startsWith(option)) {
            continue;
        }
        // The first argument with the option decides, even when what follows it is no number.
        const auto processID =
            parseDecimal<std::int32_t>(argument.mid(option.size()).toStdString());
        if (!processID || *processID <= 0) {
            return std::nullopt;
        }
        return processID;
    }
    return std::nullopt;
}

bool isInstalledInApplications(const Files& files, const QString& bundlePath) {
    const QString path = resolvingSymlinks(bundlePath);
    for (const QString& folder : {applicationsDirectory(files), userApplicationsDirectory(files)}) {
        // With the separator, so that "/ApplicationsOld" is not taken for "/Applications".
        if (path.startsWith(resolvingSymlinks(folder) + '/')) {
            return true;
        }
    }
    return false;
}

bool shouldPresentInitialDevices(const Files& files, const QString& bundlePath,
                                 bool interactiveLaunch, const SettingsStorage& defaults) {
    if (!interactiveLaunch || !isInstalledInApplications(files, bundlePath)) {
        return false;
    }
    return !defaults.object(hasPresentedInitialDevicesKey).asBool().value_or(false);
}

} // namespace velmora::ApplicationInstaller
