// SPDX-License-Identifier: MIT
#include "archive/archive.h"

#include <QString>
#include <algorithm>
#include <chrono>
#include <ctime>
#include <iostream>
#include <string>
#include <vector>

// Times Archive::open on a file as the window's keeper and ostrel-cli open it, a number of times (the file stays in
// the page cache after the first), and prints each time and the median in milliseconds. The processor time beside
// each tells a busy machine's waiting from the open's own work.
int main(int argc, char** argv)
{
    if (argc != 2 && argc != 3) {
        std::cerr << "usage: ostrel-time-archive-open ARCHIVE [TIMES]\n";
        return 2;
    }
    int times = 5;
    try {
        if (argc == 3)
            times = std::max(1, std::stoi(argv[2]));
    } catch (const std::exception&) {
        std::cerr << "TIMES must be a number\n";
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    std::vector<double> milliseconds;
    for (int i = 0; i < times; ++i) {
        QString notice;
        const std::clock_t cpu_start = std::clock();
        const auto start = std::chrono::steady_clock::now();
        const std::unique_ptr<ostrel::Archive> archive = ostrel::Archive::open(path, notice);
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        const double cpu = 1000.0 * double(std::clock() - cpu_start) / CLOCKS_PER_SEC;
        if (!archive || !notice.isEmpty()) {
            std::cerr << "open: " << notice.toStdString() << "\n";
            return 1;
        }
        milliseconds.push_back(took.count());
        std::cout << took.count() << " ms (" << cpu << " ms of processor time)\n";
    }
    std::sort(milliseconds.begin(), milliseconds.end());
    std::cout << "median " << milliseconds[milliseconds.size() / 2] << " ms\n";
    return 0;
}
