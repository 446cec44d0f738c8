#pragma once

#include "support/Expected.h"
#include "support/Interface.h"
#include "system/SystemError.h"

#include <QString>

#include <memory>
#include <optional>

namespace velmora {

/// What signed code must satisfy to count as a given application.
class CodeRequirement : public Interface {
public:
    /// Checks the bundle at `path`, in all of its architectures.
    virtual std::optional<SystemError> checkValidity(const QString& path) const = 0;
};

/// Code signatures. From any thread.
class CodeSigning : public Interface {
public:
    /// The designated requirement of the running program.
    virtual Expected<std::unique_ptr<CodeRequirement>, SystemError> ownRequirement() = 0;
};

} // namespace velmora
