// SPDX-License-Identifier: MIT
// The workbook check's one-pass reading of an XML part against libxml2's strict parse: whatever it accepts, the
// strict parse must accept too (the check leaves everything else to that parse). Input: the part's bytes.

#include "export/plain_xml_check.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <libxml/parser.h>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view xml(reinterpret_cast<const char*>(data), size);
    if (!ostrel::plainly_well_formed(xml))
        return 0;
    xmlDoc* document = xmlReadMemory(xml.data(), static_cast<int>(xml.size()), nullptr, nullptr,
                                     XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_HUGE);
    if (!document) {
        std::fprintf(stderr, "plain_xml_fuzzer: accepted what the strict parse refuses\n");
        std::abort();
    }
    xmlFreeDoc(document);
    return 0;
}
