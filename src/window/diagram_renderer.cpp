// SPDX-License-Identifier: MIT
#include "window/diagram_renderer.h"

#include <QPainter>

namespace ostrel {

void paint_frame(DiagramFrame& frame, picture::TextCache& cache)
{
    QPainter painter(&frame.image);
    painter.translate(-frame.offset);
    const QSizeF size = frame.image.deviceIndependentSize();
    picture::paint_diagram(painter, *frame.drawing, {frame.highlighted, QRectF(frame.offset, size), &cache});
}

DiagramRenderer::DiagramRenderer(QObject* receiver, std::function<void(DiagramFrame)> done)
    : receiver_(receiver), done_(std::move(done)), thread_(QThread::create([this] { run(); }))
{
    thread_->start();
}

DiagramRenderer::~DiagramRenderer()
{
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_->wait();
}

void DiagramRenderer::request(DiagramFrame frame)
{
    {
        const std::lock_guard lock(mutex_);
        waiting_ = std::move(frame);
    }
    wake_.notify_one();
}

void DiagramRenderer::run()
{
    // The thread's own: QStaticText is laid out for the thread that draws it.
    picture::TextCache cache;
    std::uint64_t texts = 0;
    for (;;) {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [this] { return stopping_ || waiting_; });
        if (stopping_)
            return;
        DiagramFrame frame = std::move(*waiting_);
        waiting_.reset();
        lock.unlock();
        if (frame.texts != texts) {
            cache.clear();
            texts = frame.texts;
        }
        paint_frame(frame, cache);
        // Queued to the receiver's thread, and dropped there with it if it is gone by then.
        QMetaObject::invokeMethod(
            receiver_, [done = done_, frame = std::move(frame)]() mutable { done(std::move(frame)); },
            Qt::QueuedConnection);
    }
}

} // namespace ostrel
