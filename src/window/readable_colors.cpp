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

namespace {

// The accent blended into the palette's base colour, in the largest share (at most a quarter) that keeps the
// palette's text readable on it.
QColor readable_tint(const QPalette& palette, const QColor& accent)
{
    const QColor base = palette.color(QPalette::Base);
    const QColor text = palette.color(QPalette::Text);
    for (double share = 0.25; share > 0.0; share -= 0.05) {
        const QColor tint = blend(base, accent, share);
        if (contrast_ratio(tint, text) >= kReadable)
            return tint;
    }
    return base;
}

} // namespace

QColor duplicate_tint(const QPalette& palette, int group)
{
    // Amber and blue, as the light theme always had them.
    static const QColor accents[] = {QColor(255, 193, 7), QColor(66, 139, 255)};
    return readable_tint(palette, accents[group % 2]);
}

QColor change_tint(const QPalette& palette, int kind)
{
    // Green for new trains, red for stopped ones, violet, amber and blue for the three kinds of change; teal for the
    // stops a train's run gained or lost, which only the network's comparison tells.
    static const QColor accents[] = {QColor(40, 180, 60), QColor(230, 50, 50),  QColor(150, 80, 220),
                                     QColor(255, 160, 0), QColor(40, 120, 255), QColor(0, 170, 160)};
    return readable_tint(palette, accents[kind % 6]);
}

QColor network_change_tint(const QPalette& palette, NetworkChange change)
{
    // The station comparison's hues for the changes both tell; 改停站 its own.
    static constexpr int hues[kNetworkChangeCount] = {0, 1, 2, 3, 5, 4};
    return change_tint(palette, hues[static_cast<std::size_t>(change)]);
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
