// SPDX-License-Identifier: MIT
#include "window/readable_colors.h"

#include <QPalette>
#include <cmath>

namespace ostrel {

namespace {

// Body text wants at least this much contrast (WCAG AA).
constexpr double kReadable = 4.5;

double channel_luminance(double value)
{
    return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

double luminance(const QColor& colour)
{
    const QColor rgb = colour.toRgb();
    return 0.2126 * channel_luminance(rgb.redF()) + 0.7152 * channel_luminance(rgb.greenF()) +
           0.0722 * channel_luminance(rgb.blueF());
}

QColor blend(const QColor& from, const QColor& to, double share)
{
    const QColor a = from.toRgb();
    const QColor b = to.toRgb();
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * share),
                            float(a.greenF() + (b.greenF() - a.greenF()) * share),
                            float(a.blueF() + (b.blueF() - a.blueF()) * share));
}

} // namespace

double contrast_ratio(const QColor& a, const QColor& b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor duplicate_tint(const QPalette& palette, int group)
{
    // Amber and blue, as the light theme always had them, taken in a share small enough to keep the text readable.
    static const QColor accents[] = {QColor(255, 193, 7), QColor(66, 139, 255)};
    const QColor base = palette.color(QPalette::Base);
    const QColor text = palette.color(QPalette::Text);
    const QColor& accent = accents[group % 2];
    for (double share = 0.25; share > 0.0; share -= 0.05) {
        const QColor tint = blend(base, accent, share);
        if (contrast_ratio(tint, text) >= kReadable)
            return tint;
    }
    return base;
}

QColor readable_link_blue(const QPalette& palette)
{
    const QColor window = palette.color(QPalette::Window);
    QColor blue(Qt::blue);
    // Lighten toward white until the blue stands out from a dark window.
    for (double share = 0.1; contrast_ratio(blue, window) < kReadable && share <= 1.0; share += 0.1)
        blue = blend(QColor(Qt::blue), QColor(Qt::white), share);
    return blue;
}

} // namespace ostrel
