// SPDX-License-Identifier: MIT
// Response bytes through decoding, parsing and classing, as the window would take them.
// Input: the declared charset, a line break, the station name, a line break, then the body. Without line breaks the
// whole input is the body, sent with no charset.

#include "lookup/page_decoding.h"
#include "lookup/schedule_parser.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QStringDecoder>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

// A finding: libFuzzer keeps the input that got here.
void require(bool condition, const char* what)
{
    if (condition)
        return;
    std::fprintf(stderr, "page_fuzzer: %s\n", what);
    std::abort();
}

bool strict_utf8(std::string_view text)
{
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    [[maybe_unused]] const QString decoded = decoder.decode(QByteArrayView(text.data(), qsizetype(text.size())));
    return !decoder.hasError();
}

std::string_view take_line(std::string_view& input)
{
    const std::size_t end = input.find('\n');
    if (end == std::string_view::npos)
        return {};
    const std::string_view line = input.substr(0, end);
    input.remove_prefix(end + 1);
    return line;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::string_view charset = take_line(input);
    const std::string_view station = take_line(input);
    if (!strict_utf8(station))
        return -1; // the entry only ever gives UTF-8

    QByteArray content_type = "text/html";
    if (!charset.empty())
        content_type += "; charset=" + QByteArray(charset.data(), qsizetype(charset.size()));
    const QByteArray page = ostrel::decode_page(QByteArray(input.data(), qsizetype(input.size())), content_type);
    // Anything else would fail the whole query on a page that is merely oddly encoded.
    require(strict_utf8(std::string_view(page.constData(), std::size_t(page.size()))), "decoded page is not UTF-8");

    const ostrel::ParseResult result =
        ostrel::parse_schedule_page(std::string_view(page.constData(), std::size_t(page.size())), station);
    switch (result.outcome) {
    case ostrel::ParseOutcome::NoTable:
        require(result.records.empty(), "records without a table");
        return 0;
    case ostrel::ParseOutcome::Failed:
        require(result.records.empty(), "records from a failed parse");
        require(!result.error.empty(), "a failed parse without a reason");
        return 0;
    case ostrel::ParseOutcome::Parsed:
        break;
    }
    for (const ostrel::TrainRecord& record : result.records) {
        for (const std::string_view field : ostrel::fields(record)) {
            require(strict_utf8(field), "a field is not UTF-8");
            require(ostrel::trim_unicode_space(field) == field, "a field is not trimmed");
        }
        const std::string_view expected_type = record.start_station == station ? ostrel::kStartingTrain
                                               : record.end_station == station ? ostrel::kEndingTrain
                                                                               : ostrel::kPassingTrain;
        require(record.train_type == expected_type, "a train is classed wrongly");
    }
    return 0;
}
