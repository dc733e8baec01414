// SPDX-License-Identifier: MIT
// The network module the command line loads when a run fetches pages: Qt Network and what it loads in turn
// (Kerberos, libproxy and more) cost a quarter of the start of every run that never fetches.
#include "fetch/network_page_fetcher.h"

#include <QtGlobal>

extern "C" Q_DECL_EXPORT ostrel::PageFetcher* ostrel_make_page_fetcher()
{
    return new ostrel::NetworkPageFetcher;
}
