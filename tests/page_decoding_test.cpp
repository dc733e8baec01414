// SPDX-License-Identifier: MIT
#include "lookup/page_decoding.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <random>

using ostrel::decode_page;

namespace {

// "北京镕": 镕 is in GBK but not in GB2312.
const QByteArray kUtf8 = "\xE5\x8C\x97\xE4\xBA\xAC\xE9\x95\x95";
const QByteArray kGbk = "\xB1\xB1\xBE\xA9\xE9\x46";

QByteArray page(const QByteArray& head, const QByteArray& text)
{
    return "<html><head>" + head + "</head><body><td>" + text + "</td></body></html>";
}

QByteArray utf8_page(const QByteArray& head = {})
{
    return page(head, kUtf8);
}

} // namespace

TEST(PageDecoding, PicksTheCharacterSetByMarkHeaderDeclarationThenContent)
{
    const QByteArray gbk_meta = R"(<meta charset="gbk">)";
    const QByteArray gb2312_http_equiv = R"(<META HTTP-EQUIV="Content-Type" CONTENT="text/html; charset=gb2312">)";
    const QByteArray utf8_meta = R"(<meta charset=utf-8>)";
    const QByteArray far_meta = "<style>" + QByteArray(5000, ' ') + "</style>" + gbk_meta;
    const struct {
        const char* what;
        QByteArray body;
        QByteArray content_type;
        QByteArray expected;
    } cases[] = {
        {"UTF-8 in the header", utf8_page(), "text/html; charset=utf-8", utf8_page()},
        {"GBK in the header", page({}, kGbk), "text/html; charset=GBK", utf8_page()},
        {"quoted, upper case, extra parameters", page({}, kGbk), R"(text/html;Charset="gbk"; q=1)", utf8_page()},
        {"GB2312 label read as its superset", page({}, kGbk), "text/html; charset=gb2312", utf8_page()},
        {"Latin-1 in the header", "caf\xE9", "text/plain; charset=ISO-8859-1", "caf\xC3\xA9"},
        {"header beats page", page(gbk_meta, kUtf8), "text/html; charset=utf-8", utf8_page(gbk_meta)},
        {"meta charset", page(gbk_meta, kGbk), "text/html", utf8_page(gbk_meta)},
        {"http-equiv", page(gb2312_http_equiv, kGbk), {}, utf8_page(gb2312_http_equiv)},
        {"unknown header name, page declares", page(gbk_meta, kGbk), "text/html; charset=x-nonesuch",
         utf8_page(gbk_meta)},
        {"undeclared UTF-8", utf8_page(), "text/html", utf8_page()},
        {"undeclared GBK", page({}, kGbk), {}, utf8_page()},
        {"unknown names everywhere", page(R"(<meta charset="klingon">)", kGbk), "text/html; charset=elvish",
         utf8_page(R"(<meta charset="klingon">)")},
        {"declaration past 4 KiB is not read", page(far_meta, kUtf8), {}, utf8_page(far_meta)},
        {"meta claiming UTF-16 on an ASCII page",
         page(R"(<meta charset="utf-16">)", kUtf8),
         {},
         utf8_page(R"(<meta charset="utf-16">)")},
        {"UTF-8 mark is dropped", "\xEF\xBB\xBF" + utf8_page(), {}, utf8_page()},
        {"UTF-8 mark beats a GBK header", "\xEF\xBB\xBF" + utf8_page(), "text/html; charset=gbk", utf8_page()},
        {"UTF-16LE mark", QByteArray("\xFF\xFE\x17\x53\xAC\x4E", 6), {}, "\xE5\x8C\x97\xE4\xBA\xAC"},
        {"UTF-16BE mark", QByteArray("\xFE\xFF\x53\x17\x4E\xAC", 6), "text/html; charset=gbk",
         "\xE5\x8C\x97\xE4\xBA\xAC"},
        {"bad bytes under a declared UTF-8", "a\xB1\xB1z", "text/html; charset=utf-8", "a\xEF\xBF\xBD\xEF\xBF\xBDz"},
        {"empty body", {}, {}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(decode_page(c.body, c.content_type), c.expected) << c.what;
}

TEST(PageDecoding, ValidUtf8IsReturnedWithoutConverting)
{
    const QByteArray body = utf8_page();
    EXPECT_EQ(decode_page(body, {}).constData(), body.constData());
    EXPECT_EQ(decode_page(body, "text/html; charset=UTF-8").constData(), body.constData());
}

// Found by fuzzing: a page cut inside its last character was once handed on as it came, and the parser refused it.
TEST(PageDecoding, ACharacterCutOffAtTheEndDecodesToAReplacementCharacter)
{
    const QByteArray replacement = "\xEF\xBF\xBD";
    const struct {
        const char* name;
        QByteArray body;
        QByteArray content_type;
        QByteArray expected;
    } cases[] = {
        {"undeclared", "<p>北京</p>\xE5\x8C", {}, "<p>北京</p>" + replacement + replacement},
        {"declared UTF-8", "ab\xE5", "text/html; charset=utf-8", "ab" + replacement},
        {"UTF-8 mark",
         "\xEF\xBB\xBF"
         "ab\xE5",
         {},
         "ab" + replacement},
        {"UTF-16 mark, odd length", QByteArray("\xFF\xFE\x17\x53\xAC", 5), {}, "北" + replacement},
    };
    for (const auto& c : cases)
        EXPECT_EQ(decode_page(c.body, c.content_type), c.expected) << c.name;
}

// A long page is converted in pieces: none may be lost, nor a character whose two UTF-16 halves fall on both
// sides of a piece's end.
TEST(PageDecoding, ALongPageInALegacySetDecodesWhole)
{
    const QByteArray gbk_text = QByteArray("\xB1\xB1\xBE\xA9").repeated(40000);
    EXPECT_EQ(decode_page(gbk_text, "text/html; charset=GBK"), QByteArray("北京").repeated(40000));

    // U+20000, four bytes in GB18030 and two halves in UTF-16, after every possible offset from a piece's end.
    const QByteArray wide_character = "\x95\x32\x82\x36";
    for (const int offset : {16381, 16382, 16383, 16384}) {
        const QByteArray body = QByteArray(offset, 'a') + wide_character.repeated(20000);
        EXPECT_EQ(decode_page(body, "text/html; charset=GB18030"),
                  QByteArray(offset, 'a') + QByteArray("\xF0\xA0\x80\x80").repeated(20000))
            << offset;
    }
}

// UTF-8 is checked in pieces: a valid character may not be taken for a broken one where a piece ends, nor a broken
// one for valid, wherever it falls in a long page.
TEST(PageDecoding, ALongUtf8PageIsCheckedWhole)
{
    const QByteArray replacement = "\xEF\xBF\xBD";
    const QByteArray wide = "\xF0\xA0\x80\x80"; // U+20000
    for (int offset = 8180; offset <= 8200; ++offset) {
        const QByteArray before(offset, 'a');
        const QByteArray after(9000, 'z');
        const QByteArray valid = before + wide + after;
        EXPECT_EQ(decode_page(valid, "text/html; charset=utf-8").constData(), valid.constData()) << offset;
        EXPECT_EQ(decode_page(valid, {}).constData(), valid.constData()) << offset;
        EXPECT_EQ(decode_page(before + "\xE5\x8C" + after, "text/html; charset=utf-8"),
                  before + replacement + replacement + after)
            << offset;
        EXPECT_EQ(decode_page(before + "\x80\x80\x80\x80\x80" + after, "text/html; charset=utf-8"),
                  before + replacement.repeated(5) + after)
            << offset;
        // Undeclared, one broken character anywhere means the page is not UTF-8; cut off at the end it still is.
        const QByteArray broken = before + "\xC3\xA9\x80" + after;
        EXPECT_EQ(decode_page(broken, {}), decode_page(broken, "text/html; charset=GB18030")) << offset;
        EXPECT_EQ(decode_page(valid + "\xE5\x8C", {}), valid + replacement + replacement) << offset;
    }
}

// The declaration is found by hand as the expression below finds it; heads made of the pieces that matter, in any
// order, must agree with it.
TEST(PageDecoding, TheDeclaredCharsetIsTheOneTheExpressionFinds)
{
    const QRegularExpression declaration(QStringLiteral(R"(<meta\b[^>]*?charset\s*=\s*["']?\s*([\w.:+-]+))"),
                                         QRegularExpression::CaseInsensitiveOption);
    const auto expected = [&declaration](const QByteArray& head) {
        return declaration.match(QString::fromLatin1(head.first(std::min<qsizetype>(head.size(), 4096))))
            .captured(1)
            .toLatin1();
    };
    const QByteArray fixed[] = {
        R"(<meta charset="gbk">)",
        R"(<META HTTP-EQUIV="Content-Type" CONTENT="text/html; charset=gb2312">)",
        "<meta charset = ' utf-8 '>",
        "<metadata charset=gbk>",
        "<meta>charset=gbk",
        "<meta name=x><meta charset=big5>",
        "<meta charset=>x<meta charset=koi8-r>",
        "<meta\tcharset\v=\fx-user+defined:1.0_a",
        "<meta content='charset=\"\"' charset=shift_jis>",
        "<meta charset=\"\xA0utf-8\">",
        QByteArray("<meta charset=\0gbk", 18),
        QByteArray(4090, ' ') + "<meta charset=gbk>",
        QByteArray(4080, ' ') + "<meta charset=gbk>",
    };
    for (const QByteArray& head : fixed)
        EXPECT_EQ(ostrel::page_declared_charset(head), expected(head)) << head.toStdString();

    const QByteArray pieces[] = {"<meta", "<META", "<Meta", "<metadata", "<meta-", " charset", "CharSet", "charset",
                                 "=",     " = ",   "\"",    "'",         "utf-8", "GBK",     ">",       " ",
                                 "\t",    "\v",    "x",     "_",         ".:+-",  "\xA0",   "\x85",    "\xC3\xA9",
                                 "<",     "content=\"text/html;", QByteArray("\0", 1)};
    std::mt19937 random(20261215);
    std::uniform_int_distribution<std::size_t> piece(0, std::size(pieces) - 1);
    std::uniform_int_distribution<int> length(1, 14);
    for (int i = 0; i < 30000; ++i) {
        QByteArray head;
        for (int n = length(random); n > 0; --n)
            head += pieces[piece(random)];
        ASSERT_EQ(ostrel::page_declared_charset(head), expected(head)) << head.toStdString();
    }
}
