#pragma once

#include "system/CodeSigning.h"

namespace velmora::macos {

/// The Security framework's checks of static code against the running program's designated
/// requirement.
class MacCodeSigning : public CodeSigning {
public:
    Expected<std::unique_ptr<CodeRequirement>, SystemError> ownRequirement() override;
};

} // namespace velmora::macos
