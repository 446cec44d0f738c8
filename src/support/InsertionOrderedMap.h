#pragma once

#include <QByteArrayView>
#include <QHashFunctions>

#include <algorithm>
#include <compare>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <list>
#include <stdexcept>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <utility>

namespace velmora {

/// Hashes text with the seed that Qt chooses at random for each process. The standard library's
/// hash of text has a fixed seed, so that keys can be made which all share one hash; in one JSON
/// object they would make reading it take time that grows with the square of its size.
struct SeededTextHash {
    std::size_t operator()(std::string_view text) const noexcept {
        return qHash(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())),
                     QHashSeed::globalSeed());
    }
};

/// A map with string keys that iterates in the order in which its keys were first inserted and
/// finds a key in constant time, so that a JSON object of any size is read and written in linear
/// time. It has the interface that nlohmann's `basic_json` asks of its object type.
///
/// `basic_json` also passes a comparator and an allocator, which a hashed map has no use for. The
/// elements live in a list, so they never move: iterators and references stay valid until their
/// element is erased, and so do the parent pointers that nlohmann keeps in its diagnostic mode
/// (which tells a map whose elements move by a `capacity()` member, one that this map lacks).
template <class Key, class T, class... Ignored>
class InsertionOrderedMap {
    static_assert(std::is_convertible_v<const Key&, std::string_view>, "keys are hashed as text");
    using Elements = std::list<std::pair<const Key, T>>;

public:
    using key_type = Key;
    using mapped_type = T;
    using value_type = typename Elements::value_type;
    using size_type = std::size_t;
    using difference_type = std::ptrdiff_t;
    using reference = value_type&;
    using const_reference = const value_type&;
    using iterator = typename Elements::iterator;
    using const_iterator = typename Elements::const_iterator;
    using reverse_iterator = typename Elements::reverse_iterator;
    using const_reverse_iterator = typename Elements::const_reverse_iterator;
    /// Transparent, so that `basic_json` looks keys up without making a `Key` of them.
    using key_compare = std::equal_to<>;
    using hasher = SeededTextHash;

    InsertionOrderedMap() = default;
    template <class InputIterator>
    InsertionOrderedMap(InputIterator first, InputIterator last) {
        insert(first, last);
    }
    InsertionOrderedMap(std::initializer_list<value_type> elements) {
        insert(elements.begin(), elements.end());
    }
    InsertionOrderedMap(const InsertionOrderedMap& other) : elements_(other.elements_) {
        rebuildIndex();
    }
    // Moving a list moves its nodes, so the index still points into them. The source is left
    // empty, never with an index into nodes that it no longer has.
    InsertionOrderedMap(InsertionOrderedMap&& other) noexcept
        : elements_(std::move(other.elements_)), index_(std::move(other.index_)) {
        other.clear();
    }
    InsertionOrderedMap& operator=(const InsertionOrderedMap& other) {
        if (this != &other) {
            InsertionOrderedMap copy(other);
            swap(copy);
        }
        return *this;
    }
    /// Moving a map into itself leaves it as it was.
    InsertionOrderedMap& operator=(InsertionOrderedMap&& other) noexcept {
        InsertionOrderedMap taken(std::move(other));
        swap(taken);
        return *this;
    }
    ~InsertionOrderedMap() = default;

    iterator begin() noexcept { return elements_.begin(); }
    const_iterator begin() const noexcept { return elements_.begin(); }
    const_iterator cbegin() const noexcept { return elements_.cbegin(); }
    iterator end() noexcept { return elements_.end(); }
    const_iterator end() const noexcept { return elements_.end(); }
    const_iterator cend() const noexcept { return elements_.cend(); }
    reverse_iterator rbegin() noexcept { return elements_.rbegin(); }
    const_reverse_iterator rbegin() const noexcept { return elements_.rbegin(); }
    reverse_iterator rend() noexcept { return elements_.rend(); }
    const_reverse_iterator rend() const noexcept { return elements_.rend(); }

    bool empty() const noexcept { return elements_.empty(); }
    size_type size() const noexcept { return elements_.size(); }
    size_type max_size() const noexcept { return elements_.max_size(); }

    void clear() noexcept {
        index_.clear();
        elements_.clear();
    }

    /// Inserts the key with a value made of `arguments` unless the key is there already; an
    /// existing value is left as it is.
    template <class K, class... Arguments>
        requires std::is_convertible_v<const K&, std::string_view>
    std::pair<iterator, bool> emplace(K&& key, Arguments&&... arguments) {
        if (const auto found = index_.find(std::string_view(key)); found != index_.end()) {
            return {found->second, false};
        }
        elements_.emplace_back(std::piecewise_construct,
                               std::forward_as_tuple(std::forward<K>(key)),
                               std::forward_as_tuple(std::forward<Arguments>(arguments)...));
        const iterator added = std::prev(elements_.end());
        try {
            index_.emplace(std::string_view(added->first), added);
        } catch (...) {
            elements_.pop_back();
            throw;
        }
        return {added, true};
    }
    template <class K, class... Arguments>
        requires std::is_convertible_v<const K&, std::string_view>
    std::pair<iterator, bool> try_emplace(K&& key, Arguments&&... arguments) {
        return emplace(std::forward<K>(key), std::forward<Arguments>(arguments)...);
    }
    std::pair<iterator, bool> insert(const value_type& element) {
        return emplace(element.first, element.second);
    }
    std::pair<iterator, bool> insert(value_type&& element) {
        return emplace(element.first, std::move(element.second));
    }
    /// Elements whose key is there already, or comes earlier in the range, are left out.
    template <class InputIterator>
    void insert(InputIterator first, InputIterator last) {
        for (; first != last; ++first) {
            emplace(first->first, first->second);
        }
    }

    /// The value under `key`, default-made and inserted when the key is not there.
    template <class K>
        requires std::is_convertible_v<const K&, std::string_view>
    T& operator[](K&& key) {
        return emplace(std::forward<K>(key)).first->second;
    }

    template <class K>
        requires std::is_convertible_v<const K&, std::string_view>
    T& at(const K& key) {
        const iterator found = find(key);
        return found == end() ? throw std::out_of_range("key not found") : found->second;
    }
    template <class K>
        requires std::is_convertible_v<const K&, std::string_view>
    const T& at(const K& key) const {
        const const_iterator found = find(key);
        return found == end() ? throw std::out_of_range("key not found") : found->second;
    }

    template <class K>
        requires std::is_convertible_v<const K&, std::string_view>
    iterator find(const K& key) {
        const auto found = index_.find(std::string_view(key));
        return found == index_.end() ? end() : found->second;
    }
    template <class K>
        requires std::is_convertible_v<const K&, std::string_view>
    const_iterator find(const K& key) const {
        const auto found = index_.find(std::string_view(key));
        return found == index_.end() ? end() : const_iterator(found->second);
    }
    template <class K>
        requires std::is_convertible_v<const K&, std::string_view>
    size_type count(const K& key) const {
        return index_.count(std::string_view(key));
    }
    template <class K>
        requires std::is_convertible_v<const K&, std::string_view>
    bool contains(const K& key) const {
        return index_.contains(std::string_view(key));
    }

    /// The iterator after the erased element.
    iterator erase(const_iterator position) {
        index_.erase(std::string_view(position->first));
        return elements_.erase(position);
    }
    iterator erase(const_iterator first, const_iterator last) {
        while (first != last) {
            first = erase(first);
        }
        return elements_.erase(last, last);
    }
    /// The number of elements erased: 0 or 1.
    template <class K>
        requires std::is_convertible_v<const K&, std::string_view>
    size_type erase(const K& key) {
        const auto found = index_.find(std::string_view(key));
        if (found == index_.end()) {
            return 0;
        }
        const iterator element = found->second;
        index_.erase(found);
        elements_.erase(element);
        return 1;
    }

    void swap(InsertionOrderedMap& other) noexcept {
        elements_.swap(other.elements_);
        index_.swap(other.index_);
    }
    friend void swap(InsertionOrderedMap& first, InsertionOrderedMap& second) noexcept {
        first.swap(second);
    }

    /// Equal when the elements are equal in order, as two JSON objects that were written in
    /// different orders are not the same text.
    friend bool operator==(const InsertionOrderedMap& first, const InsertionOrderedMap& second) {
        return first.elements_ == second.elements_;
    }
    friend auto operator<=>(const InsertionOrderedMap& first, const InsertionOrderedMap& second) {
        return first.elements_ <=> second.elements_;
    }
    // For a standard library without three-way comparison, where `basic_json` orders with `<`.
    friend bool operator<(const InsertionOrderedMap& first, const InsertionOrderedMap& second) {
        return std::lexicographical_compare(first.begin(), first.end(), second.begin(),
                                            second.end());
    }

private:
    void rebuildIndex() {
        index_.clear();
        index_.reserve(elements_.size());
        for (iterator element = elements_.begin(); element != elements_.end(); ++element) {
            index_.emplace(std::string_view(element->first), element);
        }
    }

    Elements elements_;
    /// Each key of `elements_`, viewed where it lives in its list node.
    std::unordered_map<std::string_view, iterator, hasher> index_;
};

} // namespace velmora
