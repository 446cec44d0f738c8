#pragma once

#include <QString>
#include <QStringList>

#include <utility>

namespace velmora {

/// A part of the simulated Mac's record of what was asked of it, cut to the latest entries: a
/// program that runs all day asks thousands of times, and tests look only at what happened lately.
/// It takes no lock of its own: its owner guards it with the rest of its state.
class RecentRecord {
public:
    /// How many entries a record keeps; the oldest go first.
    static constexpr qsizetype capacity = 1000;

    void add(QString entry) {
        if (entries_.size() == capacity) {
            entries_.removeFirst();
        }
        entries_.append(std::move(entry));
    }

    /// The entries kept, the oldest first.
    const QStringList& entries() const { return entries_; }

    void clear() { entries_.clear(); }

private:
    QStringList entries_;
};

} // namespace velmora
