// SPDX-License-Identifier: MIT
#include "export/pending_files.h"

#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A remover (the interrupt handler, on a thread of its own) sweeps the registry while the writer's files come and go.
// Reading a slot that is being refilled would remove a path made of two paths' pieces: files named like that wait
// here to be wrongly removed.
TEST(PendingFiles, ARemoverNeverReadsAPathBeingReplaced)
{
    QTemporaryDir folder;
    const fs::path dir = folder.path().toStdString();
    constexpr int length = 200;
    const std::string a(length, 'a');
    const std::string b(length, 'b');
    std::vector<fs::path> torn;
    for (int cut = 1; cut < length; ++cut) {
        torn.push_back(dir / (std::string(cut, 'b') + std::string(length - cut, 'a')));
        torn.push_back(dir / (std::string(cut, 'a') + std::string(length - cut, 'b')));
    }
    for (const fs::path& path : torn)
        std::ofstream(path) << "kept";

    std::atomic<bool> stop{false};
    std::thread writer([&] {
        ostrel::PendingFile file;
        while (!stop) {
            file.set(dir / a);
            file.set(dir / b);
        }
    });
    std::thread remover([&] {
        while (!stop)
            ostrel::remove_pending_files();
    });
    const auto all_kept = [&] {
        return std::all_of(torn.begin(), torn.end(), [](const fs::path& path) { return fs::exists(path); });
    };
    for (auto waited = 0ms; waited < 3s && all_kept(); waited += 50ms)
        std::this_thread::sleep_for(50ms);
    stop = true;
    writer.join();
    remover.join();
    EXPECT_TRUE(all_kept());
}
