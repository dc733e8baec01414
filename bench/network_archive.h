// SPDX-License-Identifier: MIT
#pragma once

#include "archive/archive.h"
#include "network_generator.h"

#include <QString>
#include <optional>

namespace ostrel::bench {

// Every station of the network read into `archive` as the sweep `name`, finished, without the site: each read's
// records as the page lists them (with the page itself only when `with_pages`: the benchmarks leave it out).
std::optional<SweepInfo> store_network_sweep(Archive& archive, const Network& network, const QString& name,
                                             bool with_pages, QString& error);

} // namespace ostrel::bench
