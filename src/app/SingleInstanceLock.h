#pragma once

#include "support/Expected.h"
#include "system/SystemError.h"

#include <QString>

#include <utility>

namespace velmora {

class Files;

/// Lets at most one instance of the application run per user: an advisory lock on a file in the
/// user's Application Support folder. The kernel holds it for as long as the file is open, which is
/// until the process ends, so an instance that crashed leaves no stale lock behind.
class SingleInstanceLock {
public:
    /// "instance.lock" in the folder named `bundleIdentifier` in the user's Application Support
    /// folder. A system without that folder is not one the application can run on.
    static QString lockFilePath(const Files& files, const QString& bundleIdentifier);

    /// True when this object holds the lock, from now or from before; false when another process
    /// holds it. Missing folders are made private to the user and a missing file readable and
    /// writable by the user only; the file's content is never touched. Every other failure is the
    /// error.
    Expected<bool, SystemError> acquire(const QString& lockFilePath);

    /// The open lock file; -1 while the lock is not held. There is no release: closing the file
    /// when this object goes is what gives the lock up.
    int descriptor() const { return file_.get(); }

private:
    /// An open file descriptor, closed by its owner.
    class Descriptor {
    public:
        explicit Descriptor(int descriptor = -1) : descriptor_(descriptor) {}
        Descriptor(Descriptor&& other) noexcept
            : descriptor_(std::exchange(other.descriptor_, -1)) {}
        Descriptor& operator=(Descriptor other) noexcept {
            std::swap(descriptor_, other.descriptor_);
            return *this;
        }
        ~Descriptor();

        int get() const { return descriptor_; }
        bool isOpen() const { return descriptor_ >= 0; }

    private:
        int descriptor_;
    };

    Descriptor file_;
};

} // namespace velmora
