// SPDX-License-Identifier: MIT
#include "model/data_source.h"

namespace ostrel {

QString data_source_url()
{
    return QStringLiteral(OSTREL_DATA_SOURCE_URL);
}

} // namespace ostrel
