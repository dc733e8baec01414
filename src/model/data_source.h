// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace ostrel {

// Scheme and host of the timetable website, no trailing slash; fixed at build time.
QString data_source_url();

} // namespace ostrel
