// SPDX-License-Identifier: GPL-3.0-or-later

#include "widgets/Accessible.h"

#include <QAccessibleWidget>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <utility>

#include "widgets/ReadoutLabel.h"

// Tells assistive tools the names, values and actions of combo boxes, readout labels and plain
// top-level widgets. Once InstallAccessibleInterfaces has run, Qt passes class names to
// AccessibleFactory, which returns one of the interfaces here or null. The interfaces keep no text
// of their own but ask the widget at each query. Captions used as names lose their accelerator
// marks: "&Copy && Paste" becomes "Copy & Paste".
QString AccessibleCaption(const QString& caption)
{
    QString text;
    text.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == QLatin1Char('&')) {
            // "&&" stands for one "&"; a single one marks the accelerator.
            if (i + 1 < caption.size() && caption[i + 1] == QLatin1Char('&'))
                text += caption[++i];
            continue;
        }
        text += caption[i];
    }
    return text.trimmed();
}

namespace {
// The text of the label whose buddy `widget` is, within its window.
QString BuddyCaption(const QWidget* widget)
{
    // The search starts at the window because the label is usually a sibling of the widget, not
    // its child. The first match wins, and no match gives an empty name.
    const QWidget* window = widget->window();
    for (const QLabel* label : window->findChildren<QLabel*>())
        if (label->buddy() == widget)
            return AccessibleCaption(label->text());
    return {};
}

class TAccessibleComboBox : public QAccessibleWidget
{
public:
    explicit TAccessibleComboBox(QComboBox* combo) : QAccessibleWidget(combo, QAccessible::ComboBox)
    {
        // Objects connected to this signal are reported as controlled by the combo box.
        addControllingSignal(QStringLiteral("currentIndexChanged(int)"));
    }

    QString text(QAccessible::Text t) const override
    {
        switch (t) {
        case QAccessible::Name: {
            // A name set on the widget goes before the label's text.
            const QString name = widget()->accessibleName();
            return name.isEmpty() ? BuddyCaption(widget()) : name;
        }
        case QAccessible::Value:
            return Combo()->isEditable() ? Combo()->lineEdit()->text() : Combo()->currentText();
        default:
            return QAccessibleWidget::text(t);
        }
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.expandable = true;
        s.editable = Combo()->isEditable();
        return s;
    }

    QStringList actionNames() const override
    {
        return QStringList{showMenuAction()} + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& action) override
    {
        // Press opens the list too, for tools that know only that action.
        if (action == showMenuAction() || action == pressAction())
            Combo()->showPopup();
        else
            QAccessibleWidget::doAction(action);
    }

private:
    QComboBox* Combo() const { return static_cast<QComboBox*>(object()); }
};

class TAccessibleReadout : public QAccessibleWidget
{
public:
    explicit TAccessibleReadout(TReadoutLabel* label)
        : QAccessibleWidget(label, QAccessible::StaticText)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        switch (t) {
        case QAccessible::Name:
            return Label()->ReadoutName();
        case QAccessible::Value:
            return Label()->text();
        default:
            return QAccessibleWidget::text(t);
        }
    }

private:
    TReadoutLabel* Label() const { return static_cast<TReadoutLabel*>(object()); }
};

// Asked for each class of an object's hierarchy, the most derived first, before
// Qt's own factory: a more special Qt class (a dialog, a main window) keeps the
// interface Qt gives it.
QAccessibleInterface* AccessibleFactory(const QString& className, QObject* object)
{
    // The casts below are unchecked, so anything that is not a widget must leave here.
    if (!object || !object->isWidgetType())
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    if (className == QLatin1String("TReadoutLabel"))
        return new TAccessibleReadout(static_cast<TReadoutLabel*>(widget));
    // A subclass of QComboBox also ends up here, after its own class name has been answered with
    // null.
    if (className == QLatin1String("QComboBox"))
        return new TAccessibleComboBox(static_cast<QComboBox*>(widget));
    // A child widget has another window type and falls through to null, which leaves it to Qt.
    if (className == QLatin1String("QWidget") && widget->windowType() == Qt::Window)
        return new QAccessibleWidget(widget, QAccessible::Window);
    return nullptr;
}
} // namespace

void InstallAccessibleInterfaces()
{
    static bool installed = false;
    // Sets the flag and tests its old value in one step, so later calls do not install the factory
    // again.
    if (std::exchange(installed, true))
        return;
    QAccessible::installFactory(AccessibleFactory);
}
