// SPDX-License-Identifier: MIT
#pragma once

#include "window/message_box.h"

#include <QList>

namespace ostrel::testing {

// Records every box instead of showing it; questions and offers get the answer set beforehand.
class BoxRecorder {
public:
    BoxRecorder();
    ~BoxRecorder();
    BoxRecorder(const BoxRecorder&) = delete;
    BoxRecorder& operator=(const BoxRecorder&) = delete;

    void set_next_answer(bool ok) { answer_ = ok; }
    // The index of the choice an offer is answered with; -1 closes it.
    void set_next_choice(int choice) { choice_ = choice; }
    const QList<Box>& boxes() const { return boxes_; }
    void clear() { boxes_.clear(); }

private:
    QList<Box> boxes_;
    bool answer_ = false;
    int choice_ = -1;
};

} // namespace ostrel::testing
