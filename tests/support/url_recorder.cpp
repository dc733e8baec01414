// SPDX-License-Identifier: MIT
#include "support/url_recorder.h"

#include <QDesktopServices>

namespace ostrel::testing {

// Registers this object for the scheme, so that QDesktopServices::openUrl calls its open slot
// until the destructor unregisters it.
UrlRecorder::UrlRecorder(const QString& scheme) : scheme_(scheme)
{
    QDesktopServices::setUrlHandler(scheme_, this, "open");
}

UrlRecorder::~UrlRecorder()
{
    QDesktopServices::unsetUrlHandler(scheme_);
}

} // namespace ostrel::testing
