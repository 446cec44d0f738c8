#pragma once

#include <QString>

#include <cstdint>
#include <system_error>

namespace velmora {

/// An error as the system reports it.
struct SystemError {
    QString domain;
    std::int64_t code = 0;
    /// A sentence for the user; possibly empty.
    QString description;

    static SystemError fromErrno(int code) {
        return {"NSPOSIXErrorDomain", code,
                QString::fromStdString(std::generic_category().message(code))};
    }

    bool operator==(const SystemError&) const = default;
};

} // namespace velmora
