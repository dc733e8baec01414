// SPDX-License-Identifier: MIT
#include "picture/binary_stdio.h"

#include <cstdio>
#include <fcntl.h>
#include <io.h>

namespace ostrel::picture {

void make_stdio_binary()
{
    // The mode belongs to the descriptor, so it must change before any bytes pass.
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
}

} // namespace ostrel::picture
