// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

// The numbers a printed train number stands for. The site prints a train that changes number on the way as "K1/K4":
// that is the two numbers K1 and K4. Any other text is one number, itself.
std::vector<std::string_view> numbers_in(std::string_view printed);

// The form a number is looked up by: its ASCII letters in upper case, so "z21" finds Z21.
std::string number_key(std::string_view number);

// Whether two printed numbers name a number in common, letter case ignored ("K1/K4" and "K4" do).
bool share_a_number(std::string_view a, std::string_view b);

} // namespace ostrel
