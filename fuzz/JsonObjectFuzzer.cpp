// Any bytes as a sequence of operations on the objects of our JSON, replayed on the library's own
// ordered objects beside them: insert, update, erase, copy, move and swap, between three objects
// and with each object itself, and with keys that live in the object they are used on. After each
// step every object must hold the same keys in the same order with the same values as its twin,
// and find each of them where it is. What the language leaves unspecified, such as an object that
// was moved from, must still be an object that finds what it holds; the twin then copies it.

#include "Fuzzing.h"

#include <array>
#include <iterator>
#include <stdexcept>
#include <string>
#include <utility>

namespace {

using velmora::fuzzing::require;
using Ours = velmora::Json::object_t;
using Theirs = nlohmann::ordered_json::object_t;

using namespace std::string_literals;

/// Few enough for operations to meet on the same key; short keys and keys too long for a
/// string's own buffer, one holding U+0000, and the empty one.
const std::array<std::string, 8> keys = {""s,
                                         "a"s,
                                         "b"s,
                                         "ab"s,
                                         "ba"s,
                                         "a\0b"s,
                                         "a key too long for a string's own buffer"s,
                                         "a key too long for a string's own buffer, and longer"s};

constexpr std::size_t objectCount = 3;

int number(const velmora::Json& value) {
    return value.get<int>();
}
int number(const nlohmann::ordered_json& value) {
    return value.get<int>();
}

template <class Map>
std::ptrdiff_t place(const Map& map, typename Map::const_iterator position) {
    return std::distance(map.begin(), position);
}

/// Whether `ours` finds each key that it holds where it holds it, and no other.
bool findsWhatItHolds(const Ours& ours) {
    if (static_cast<std::size_t>(std::distance(ours.begin(), ours.end())) != ours.size()) {
        return false;
    }
    for (const std::string& key : keys) {
        Ours::const_iterator held = ours.begin();
        while (held != ours.end() && held->first != key) {
            ++held;
        }
        if (ours.find(key) != held || ours.count(key) != (held == ours.end() ? 0U : 1U) ||
            ours.contains(key) != (held != ours.end())) {
            return false;
        }
    }
    return true;
}

bool same(const Ours& ours, const Theirs& theirs) {
    return std::equal(ours.begin(), ours.end(), theirs.begin(), theirs.end(),
                      [](const auto& first, const auto& second) {
                          return first.first == second.first &&
                                 number(first.second) == number(second.second);
                      });
}

/// The library's object with the same elements as `ours`.
Theirs twinOf(const Ours& ours) {
    Theirs twin;
    for (const auto& [key, value] : ours) {
        twin.emplace(key, number(value));
    }
    return twin;
}

class Replay {
public:
    Replay(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    void run() {
        while (position_ < size_) {
            step();
            for (std::size_t index = 0; index < objectCount; ++index) {
                require(findsWhatItHolds(ours_[index]), "an object does not find what it holds");
                require(same(ours_[index], theirs_[index]),
                        "an object holds other keys or values than the library's");
            }
        }
    }

private:
    enum Operation : std::uint8_t {
        emplace,
        update,
        insert,
        insertRange,
        at,
        eraseKey,
        eraseAt,
        eraseRange,
        clear,
        copyAssign,
        moveAssign,
        copyConstruct,
        moveConstruct,
        swap,
        operationCount
    };

    std::uint8_t next() { return position_ < size_ ? data_[position_++] : 0; }
    std::size_t object() { return next() % objectCount; }
    int value() { return next(); }

    /// A key of the alphabet, or one that lives in the object itself: a reference into its own
    /// element, which an operation must not use after it has let go of that element.
    std::pair<const std::string&, const std::string&> key(std::size_t target) {
        const std::uint8_t choice = next();
        constexpr std::uint8_t ownKey = 0x80;
        Ours& ours = ours_[target];
        if ((choice & ownKey) != 0 && !ours.empty()) {
            const auto offset = static_cast<std::ptrdiff_t>(choice % ours.size());
            return {std::next(ours.begin(), offset)->first,
                    std::next(theirs_[target].begin(), offset)->first};
        }
        const std::string& chosen = keys[choice % keys.size()];
        return {chosen, chosen};
    }

    std::ptrdiff_t placeIn(std::size_t target, std::size_t extra = 0) {
        return static_cast<std::ptrdiff_t>(next() % (ours_[target].size() + extra));
    }

    /// After an operation that leaves an object in a state of its own choosing.
    void unspecified(std::size_t target) {
        require(findsWhatItHolds(ours_[target]), "an object does not find what it holds");
        theirs_[target] = twinOf(ours_[target]);
    }

    void step() {
        const std::size_t target = object();
        Ours& ours = ours_[target];
        Theirs& theirs = theirs_[target];
        switch (next() % operationCount) {
        case emplace: {
            const auto [ourKey, theirKey] = key(target);
            const int number = value();
            const auto [ourPlace, ourAdded] = ours.emplace(ourKey, number);
            const auto [theirPlace, theirAdded] = theirs.emplace(theirKey, number);
            require(ourAdded == theirAdded && place(ours, ourPlace) == place(theirs, theirPlace),
                    "emplace differs");
            break;
        }
        case update: {
            const auto [ourKey, theirKey] = key(target);
            const int number = value();
            ours[ourKey] = number;
            theirs[theirKey] = number;
            break;
        }
        case insert: {
            const std::string& chosen = keys[next() % keys.size()];
            const int number = value();
            const auto [ourPlace, ourAdded] = ours.insert({chosen, number});
            const auto [theirPlace, theirAdded] = theirs.insert({chosen, number});
            require(ourAdded == theirAdded && place(ours, ourPlace) == place(theirs, theirPlace),
                    "insert differs");
            break;
        }
        case insertRange: {
            const std::size_t source = object();
            ours.insert(ours_[source].begin(), ours_[source].end());
            theirs.insert(theirs_[source].begin(), theirs_[source].end());
            break;
        }
        case at: {
            const auto [ourKey, theirKey] = key(target);
            const bool ourFound = ours.contains(ourKey);
            require(ourFound == (theirs.count(theirKey) == 1), "count differs");
            if (ourFound) {
                require(number(ours.at(ourKey)) == number(theirs.at(theirKey)), "at differs");
            } else {
                bool threw = false;
                try {
                    static_cast<void>(ours.at(ourKey));
                } catch (const std::out_of_range&) {
                    threw = true;
                }
                require(threw, "at of a missing key does not throw");
            }
            break;
        }
        case eraseKey: {
            const auto [ourKey, theirKey] = key(target);
            const std::size_t ourErased = ours.erase(ourKey);
            require(ourErased == theirs.erase(theirKey), "erase of a key differs");
            break;
        }
        case eraseAt: {
            if (ours.empty()) {
                break;
            }
            const std::ptrdiff_t offset = placeIn(target);
            const auto ourNext = ours.erase(std::next(ours.cbegin(), offset));
            const auto theirNext = theirs.erase(std::next(theirs.begin(), offset));
            require(place(ours, ourNext) == place(theirs, theirNext), "erase at a place differs");
            break;
        }
        case eraseRange: {
            std::ptrdiff_t first = placeIn(target, 1);
            std::ptrdiff_t last = placeIn(target, 1);
            if (first > last) {
                std::swap(first, last);
            }
            const auto ourNext =
                ours.erase(std::next(ours.cbegin(), first), std::next(ours.cbegin(), last));
            const auto theirNext =
                theirs.erase(std::next(theirs.begin(), first), std::next(theirs.begin(), last));
            require(place(ours, ourNext) == place(theirs, theirNext), "erase of a range differs");
            break;
        }
        case clear:
            ours.clear();
            theirs.clear();
            break;
        case copyAssign: {
            const std::size_t source = object();
            ours = ours_[source];
            // The library's elements have constant keys, so it copies by construction only.
            theirs = Theirs(theirs_[source]);
            break;
        }
        case moveAssign: {
            const std::size_t source = object();
            Theirs expected = theirs_[source];
            ours = std::move(ours_[source]);
            if (source == target) {
                unspecified(target);
                break;
            }
            theirs = std::move(expected);
            unspecified(source);
            break;
        }
        case copyConstruct: {
            const std::size_t source = object();
            Ours copy(ours_[source]);
            Theirs twin = theirs_[source];
            ours.swap(copy);
            theirs.swap(twin);
            break;
        }
        case moveConstruct: {
            const std::size_t source = object();
            Theirs expected = theirs_[source];
            Ours moved(std::move(ours_[source]));
            unspecified(source);
            ours.swap(moved);
            theirs = std::move(expected);
            break;
        }
        case swap: {
            const std::size_t other = object();
            ours.swap(ours_[other]);
            theirs.swap(theirs_[other]);
            break;
        }
        default:
            break;
        }
    }

    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t position_ = 0;
    std::array<Ours, objectCount> ours_;
    std::array<Theirs, objectCount> theirs_;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Replay(data, size).run();
    return 0;
}
