#pragma once

#include "support/MainLoop.h"
#include "system/SystemError.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>

namespace velmora {

class Application;
class CodeSigning;
class Files;
class SettingsStorage;
class Workspace;

/// The buttons of an alert, the default one first.
enum class OfferAnswer { first, second };

/// The alert that offers to copy the application into an Applications folder. Plain texts.
struct InstallationOffer {
    QString message;
    QString information;
    QString firstButton;
    QString secondButton;

    bool operator==(const InstallationOffer&) const = default;
};

/// Installs the application into an Applications folder when it was started from a read-only
/// volume, such as a mounted disk image, and answers the launch's questions about where the
/// application lies and who started it. Nothing is kept between calls.
namespace ApplicationInstaller {

/// The installed bundle's name, whatever the running bundle is called.
inline constexpr auto installedBundleName = "Velmora.app";
/// Followed by the decimal process id of the installer, for the copy that it starts.
inline constexpr auto installerProcessIDOption = "--velmora-installer-pid=";
/// Bool in the user defaults, set once the devices pane has been shown at a first launch.
inline constexpr auto hasPresentedInitialDevicesKey = "hasPresentedInitialDevices";

/// What the offer works with. Its alerts are the shell's: each is application-modal and returns
/// once the user has dismissed it.
struct Services {
    MainLoop& loop;
    Files& files;
    CodeSigning& codeSigning;
    Workspace& workspace;
    Application& application;
    /// Shows the offer in an alert of the default style and answers the button that the user chose.
    std::function<OfferAnswer(const InstallationOffer&)> askToInstall;
    /// A warning with a single OK button, as every failure is shown.
    std::function<void(const QString& title, const QString& message)> showAlert;
};

/// The system's "/Applications".
QString applicationsDirectory(const Files& files);
/// "Applications" in the user's home, which need not exist.
QString userApplicationsDirectory(const Files& files);

/// False when the system cannot tell, so that the application then starts as usual.
bool isOnReadOnlyVolume(const Files& files, const QString& bundlePath);

/// Offers to install the bundle at `bundlePath`, installs and starts the installed copy when the
/// user accepts, or reveals a copy that is there already. Every failure ends in an alert.
/// `finished` runs on the main thread once all is over, whatever the outcome.
void offerInstallation(const Services& services, const QString& bundlePath, Callback finished);

/// Where the bundle goes: the copy that exists already, the system's folder before the user's,
/// else the system's folder when `preferSystem`, else the user's.
QString destination(const QString& applications, const QString& userApplications,
                    bool preferSystem);

/// Copies the bundle beside `destination`, checks the copy's signature and moves it into place,
/// never over an item that is there. From any thread.
std::optional<SystemError> install(Files& files, CodeSigning& codeSigning, const QString& source,
                                   const QString& destination);

/// Whether the bundle at `bundlePath` satisfies the running program's designated requirement.
std::optional<SystemError> verifyCodeSignature(CodeSigning& codeSigning, const QString& bundlePath);

/// The positive process id in the first argument that carries the option; nothing when that one
/// holds anything else, or when no argument does.
std::optional<std::int32_t> installerProcessID(const QStringList& arguments);

/// Whether the bundle, its links resolved, lies in either Applications folder or below.
bool isInstalledInApplications(const Files& files, const QString& bundlePath);

/// Whether the launch opens the devices pane: once, for a launch by the user or by the installer
/// of a bundle in an Applications folder.
bool shouldPresentInitialDevices(const Files& files, const QString& bundlePath,
                                 bool interactiveLaunch, const SettingsStorage& defaults);

} // namespace ApplicationInstaller

} // namespace velmora
