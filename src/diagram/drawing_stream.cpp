// SPDX-License-Identifier: MIT
#include "diagram/drawing_stream.h"

#include <QDataStream>
#include <QIODevice>

namespace ostrel::diagram {

namespace {

// Writes a drawing to a QDataStream and reads it back field by field, so each pair of operators
// must name the same fields in the same order and widths. drawing_bytes puts the magic number
// first, then the fixed fields, then grid, texts and trains; drawing_from_bytes takes them in that
// order. Lists travel as a 32-bit count followed by their items. read_all answers with a bool,
// while an item's operator can report a fault only through the stream's status.
constexpr quint32 kMagic = 0x4F53444D; // "OSDM"
// Counts past this are not a drawing the parent made.
constexpr quint32 kMostItems = 50'000'000;

QDataStream& operator<<(QDataStream& out, const DrawnText& text)
{
    // The casts fix the width of each field in the bytes, whatever type the struct uses.
    return out << text.at << text.text << text.size << quint8(text.anchor) << quint32(text.colour) << text.bold;
}

QDataStream& operator>>(QDataStream& in, DrawnText& text)
{
    quint8 anchor = 0;
    quint32 colour = 0;
    in >> text.at >> text.text >> text.size >> anchor >> colour >> text.bold;
    // A byte above End's value is read as End, so no unnamed enumerator comes out.
    text.anchor = static_cast<Anchor>(std::min<quint8>(anchor, quint8(Anchor::End)));
    text.colour = colour;
    return in;
}

QDataStream& operator<<(QDataStream& out, const DrawnLine& line)
{
    return out << line.from << line.to << line.width << quint32(line.colour);
}

QDataStream& operator>>(QDataStream& in, DrawnLine& line)
{
    quint32 colour = 0;
    in >> line.from >> line.to >> line.width >> colour;
    line.colour = colour;
    return in;
}

// Declared ahead of the templates because ordinary lookup in them sees only earlier names, and
// argument-dependent lookup does not reach into the unnamed namespace.
QDataStream& operator<<(QDataStream& out, const DrawnTrain& train);
QDataStream& operator>>(QDataStream& in, DrawnTrain& train);

template <typename T> void write_all(QDataStream& out, const std::vector<T>& items)
{
    out << quint32(items.size());
    for (const T& item : items)
        out << item;
}

template <typename T> bool read_all(QDataStream& in, std::vector<T>& items)
{
    quint32 count = 0;
    in >> count;
    if (in.status() != QDataStream::Ok || count > kMostItems)
        return false;
    // Grown as read, so a count the bytes cannot back asks for no memory.
    items.clear();
    for (quint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        T item;
        in >> item;
        items.push_back(std::move(item));
    }
    return in.status() == QDataStream::Ok;
}

QDataStream& operator<<(QDataStream& out, const DrawnTrain& train)
{
    out << quint64(train.train) << train.numbers << quint32(train.colour) << quint32(train.paths.size());
    for (const std::vector<QPointF>& path : train.paths)
        write_all(out, path);
    write_all(out, train.labels);
    return out;
}

QDataStream& operator>>(QDataStream& in, DrawnTrain& train)
{
    quint64 index = 0;
    quint32 colour = 0;
    quint32 paths = 0;
    in >> index >> train.numbers >> colour >> paths;
    train.train = index;
    train.colour = colour;
    if (paths > kMostItems) {
        // An operator has no result to refuse with; the status makes the enclosing read_all stop
        // and return false.
        in.setStatus(QDataStream::ReadCorruptData);
        return in;
    }
    train.paths.clear();
    for (quint32 i = 0; i < paths; ++i) {
        if (!read_all(in, train.paths.emplace_back()))
            return in;
    }
    if (!read_all(in, train.labels))
        in.setStatus(QDataStream::ReadCorruptData);
    return in;
}

} // namespace

QByteArray drawing_bytes(const DiagramDrawing& drawing)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // Must equal the version set in drawing_from_bytes, since the encoding of Qt types depends on
    // it.
    out.setVersion(QDataStream::Qt_6_4);
    out << kMagic << drawing.title << drawing.size << drawing.plot << quint32(drawing.background)
        << drawing.train_width;
    write_all(out, drawing.grid);
    write_all(out, drawing.texts);
    write_all(out, drawing.trains);
    return bytes;
}

std::optional<DiagramDrawing> drawing_from_bytes(const QByteArray& bytes)
{
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_6_4);
    quint32 magic = 0;
    quint32 background = 0;
    DiagramDrawing drawing;
    in >> magic;
    // Input too short for a magic number leaves 0 here and is refused as well.
    if (magic != kMagic)
        return std::nullopt;
    in >> drawing.title >> drawing.size >> drawing.plot >> background >> drawing.train_width;
    drawing.background = background;
    // A failed read of the fixed fields stays in the status, so the first read_all catches it.
    // Bytes left over after the trains also refuse the drawing.
    if (!read_all(in, drawing.grid) || !read_all(in, drawing.texts) || !read_all(in, drawing.trains) || !in.atEnd())
        return std::nullopt;
    return drawing;
}

} // namespace ostrel::diagram
