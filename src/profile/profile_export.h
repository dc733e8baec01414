// SPDX-License-Identifier: MIT
#pragma once

#include "profile/station_profile.h"

#include <QString>
#include <optional>
#include <string>

namespace ostrel {

// "{station}_概况.xlsx".
QString profile_file_name(const QString& station);

// Writes the profile workbook into directory: one sheet "概况" with the hourly table (numbers, by class, by kind, each
// hour's and each column's sum), a stacked-column chart of each half drawn from it, and the figures under the table.
// Written as the station's own workbook is: complete or not at all, the name kept inside the folder. Gives nothing
// on success, or the failure's description.
std::optional<std::string> export_profile(const QString& directory, const QString& station,
                                          const StationProfile& profile);

} // namespace ostrel
