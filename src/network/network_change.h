// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace ostrel {

// The ways a train can change between two sweeps, in the order they are listed and joined.
enum class NetworkChange { Added, Stopped, Renumbered, EndsChanged, StopsChanged, Retimed };
inline constexpr std::size_t kNetworkChangeCount = 6;

// "新增", "停开", "改号", "改始发终到", "改停站", "改点".
std::string_view network_change_name(NetworkChange change);

// A set of changes, one bit per NetworkChange.
class ChangeSet {
public:
    ChangeSet() = default;
    ChangeSet(NetworkChange change) { add(change); }

    void add(NetworkChange change) { bits_ |= bit(change); }
    void add(ChangeSet other) { bits_ |= other.bits_; }
    bool has(NetworkChange change) const { return (bits_ & bit(change)) != 0; }
    bool empty() const { return bits_ == 0; }
    // The first in listing order; Added for an empty set.
    NetworkChange first() const;
    // "改始发终到、改点".
    std::string text() const;
    bool operator==(const ChangeSet&) const = default;

private:
    static std::uint8_t bit(NetworkChange change) { return std::uint8_t(1u << static_cast<unsigned>(change)); }
    std::uint8_t bits_ = 0;
};

} // namespace ostrel
