// SPDX-License-Identifier: MIT
#pragma once

#include "lookup/page_fetcher.h"

#include <QString>
#include <memory>

namespace ostrel::cli {

// A fetcher for a run that reads the site; nothing, with the reason in `error`, when the network module that
// provides it cannot be loaded.
std::unique_ptr<PageFetcher> make_page_fetcher(QString& error);

} // namespace ostrel::cli
