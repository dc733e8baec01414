// SPDX-License-Identifier: MIT
#pragma once

namespace ostrel::picture {

// Standard input and output pass bytes unchanged: Windows would otherwise turn a PDF's line feeds into CR LF.
void make_stdio_binary();

} // namespace ostrel::picture
