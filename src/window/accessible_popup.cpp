// SPDX-License-Identifier: MIT
#include "window/accessible_popup.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>
#include <QVariant>
#include <QWidget>

namespace ostrel {

namespace {

constexpr char kPopupProperty[] = "ostrel_accessible_popup";

class PopupHostAccessible : public QAccessibleWidget {
public:
    PopupHostAccessible(QWidget* host, QWidget* popup) : QAccessibleWidget(host), popup_(popup) {}

    int childCount() const override { return own_count() + (popup_ ? 1 : 0); }
    QAccessibleInterface* child(int index) const override
    {
        if (popup_ && index == own_count())
            return QAccessible::queryAccessibleInterface(popup_);
        return QAccessibleWidget::child(index);
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (popup_ && child && child->object() == popup_)
            return own_count();
        return QAccessibleWidget::indexOfChild(child);
    }

private:
    int own_count() const { return QAccessibleWidget::childCount(); }

    QPointer<QWidget> popup_;
};

QAccessibleInterface* popup_host_interface(const QString&, QObject* object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    auto* popup = qobject_cast<QWidget*>(object->property(kPopupProperty).value<QObject*>());
    return popup ? new PopupHostAccessible(static_cast<QWidget*>(object), popup) : nullptr;
}

} // namespace

void make_popup_accessible(QWidget* host, QWidget* popup)
{
    static const bool installed = [] {
        QAccessible::installFactory(popup_host_interface);
        return true;
    }();
    Q_UNUSED(installed);
    // Still a popup window; Qt's interface for the list now names the host as its parent.
    popup->setParent(host, popup->windowFlags());
    host->setProperty(kPopupProperty, QVariant::fromValue<QObject*>(popup));
    // An interface made for the host before it held the popup would never list it.
    QAccessibleInterface* made = QAccessible::queryAccessibleInterface(host);
    if (made && !dynamic_cast<PopupHostAccessible*>(made))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

} // namespace ostrel
