// SPDX-License-Identifier: MIT
#pragma once

#include "window/message_box.h"

#include <QList>

namespace ostrel::testing {

// Records every box instead of showing it; questions get the answer set beforehand.
class BoxRecorder {
public:
    BoxRecorder();
    ~BoxRecorder();
    BoxRecorder(const BoxRecorder&) = delete;
    BoxRecorder& operator=(const BoxRecorder&) = delete;

    void set_next_answer(bool ok) { answer_ = ok; }
    const QList<Box>& boxes() const { return boxes_; }
    void clear() { boxes_.clear(); }

private:
    QList<Box> boxes_;
    bool answer_ = false;
};

} // namespace ostrel::testing
