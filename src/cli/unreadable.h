// SPDX-License-Identifier: MIT
#pragma once

// The reason lives in the core, where the window's station lists are read too.
#include "export/unreadable.h"

namespace ostrel::cli {

using ostrel::why_unreadable;

} // namespace ostrel::cli
