// SPDX-License-Identifier: MIT
#include "support/box_recorder.h"

namespace ostrel::testing {

BoxRecorder::BoxRecorder()
{
    message_box::set_handler([this](const Box& box) {
        boxes_.append(box);
        if (box.kind == BoxKind::Offer)
            return choice_;
        return box.kind == BoxKind::Question ? int(answer_) : 1;
    });
}

BoxRecorder::~BoxRecorder()
{
    message_box::set_handler({});
}

} // namespace ostrel::testing
