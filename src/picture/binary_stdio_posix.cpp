// SPDX-License-Identifier: MIT
#include "picture/binary_stdio.h"

namespace ostrel::picture {

// POSIX streams never translate.
void make_stdio_binary() {}

} // namespace ostrel::picture
