// SPDX-License-Identifier: MIT
#include "export/package_check.h"

#include "export/zip_device.h"

#include <QFile>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <limits>
#include <memory>

namespace ostrel {

namespace {

struct ContextFree {
    void operator()(xmlParserCtxt* context) const { xmlFreeParserCtxt(context); }
};

// The current part read whole, its checksum confirmed by minizip; nothing when that fails.
std::optional<QByteArray> read_part(unzFile zip, ZPOS64_T size)
{
    if (size > ZPOS64_T(std::numeric_limits<int>::max()) || unzOpenCurrentFile(zip) != UNZ_OK)
        return std::nullopt;
    QByteArray bytes(static_cast<qsizetype>(size), Qt::Uninitialized);
    qsizetype filled = 0;
    int read = 0;
    while (filled < bytes.size() &&
           (read = unzReadCurrentFile(zip, bytes.data() + filled, static_cast<unsigned>(bytes.size() - filled))) > 0)
        filled += read;
    const bool whole = filled == bytes.size() && read >= 0;
    if (unzCloseCurrentFile(zip) != UNZ_OK || !whole)
        return std::nullopt;
    return bytes;
}

bool is_xml(const QString& part)
{
    return part.endsWith(QLatin1String(".xml")) || part.endsWith(QLatin1String(".rels")) ||
           part.endsWith(QLatin1String(".vml"));
}

// The parts libxlsxwriter writes from its own texts and numbers alone, with nothing Ostrel gives it in them: the
// sheets (cell references, the shared strings' indexes, widths, formulas Ostrel makes), the notes' drawings (their
// places), the theme, the styles (colours, fonts of its own, number formats Ostrel makes), the content types, the
// relationships and the core properties (dates). The sheets and drawings are the bulk of every package. Any other
// part, and every unknown one, may carry a given text: shared strings, notes, sheet names, charts.
bool holds_no_given_text(const QString& part)
{
    return part.startsWith(QLatin1String("xl/worksheets/sheet")) || part.startsWith(QLatin1String("xl/drawings/vml")) ||
           part.startsWith(QLatin1String("xl/theme/")) || part == QLatin1String("xl/styles.xml") ||
           part == QLatin1String("[Content_Types].xml") || part.endsWith(QLatin1String(".rels")) ||
           part == QLatin1String("docProps/core.xml");
}

bool needs_parse(const QString& part, PartStore store)
{
    return is_xml(part) && (store != PartStore::memory || !holds_no_given_text(part));
}

// The first part that does not read back whole and well formed (empty when the package itself does not open);
// nothing when all do.
std::optional<QString> damaged_part(const QString& path, PartStore store)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    // One read of the size the file has: readAll() grows its buffer a block at a time.
    QByteArray package(file.size(), Qt::Uninitialized);
    if (file.read(package.data(), package.size()) != package.size())
        return QString();
    ZipBytes in_memory{std::span<const char>(package.constData(), static_cast<std::size_t>(package.size()))};
    const ZipReader zip = open_zip(in_memory);
    if (!zip)
        return QString();
    bool saw_sheet = false;
    for (int step = unzGoToFirstFile(zip.get()); step == UNZ_OK; step = unzGoToNextFile(zip.get())) {
        unz_file_info64 info;
        char name[256] = {};
        if (unzGetCurrentFileInfo64(zip.get(), &info, name, sizeof name - 1, nullptr, 0, nullptr, 0) != UNZ_OK)
            return QString();
        const QString part = QString::fromUtf8(name);
        const std::optional<QByteArray> bytes = read_part(zip.get(), info.uncompressed_size);
        if (!bytes ||
            (needs_parse(part, store) && !well_formed_xml(std::string_view(bytes->constData(), bytes->size()))))
            return part;
        saw_sheet = saw_sheet || part == QLatin1String("xl/worksheets/sheet1.xml");
    }
    if (!saw_sheet)
        return QStringLiteral("xl/worksheets/sheet1.xml");
    return std::nullopt;
}

} // namespace

// libxml2's parse with a handler of no callbacks: no document and no tree, but every check of a strict parse, so a
// part the strict parse refuses is refused here too. Of libxml2's ways to tell well-formedness (a tree, a document
// with no elements, a reader, a push parser, SAX1), this one counts the fewest instructions.
bool well_formed_xml(std::string_view xml)
{
    if (xml.size() > std::size_t(std::numeric_limits<int>::max()))
        return false;
    const std::unique_ptr<xmlParserCtxt, ContextFree> context(
        xmlCreateMemoryParserCtxt(xml.data(), static_cast<int>(xml.size())));
    if (!context)
        return false;
    *context->sax = xmlSAXHandler{};
    context->sax->initialized = XML_SAX2_MAGIC;
    xmlCtxtUseOptions(context.get(), XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_HUGE);
    return xmlParseDocument(context.get()) == 0 && context->wellFormed;
}

std::optional<std::string> check_workbook_package(const QString& path, const QString& file_name, PartStore store)
{
    if (store == PartStore::memory_failed)
        return QStringLiteral("工作簿未能完整写入（内存不足）: '%1'").arg(file_name).toStdString();
    const std::optional<QString> part = damaged_part(path, store);
    if (!part)
        return std::nullopt;
    const QString where = part->isEmpty() ? QString() : QStringLiteral("（%1）").arg(*part);
    return QStringLiteral("工作簿未能完整写入%1，请检查磁盘空间: '%2'").arg(where, file_name).toStdString();
}

} // namespace ostrel
