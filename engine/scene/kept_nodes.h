// Spare nodes of a node-based set (std::set and its like), kept by the set's owner so
// that adding after removing reuses a node instead of allocating one: a scene whose
// effects come and go every frame keeps a few nodes between them. Used by object_3d
// and render_object_3d for their child sets.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace zorl {

template <class Set>
class kept_nodes {
public:
    // Inserts value into set, in a kept node when there is one; false when an
    // equivalent value is already there (set unchanged).
    bool insert(Set& set, typename Set::value_type value)
    {
        if (spares_.empty())
            return set.insert(std::move(value)).second;
        typename Set::node_type node = std::move(spares_.back());
        spares_.pop_back();
        node.value() = std::move(value);
        auto result = set.insert(std::move(node));
        if (!result.inserted)
            keep(std::move(result.node));
        return result.inserted;
    }

    // Takes key's value out of set and keeps its node; false when it is absent.
    bool erase(Set& set, const typename Set::key_type& key)
    {
        typename Set::node_type node = set.extract(key);
        if (node.empty())
            return false;
        keep(std::move(node));
        return true;
    }

    std::size_t kept() const { return spares_.size(); }

    // The most nodes kept: enough for the children that come and go in one frame,
    // without holding the room of a large set emptied once.
    static constexpr std::size_t limit = 32;

private:
    void keep(typename Set::node_type node)
    {
        // The value goes last: letting it go may end an object whose destructor
        // adds to or takes from this owner's sets.
        typename Set::value_type gone = std::move(node.value());
        node.value() = typename Set::value_type();
        if (spares_.size() < limit)
            spares_.push_back(std::move(node));
    }

    std::vector<typename Set::node_type> spares_;
};

} // namespace zorl
