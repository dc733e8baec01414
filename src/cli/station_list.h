// SPDX-License-Identifier: MIT
#pragma once

// The reader lives in the core, so that the window reads a list as -f does.
#include "sweep/station_list.h"

namespace ostrel::cli {

using ostrel::list_encoding_named;
using ostrel::ListEncoding;
using ostrel::read_station_list;
using ostrel::station_names;

} // namespace ostrel::cli
