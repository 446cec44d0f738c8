#pragma once

// The random events of the disorder test: what a user and a Mac might do to the application, in
// the words of the simulated Mac's console where it has them. An event is a list of words, so that
// a run can be printed, read back and replayed without the generator.

#include <QString>
#include <QStringList>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <random>
#include <utility>
#include <vector>

namespace velmora {

/// The serial numbers of the iPads that come and go.
inline const QStringList disorderSerials{"A", "B", "C"};

/// Makes one event after another from a seed; the same seed always gives the same events.
class DisorderEvents {
public:
    explicit DisorderEvents(std::uint64_t seed) : random_(seed) {
        add(50, [this] { return QStringList{"wait", duration()}; });

        add(8, [this] { return QStringList{"plug", serial(), QString::number(1 + below(3))}; });
        add(9, [this] { return QStringList{"unplug", serial()}; });
        add(5, [this] { return QStringList{"offer", serial(), onOff()}; });

        add(14, [] { return QStringList{"sidecar", "ok"}; });
        add(7,
            [this] { return QStringList{"sidecar", "fail", oneOf({"-100", "-203", "1", "22"})}; });
        add(5, [] { return QStringList{"sidecar", "hang"}; });
        // The answers to what was asked meanwhile come late, all at once.
        add(3, [this] { return QStringList{"late", duration()}; });

        add(5, [] { return QStringList{"lock"}; });
        add(6, [] { return QStringList{"unlock"}; });
        // The notification comes while the session still reads locked.
        add(2, [] { return QStringList{"unlock-early"}; });
        // The screen locks, but the notification is lost.
        add(1, [] { return QStringList{"lock-quiet"}; });
        add(3, [] { return QStringList{"wake"}; });
        // Another user's session comes to the front, and ours again.
        add(2, [this] { return QStringList{"console", below(3) ? "back" : "away"}; });

        add(3, [this] { return QStringList{"vpn", onOff()}; });
        add(3, [this] { return QStringList{"monitor", onOff()}; });
        // The window server refuses display configurations, or the temporary display fails.
        add(2, [this] { return QStringList{"displays", below(3) ? "accept" : "refuse"}; });
        add(2, [this] {
            return QStringList{"virtual", oneOf({"ok", "ok", "refuse", "offline", "zero-id"})};
        });
        add(4, [this] {
            return QStringList{"tilt", oneOf({"0", "3", "12", "25", "40", "60", "85"})};
        });
        add(3, [this] { return QStringList{"power", oneOf({"battery", "wall", "bank", "ups"})}; });
        add(8, [this] { return QStringList{"pointer", below(2) ? "ipad" : "mac"}; });
        // The Display Dimming pane: the same delays and level for every power role, mostly short
        // enough to pass between two other events; 0 never dims or never turns black.
        add(3, [this] {
            return QStringList{"schedule", oneOf({"0", "2", "2", "5", "10", "30"}),
                               oneOf({"0", "0", "3", "10", "60"}),
                               oneOf({"25", "50", "80", "95", "99"})};
        });
        add(2, [this] { return QStringList{"target", oneOf({"mac", "ipad", "both"})}; });

        add(16, [this] { return QStringList{"menu", pick()}; });

        add(3, [this] { return QStringList{"connect", serial()}; });
        add(4, [this] { return QStringList{"disconnect", serial()}; });
        add(2, [this] { return QStringList{"retry", serial()}; });
        add(3, [this] { return QStringList{"monitoring", serial(), below(4) ? "on" : "off"}; });
        add(1, [this] { return QStringList{"dimming", serial(), onOff()}; });
        add(4, [this] { return QStringList{"transport", serial(), below(3) ? "usb" : "auto"}; });
        // 0 and 11 are out of range.
        add(2, [this] { return QStringList{"limit", QString::number(below(12))}; });

        add(4, [this] {
            return QStringList{"save", serial(), oneOf({"left", "right", "below", "above"})};
        });
        add(2, [this] { return QStringList{"delete", serial(), pick()}; });
        add(2, [this] { return QStringList{"next", serial(), pick()}; });
        add(2, [this] {
            return QStringList{"port", serial(), QString::number(1 + below(3)), pick()};
        });
        add(2, [this] { return QStringList{"stand", serial(), pick()}; });
        add(3, [this] { return QStringList{"apply", serial(), pick()}; });
        add(1, [this] { return QStringList{"reset", serial(), onOff()}; });

        add(5, [this] { return QStringList{"pair", pick()}; });
        add(1, [this] { return QStringList{"forget", serial()}; });

        add(1, [] { return QStringList{"restart"}; });
    }

    QStringList next() {
        std::uint64_t roll = below(totalWeight_);
        for (const auto& [weight, make] : kinds_) {
            if (roll < weight) {
                return make();
            }
            roll -= weight;
        }
        return kinds_.back().second();
    }

    /// 0 to 1 in thousandths, to choose among what is there when the event happens.
    static std::size_t chosen(const QString& pick, std::size_t count) {
        const auto index = static_cast<std::size_t>(pick.toDouble() * double(count));
        return std::min(index, count - 1);
    }

private:
    void add(std::uint64_t weight, std::function<QStringList()> make) {
        totalWeight_ += weight;
        kinds_.emplace_back(weight, std::move(make));
    }

    std::uint64_t below(std::uint64_t count) { return random_() % count; }
    /// The third iPad comes seldom, so that pairing by hand, which wants one new iPad at a time,
    /// happens too.
    QString serial() {
        const std::uint64_t roll = below(20);
        return disorderSerials[roll < 9 ? 0 : roll < 17 ? 1 : 2];
    }
    QString onOff() { return below(2) ? "on" : "off"; }
    QString pick() { return QString::number(double(below(1000)) / 1000, 'f', 3); }
    QString oneOf(std::initializer_list<const char*> words) {
        return QString(*(words.begin() + below(words.size())));
    }

    /// Seconds: mostly a moment, often the length of a retry, sometimes long enough to dim.
    QString duration() {
        const std::uint64_t kind = below(20);
        const std::uint64_t milliseconds = kind < 10   ? 50 + below(950)
                                           : kind < 17 ? 1000 + below(9000)
                                                       : 10'000 + below(80'000);
        return QString::number(double(milliseconds) / 1000, 'f', 3);
    }

    std::mt19937_64 random_;
    std::vector<std::pair<std::uint64_t, std::function<QStringList()>>> kinds_;
    std::uint64_t totalWeight_ = 0;
};

} // namespace velmora
