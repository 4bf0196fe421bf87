// SPDX-License-Identifier: GPL-3.0-or-later

// A field that paints the texts it is shown while the keyboard is elsewhere:
// painted exactly as its editor paints them, on its own and inside a combo box
// or spin box; the editor's own text once the user goes in (Tab, a click with
// the caret where clicked); what was typed kept when the user leaves; and every
// text in the editor at once while a screen reader listens.

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

#include "widgets/LazyLineEdit.h"
#include "widgets/SpinField.h"

namespace {

// A window with a plain field, a location-like combo box and a number field,
// and a button to leave them for.
struct Fields
{
    Fields()
    {
        auto* row = new QHBoxLayout(&window);
        plain = new TLazyLineEdit(&window);
        combo = new QComboBox(&window);
        combo->setEditable(true);
        comboEdit = new TLazyLineEdit(combo);
        comboEdit->SetPut([this](const QString& text) {
            combo->setEditText(text);
            combo->lineEdit()->setCursorPosition(0);
        });
        combo->setLineEdit(comboEdit);
        number = new TSpinField(0, 32767, 5, &window);
        number->ShowLazily();
        away = new QLineEdit(&window);
        for (QWidget* field : std::initializer_list<QWidget*>{plain, combo, number, away})
            row->addWidget(field);
        plain->setMinimumWidth(160);
        window.resize(560, 40);
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        away->setFocus();
    }

    static QImage Look(QWidget* field) { return field->grab().toImage(); }

    QWidget window;
    TLazyLineEdit* plain;
    QComboBox* combo;
    TLazyLineEdit* comboEdit;
    TSpinField* number;
    QLineEdit* away;
};

} // namespace

TEST(LazyLineEdit, APaintedTextLooksAsTheEditorShowsIt)
{
    Fields f;
    const QString texts[] = {
        QStringLiteral("Drawer 3"),
        // Longer than the field: its start shows.
        QStringLiteral("https://example.com/sheets/a-rather-long-datasheet-name.pdf"),
        QString::fromUtf8("Étagère ü, Fach 4"),
        QString::fromUtf8("מגירה 3"), // right to left: at the right end
        QStringLiteral("tab\there"),
        QString(),
    };
    for (bool enabled : {true, false}) {
        f.window.setEnabled(enabled);
        for (const QString& text : texts) {
            SCOPED_TRACE(text.toStdString() + (enabled ? "" : " (disabled)"));
            for (TLazyLineEdit* edit : {f.plain, f.comboEdit}) {
                QWidget* field = edit == f.plain ? static_cast<QWidget*>(edit) : f.combo;
                edit->ShowText(QStringLiteral("before"));
                edit->Reveal();
                edit->ShowText(text);
                EXPECT_EQ(edit->Painting(), text != QStringLiteral("before"));
                EXPECT_EQ(edit->ShownText(), text);
                const QImage painted = Fields::Look(field);
                edit->Reveal();
                EXPECT_FALSE(edit->Painting());
                EXPECT_EQ(edit->text(), text);
                EXPECT_TRUE(painted == Fields::Look(field)) << field->metaObject()->className();
            }
        }
        // A new font after the text was painted: laid out again.
        f.plain->ShowText(QStringLiteral("Shelf 12"));
        (void)Fields::Look(f.plain);
        QFont larger = f.plain->font();
        larger.setPointSize(larger.pointSize() + 4);
        f.plain->setFont(larger);
        const QImage painted = Fields::Look(f.plain);
        f.plain->Reveal();
        EXPECT_TRUE(painted == Fields::Look(f.plain)) << "after a new font";
        f.plain->setFont(QFont());
        // Numbers, with the arrows as the number shown allows them.
        for (int n : {7, 0, 32767, 1234}) {
            SCOPED_TRACE(n);
            f.number->ShowNumber(n == 7 ? 8 : 7);
            f.number->findChild<TLazyLineEdit*>()->Reveal();
            f.number->ShowNumber(n);
            EXPECT_EQ(f.number->Number(), n);
            const QImage painted = Fields::Look(f.number);
            f.number->findChild<TLazyLineEdit*>()->Reveal();
            EXPECT_EQ(f.number->value(), n);
            EXPECT_TRUE(painted == Fields::Look(f.number));
        }
    }
}

TEST(LazyLineEdit, TheFieldIsRepaintedWithTheLastTextShown)
{
    Fields f;
    // What each paint of the field finds to paint.
    struct PaintWatch : QObject
    {
        explicit PaintWatch(TLazyLineEdit* edit) : edit(edit) { edit->installEventFilter(this); }
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Paint)
                painted << edit->ShownText();
            return false;
        }
        TLazyLineEdit* edit;
        QStringList painted;
    };
    for (TLazyLineEdit* edit : {f.plain, f.comboEdit, f.number->findChild<TLazyLineEdit*>()}) {
        SCOPED_TRACE(edit->parentWidget()->metaObject()->className());
        PaintWatch watch(edit);
        QApplication::processEvents();
        // Several texts before the next paint, then one after it.
        for (const QStringList& texts : {QStringList{"11", "12", "13"}, QStringList{"14"}}) {
            watch.painted.clear();
            for (const QString& text : texts)
                edit->ShowText(text);
            QApplication::processEvents();
            EXPECT_EQ(watch.painted, QStringList{texts.back()});
        }
    }
    // A repaint of the text alone looks as the whole field painted, also after
    // the field's state or colours changed.
    QPalette yellow = f.plain->palette();
    yellow.setColor(QPalette::Base, Qt::yellow);
    for (TLazyLineEdit* edit : {f.plain, f.comboEdit, f.number->findChild<TLazyLineEdit*>()}) {
        const QRect inside = edit->rect().adjusted(6, 5, -6, -5);
        for (const char* change : {"", "disabled", "yellow"}) {
            SCOPED_TRACE(std::string(edit->parentWidget()->metaObject()->className()) + " " +
                         change);
            edit->setEnabled(std::string_view(change) != "disabled");
            edit->setPalette(std::string_view(change) == "yellow" ? yellow : QPalette());
            edit->ShowText(QStringLiteral("Bin ") + change);
            const QImage part = edit->grab(inside).toImage();
            EXPECT_TRUE(part == Fields::Look(edit).copy(inside));
        }
        edit->setEnabled(true);
        edit->setPalette(QPalette());
    }
    // A number's text follows the field's locale.
    f.number->ShowNumber(3);
    f.number->setLocale(QLocale(QLocale::Arabic, QLocale::Egypt));
    f.number->ShowNumber(4);
    f.number->ShowNumber(3);
    EXPECT_EQ(f.number->findChild<TLazyLineEdit*>()->ShownText(),
              QLocale(QLocale::Arabic, QLocale::Egypt).toString(3));
    f.number->setLocale(QLocale::c());
}

TEST(LazyLineEdit, GoingInTypesIntoTheShownTextAndLeavingKeepsIt)
{
    Fields f;
    // By Tab: the whole text selected, as in any field.
    f.plain->ShowText(QStringLiteral("Drawer 3"));
    f.comboEdit->ShowText(QStringLiteral("Box 12"));
    f.number->ShowNumber(5);
    f.plain->setFocus(Qt::TabFocusReason);
    EXPECT_FALSE(f.plain->Painting());
    EXPECT_EQ(f.plain->selectedText(), "Drawer 3");
    QTest::keyClicks(f.plain, QStringLiteral("Shelf"));
    // Into the number: typed over, kept once the field is left.
    QTest::keyClick(f.plain, Qt::Key_Tab);
    ASSERT_TRUE(f.combo->hasFocus());
    QTest::keyClick(f.combo, Qt::Key_Tab);
    ASSERT_TRUE(f.number->hasFocus());
    f.number->selectAll();
    QTest::keyClicks(f.number, QStringLiteral("42"));
    f.away->setFocus();
    EXPECT_EQ(f.plain->ShownText(), "Shelf");
    EXPECT_EQ(f.comboEdit->ShownText(), "Box 12");
    EXPECT_EQ(f.number->Number(), 42);

    // A click puts the caret where it lands in the shown text.
    f.comboEdit->ShowText(QStringLiteral("Drawer 10"));
    ASSERT_TRUE(f.comboEdit->Painting());
    f.comboEdit->Reveal();
    QPoint at(0, f.comboEdit->height() / 2);
    while (at.x() < f.comboEdit->width() && f.comboEdit->cursorPositionAt(at) != 3)
        at.rx()++;
    f.away->setFocus();
    f.comboEdit->ShowText(QStringLiteral("Drawer 11"));
    ASSERT_TRUE(f.comboEdit->Painting());
    QTest::mouseClick(f.comboEdit, Qt::LeftButton, {}, at);
    ASSERT_TRUE(f.combo->hasFocus());
    QTest::keyClicks(f.combo, QStringLiteral("X"));
    f.away->setFocus();
    EXPECT_EQ(f.comboEdit->ShownText(), "DraXwer 11");
    EXPECT_EQ(f.combo->currentText(), "DraXwer 11");

    // Shown while the user is in the field: at once, in the editor.
    f.plain->setFocus();
    f.plain->ShowText(QStringLiteral("Tray"));
    EXPECT_FALSE(f.plain->Painting());
    EXPECT_EQ(f.plain->text(), "Tray");
}

TEST(LazyLineEdit, AScreenReaderReadsEveryShownTextFromTheEditors)
{
    Fields f;
    const auto value = [](QObject* field) {
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(field);
        return face ? face->text(QAccessible::Value) : QStringLiteral("(no interface)");
    };
    f.plain->ShowText(QStringLiteral("Drawer 3"));
    f.number->ShowNumber(9);
    ASSERT_TRUE(f.plain->Painting());
    // A reader starting finds what the fields show...
    QAccessible::setActive(true);
    EXPECT_FALSE(f.plain->Painting());
    EXPECT_EQ(value(f.plain), "Drawer 3");
    EXPECT_EQ(value(f.number), "9");
    // ...and is told of every text shown after.
    f.comboEdit->ShowText(QStringLiteral("Box 2"));
    f.number->ShowNumber(11);
    EXPECT_FALSE(f.comboEdit->Painting());
    EXPECT_EQ(value(f.combo), "Box 2");
    EXPECT_EQ(value(f.number), "11");
    QAccessible::setActive(false);
    f.comboEdit->ShowText(QStringLiteral("Box 3"));
    EXPECT_TRUE(f.comboEdit->Painting());
}
