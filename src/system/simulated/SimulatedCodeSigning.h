#pragma once

#include "system/CodeSigning.h"

#include <QString>

#include <mutex>

namespace velmora {

/// Code signing on the simulated Mac, where a bundle's seal is its contents: a bundle satisfies
/// the running program's requirement when it holds the same folders, links and bytes as the
/// running bundle, so that a tampered copy is refused.
class SimulatedCodeSigning : public CodeSigning {
public:
    /// The status of a bundle whose contents differ from the running bundle's.
    static constexpr std::int64_t signatureFailedStatus = -67061;

    explicit SimulatedCodeSigning(QString runningBundle);

    Expected<std::unique_ptr<CodeRequirement>, SystemError> ownRequirement() override;

    /// From now on the running program's requirement cannot be had, for `error`, until it is given
    /// nothing.
    void setRequirementFailure(std::optional<SystemError> error);

private:
    const QString runningBundle_;
    std::mutex mutex_;
    std::optional<SystemError> requirementFailure_;
};

} // namespace velmora
