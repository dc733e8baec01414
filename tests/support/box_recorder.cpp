// SPDX-License-Identifier: MIT
#include "support/box_recorder.h"

namespace ostrel::testing {

BoxRecorder::BoxRecorder()
{
    message_box::set_handler([this](const Box& box) {
        boxes_.append(box);
        return box.kind == BoxKind::Question ? answer_ : true;
    });
}

BoxRecorder::~BoxRecorder()
{
    message_box::set_handler({});
}

} // namespace ostrel::testing
