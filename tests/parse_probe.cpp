// SPDX-License-Identifier: MIT
// Reads pages from standard input and prints what the parser reads in each, for a comparison with another reading.
// Input: for each page its length in bytes on a line, then the page's UTF-8 bytes. Argument: the station name.
// Output per page: "parsed N", "notable" or "failed", then for "parsed" N lines of the record's six fields in hex,
// separated by tabs. With --charset instead of a station: per page the declared character set's label in hex, or
// "-" when the page declares none.

#include "lookup/declared_charset.h"
#include "lookup/schedule_parser.h"

#include <cstdio>
#include <iostream>
#include <string>

namespace {

std::string hex(std::string_view text)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    for (const char c : text) {
        out += kDigits[static_cast<unsigned char>(c) >> 4];
        out += kDigits[static_cast<unsigned char>(c) & 15];
    }
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: parse_probe STATION|--charset < pages\n";
        return 2;
    }
    std::ios::sync_with_stdio(false);
    const bool charset = std::string_view(argv[1]) == "--charset";
    for (std::string line; std::getline(std::cin, line);) {
        std::string page(std::stoul(line), '\0');
        if (!std::cin.read(page.data(), static_cast<std::streamsize>(page.size())))
            return 1;
        if (charset) {
            const QByteArray label = ostrel::page_declared_charset(QByteArrayView(page.data(), qsizetype(page.size())));
            std::cout << (label.isEmpty() ? "-" : hex(label.toStdString())) << '\n';
            continue;
        }
        const ostrel::ParseResult result = ostrel::parse_schedule_page(page, argv[1]);
        switch (result.outcome) {
        case ostrel::ParseOutcome::NoTable:
            std::cout << "notable\n";
            continue;
        case ostrel::ParseOutcome::Failed:
            std::cout << "failed\n";
            continue;
        case ostrel::ParseOutcome::Parsed:
            break;
        }
        std::cout << "parsed " << result.records.size() << '\n';
        for (const ostrel::TrainRecord& record : result.records) {
            const auto texts = ostrel::fields(record);
            for (std::size_t i = 0; i < texts.size(); ++i)
                std::cout << (i ? "\t" : "") << hex(texts[i]);
            std::cout << '\n';
        }
    }
    return 0;
}
