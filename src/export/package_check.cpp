// SPDX-License-Identifier: MIT
#include "export/package_check.h"

#include <QFile>
#include <libxml/parser.h>
#include <limits>
#include <memory>
#include <type_traits>
#include <unzip.h>

namespace ostrel {

namespace {

// minizip reads through QFile, which opens any file name on every platform.
voidpf ZCALLBACK open_file(voidpf, const void* file, int)
{
    return const_cast<void*>(file);
}

uLong ZCALLBACK read_file(voidpf, voidpf file, void* buffer, uLong size)
{
    const qint64 read = static_cast<QFile*>(file)->read(static_cast<char*>(buffer), static_cast<qint64>(size));
    return read > 0 ? static_cast<uLong>(read) : 0;
}

ZPOS64_T ZCALLBACK tell_file(voidpf, voidpf file)
{
    return static_cast<ZPOS64_T>(static_cast<QFile*>(file)->pos());
}

long ZCALLBACK seek_file(voidpf, voidpf file, ZPOS64_T offset, int origin)
{
    auto* f = static_cast<QFile*>(file);
    const qint64 base = origin == ZLIB_FILEFUNC_SEEK_CUR ? f->pos() : origin == ZLIB_FILEFUNC_SEEK_END ? f->size() : 0;
    return f->seek(base + static_cast<qint64>(offset)) ? 0 : -1;
}

int ZCALLBACK close_file(voidpf, voidpf)
{
    return 0;
}

int ZCALLBACK file_error(voidpf, voidpf file)
{
    return static_cast<QFile*>(file)->error() == QFileDevice::NoError ? 0 : 1;
}

struct UnzipClose {
    void operator()(unzFile zip) const { unzClose(zip); }
};

struct DocumentFree {
    void operator()(xmlDoc* document) const { xmlFreeDoc(document); }
};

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

// A strict parse that builds no elements: a sheet's tree would take many times the sheet's size in memory and most
// of the check's time, and only whether the part is well formed matters. The document and its declarations are
// still built, so entities resolve as in a full parse.
bool well_formed(const QByteArray& xml, const char* name)
{
    const std::unique_ptr<xmlParserCtxt, ContextFree> context(xmlNewParserCtxt());
    if (!context)
        return false;
    xmlSAXHandler& sax = *context->sax;
    sax.startElementNs = nullptr;
    sax.endElementNs = nullptr;
    sax.startElement = nullptr;
    sax.endElement = nullptr;
    sax.characters = nullptr;
    sax.cdataBlock = nullptr;
    sax.ignorableWhitespace = nullptr;
    sax.comment = nullptr;
    sax.processingInstruction = nullptr;
    sax.reference = nullptr;
    const std::unique_ptr<xmlDoc, DocumentFree> document(
        xmlCtxtReadMemory(context.get(), xml.constData(), static_cast<int>(xml.size()), name, nullptr,
                          XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_HUGE));
    return document != nullptr;
}

// The first part that does not read back whole and well formed (empty when the package itself does not open);
// nothing when all do.
std::optional<QString> damaged_part(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    zlib_filefunc64_def functions{open_file, read_file, nullptr, tell_file, seek_file, close_file, file_error, nullptr};
    const std::unique_ptr<std::remove_pointer_t<unzFile>, UnzipClose> zip(unzOpen2_64(&file, &functions));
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
        const bool is_xml = part.endsWith(QLatin1String(".xml")) || part.endsWith(QLatin1String(".rels"));
        if (!bytes || (is_xml && !well_formed(*bytes, name)))
            return part;
        saw_sheet = saw_sheet || part == QLatin1String("xl/worksheets/sheet1.xml");
    }
    if (!saw_sheet)
        return QStringLiteral("xl/worksheets/sheet1.xml");
    return std::nullopt;
}

} // namespace

std::optional<std::string> check_workbook_package(const QString& path, const QString& file_name)
{
    const std::optional<QString> part = damaged_part(path);
    if (!part)
        return std::nullopt;
    const QString where = part->isEmpty() ? QString() : QStringLiteral("（%1）").arg(*part);
    return QStringLiteral("工作簿未能完整写入%1，请检查磁盘空间: '%2'").arg(where, file_name).toStdString();
}

} // namespace ostrel
