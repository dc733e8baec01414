// SPDX-License-Identifier: MIT
#include "route_lookup/printed_numbers.h"

#include "routes/train_numbers.h"

namespace ostrel {

// Expands the text a train is asked for into the set of number forms to look up, either from that
// text alone or through the slash numbers that share a number with it.
std::set<std::string> plain_forms(const std::string& asked)
{
    std::set<std::string> forms = {asked};
    for (const std::string_view number : numbers_in(asked)) {
        forms.emplace(number);
        forms.insert(number_key(number));
    }
    return forms;
}

std::set<std::string> slash_forms(const std::string& asked, const std::vector<std::string>& slash_numbers)
{
    std::set<std::string> forms;
    for (const std::string& slashed : slash_numbers) {
        if (!share_a_number(slashed, asked))
            continue;
        forms.insert(slashed);
        // Both halves go in, so K1 asked for with "K1/K4" listed gives K1/K4, K1 and K4.
        for (const std::string_view number : numbers_in(slashed))
            forms.emplace(number);
    }
    return forms;
}

} // namespace ostrel
