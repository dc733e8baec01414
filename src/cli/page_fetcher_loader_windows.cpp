// SPDX-License-Identifier: MIT
#include "cli/page_fetcher_loader.h"

#include "fetch/network_page_fetcher.h"

namespace ostrel::cli {

// Windows binds a program's DLLs without the symbol look-ups that make Qt Network costly to load elsewhere, and a
// DLL of its own would need its own packaging: the fetcher is built in.
std::unique_ptr<PageFetcher> make_page_fetcher(QString&)
{
    return std::make_unique<NetworkPageFetcher>();
}

} // namespace ostrel::cli
