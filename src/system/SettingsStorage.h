#pragma once

#include "support/Interface.h"
#include "support/Value.h"

#include <QString>

namespace velmora {

/// Property-list values by key. The user defaults are one such store. Main thread.
class SettingsStorage : public Interface {
public:
    virtual Value object(const QString& key) const = 0;
    /// An absent value removes the key.
    virtual void set(const Value& value, const QString& key) = 0;
};

} // namespace velmora
