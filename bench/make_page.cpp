// SPDX-License-Identifier: MIT
#include "page_generator.h"

#include <QFile>
#include <QString>
#include <iostream>
#include <string>

// Writes a generated station page to a file, for timing ostrel-cli --page and other tools on the same bytes.
int main(int argc, char** argv)
{
    if (argc != 4 && argc != 5) {
        std::cerr << "usage: ostrel-make-page TRAINS utf8|gbk OUT_FILE [DUPLICATE_SHARE]\n"
                     "  the page is the search page of the station "
                  << ostrel::bench::kPageStation << "\n";
        return 2;
    }
    ostrel::bench::PageOptions options;
    try {
        // stoi and stod throw both for text that is not a number and for values out of range, and
        // both end in the usage exit code 2. Without a fifth argument the share keeps the default
        // from PageOptions.
        options.trains = std::stoi(argv[1]);
        if (argc == 5)
            options.duplicate_share = std::stod(argv[4]);
    } catch (const std::exception&) {
        std::cerr << "TRAINS and DUPLICATE_SHARE must be numbers\n";
        return 2;
    }
    const std::string encoding = argv[2];
    // Checked before the output is opened, so a misspelt encoding leaves an existing file
    // untouched. The match is exact and lower case.
    if (encoding != "utf8" && encoding != "gbk") {
        std::cerr << "encoding must be utf8 or gbk\n";
        return 2;
    }
    options.encoding = encoding == "gbk" ? ostrel::bench::PageEncoding::Gbk : ostrel::bench::PageEncoding::Utf8;
    try {
        // The page is complete before the file is truncated, so a generator that throws does not
        // cost the old file.
        const QByteArray page = ostrel::bench::generate_page(options);
        QFile file(QString::fromLocal8Bit(argv[3]));
        // A short write counts as a failure too.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(page) != page.size()) {
            std::cerr << "cannot write " << argv[3] << ": " << file.errorString().toStdString() << "\n";
            return 1;
        }
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
    return 0;
}
