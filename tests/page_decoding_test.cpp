// SPDX-License-Identifier: MIT
#include "lookup/page_decoding.h"

#include <gtest/gtest.h>

using ostrel::decode_page;

namespace {

// "北京镕": 镕 is in GBK but not in GB2312.
const QByteArray kUtf8 = "\xE5\x8C\x97\xE4\xBA\xAC\xE9\x95\x95";
// Two bytes per character. The last one's second byte, 0x46, lies below the 0xA1 where GB2312's
// second bytes begin, so a strict GB2312 decoder would not accept it. It is written as \x46
// because a plain F would be read as part of the escape before it.
const QByteArray kGbk = "\xB1\xB1\xBE\xA9\xE9\x46";

// Inputs and expectations are built by the same helper, so they differ only in the encoding of the
// text. A declaration in the head must come through unchanged, even when it no longer names the
// encoding of the result.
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
    const QByteArray commented_gb2312 =
        R"(<!--<meta http-equiv="Content-Type" content="text/html; charset=gb2312">--><meta charset="utf-8">)";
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
        {"a declaration in a comment counts for nothing", page(commented_gb2312, kUtf8), "text/html",
         utf8_page(commented_gb2312)},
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
    // EXPECT_EQ on two char pointers compares addresses, not text. Equal addresses mean that the
    // result shares the input's buffer; a copy with the same bytes would fail.
    EXPECT_EQ(decode_page(body, {}).constData(), body.constData());
    EXPECT_EQ(decode_page(body, "text/html; charset=UTF-8").constData(), body.constData());
}

// Found by fuzzing: a page cut inside its last character was once handed on as it came, and the parser refused it.
TEST(PageDecoding, ACharacterCutOffAtTheEndDecodesToAReplacementCharacter)
{
    const QByteArray replacement = "\xEF\xBF\xBD";
    // 北 is E5 8C 97 in UTF-8, so the first body lacks its last byte, and the two left over give
    // one replacement each. That body must still be taken for UTF-8 despite the broken end. In the
    // UTF-16 body AC is half a unit and gives one.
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
    // The character takes four bytes, and these four consecutive offsets cover each remainder
    // modulo 4. Wherever a piece ends, one of the runs therefore has it fall at each position
    // within a character. The 80000 bytes that follow the padding carry the check across later
    // pieces too.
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

// What the HTML standard's prescan passes over, and how a <meta> declares.
TEST(PageDecoding, TheDeclaredCharsetIsTheOneThePrescanFinds)
{
    const struct {
        QByteArray head;
        QByteArray expected;
    } cases[] = {
        // Comments, however they end, or never do.
        {R"(<!--<meta http-equiv="Content-Type" content="text/html; charset=gb2312">--><meta charset="utf-8">)",
         "utf-8"},
        {"<!-- <meta charset=gbk> -- > --><meta charset=big5>", "big5"},
        {"<!--><meta charset=gbk>", "gbk"},
        {"<!---><meta charset=gbk>", "gbk"},
        {"<!-- never closed <meta charset=gbk>", ""},
        // <!…>, <?…> and </ not followed by a letter end at the first '>'.
        {"<!DOCTYPE html><meta charset=gbk>", "gbk"},
        {"<!x <meta charset=gbk>", ""},
        {R"(<?xml version="1.0" encoding="gbk"?><meta charset=utf-8>)", "utf-8"},
        {"<? <meta charset=gbk>", ""},
        {"</ <meta charset=gbk>", ""},
        {"</p><meta charset=gbk>", "gbk"},
        // Other tags are read with their attributes, so a value holding a declaration declares nothing.
        {R"(<title x="<meta charset=gbk>"><meta charset=utf-8>)", "utf-8"},
        {"<link href='a?charset=gbk'><meta charset=big5>", "big5"},
        {"<a title=<meta charset=gbk>", ""},
        {"<p <meta charset=gbk>", ""},
        {"<metadata charset=gbk>", ""},
        {"<meta\vcharset=gbk>", ""},
        // The prescan knows no scripts: a declaration in one counts.
        {R"(<script>var s = "<meta charset=gbk>";</script>)", "gbk"},
        // A <meta>'s own attributes.
        {"<meta/charset=gbk>", "gbk"},
        {"<meta charset = ' GBK '>", "gbk"},
        {R"(<META HTTP-EQUIV="Content-Type" CONTENT="text/html; charset=gb2312">)", "gb2312"},
        {R"(<meta content="text/html; charset=gbk" http-equiv="content-type">)", "gbk"},
        {R"(<meta http-equiv=content-type content='text/html;charset="big5"'>)", "big5"},
        {R"(<meta http-equiv=content-type content="charset=gbk;">)", "gbk"},
        {R"(<meta http-equiv=content-type content="charset; charset=gbk">)", "gbk"},
        {R"(<meta name="description" content="charset=gbk">)", ""},
        {R"(<meta http-equiv="refresh" content="charset=gbk">)", ""},
        {"<meta charset=utf-8 charset=gbk>", "utf-8"},
        {"<meta charset=klingon charset=gbk>", ""},
        {"<meta charset=klingon content='charset=gbk' http-equiv=content-type>", ""},
        {"<meta content='charset=gbk' charset=klingon http-equiv=content-type>", ""},
        {R"(<meta charset="klingon"><meta charset=gbk>)", "gbk"},
        {"<meta charset=><meta charset=koi8-r>", "koi8-r"},
        {R"(<meta charset="utf-16">)", "utf-16"},
        // A tag the window cuts off declares nothing.
        {"<meta charset=gbk", ""},
        {R"(<meta charset="gbk")", ""},
        {QByteArray(4070, ' ') + "<meta charset=gbk>", "gbk"},
        {QByteArray(4080, ' ') + "<meta charset=gbk>", ""},
        {"<meta name=x><meta charset=big5>", "big5"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ostrel::page_declared_charset(c.head), c.expected) << c.head.toStdString();
}
