// SPDX-License-Identifier: GPL-3.0-or-later

// The add-item dialogs through their controls: validation of value texts, the
// Execute contract (kept entries, cleared out fields on Cancel), flags and the
// number fields.

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QToolButton>
#include <memory>

#include "BrowseFixture.h"
#include "dialogs/AddItemDlg.h"

namespace {
// Drives the six add-item dialogs with key strokes and clicks on controls looked up by name, then
// checks what Execute returns and what it leaves in its out arguments. RunDialog sets up the
// answer first and only then calls Execute, so a test's lambda works on the dialog while Execute
// is still waiting for it. The lambda has to close the dialog through OKBtn or CancelBtn;
// expectations on the out arguments follow once Execute is back. TypeInto sends real key events,
// so the fields' own filtering, case folding and limits take part in each result.
void TypeInto(QWidget* field, const QString& text)
{
    field->setFocus();
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(field))
        spin->selectAll();
    else if (auto* line = qobject_cast<QLineEdit*>(field))
        line->selectAll();
    // Deletes the selection as a step of its own: keyClicks sends nothing for an empty text, so
    // without it a "" entry would leave the old contents in the field.
    QTest::keyClick(field, Qt::Key_Delete);
    QTest::keyClicks(field, text);
}

// Runs `execute` while `act` works on the dialog once it is up.
template <typename Execute, typename Act> bool RunDialog(Execute execute, Act act)
{
    // Has to exist before execute() runs, because that call does not return until the dialog is
    // closed.
    ModalAnswer answer([&](QWidget* modal) { act(modal); });
    const bool result = execute();
    // Without this check a dialog that never came up would pass unnoticed, as the expectations
    // inside `act` would not have run.
    EXPECT_TRUE(answer.Answered());
    return result;
}
} // namespace

class AddItemDlgTest : public BrowseTest
{
};

TEST_F(AddItemDlgTest, RejectedValueKeepsTheDialogOpenAndCancelClearsTheOutFields)
{
    TTipo2AddDlg dialog;
    // Start at 7, not 0, so that the zeros expected at the end prove that Execute wrote them on
    // Cancel.
    int16_t value = 7, amount = 7;
    uint8_t wattage = 7;
    bool stillOpen = false;
    QString textAfter;
    const bool ok = RunDialog([&] { return dialog.Execute(value, amount, wattage); },
                              [&](QWidget* modal) {
                                  TypeInto(BrowseTest::Find(modal, "Edit1"), "12x");
                                  // Changes a second control too, so that Cancel has more than the
                                  // rejected text to discard.
                                  Click(modal, "CheckBox2");
                                  Click(modal, "OKBtn");
                                  // Read between OK and Cancel; after Cancel the dialog is hidden
                                  // whether or not OK had wrongly closed it.
                                  stillOpen = modal->isVisible();
                                  textAfter = Find<QLineEdit>(modal, "Edit1")->text();
                                  Click(modal, "CancelBtn");
                              });
    // Exactly one message: the refused OK shows it and Cancel adds none.
    EXPECT_EQ(Shown, std::vector<TMessage>{TMessage::ValueNotAccepted});
    EXPECT_TRUE(stillOpen);
    // The typed "12x" reads back as "12X": this kind folds letters to upper case while typing,
    // unlike TTipo5AddDlg below.
    EXPECT_EQ(textAfter, "12X");
    EXPECT_FALSE(ok);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(amount, 0);
    EXPECT_EQ(wattage, 0);
}

TEST_F(AddItemDlgTest, VariableKindParsesInTheCallersNotation)
{
    struct Case
    {
        // Passed to Execute on each call. The rows show that 2 takes "2n2" but not "4K7", 0 takes
        // "4K7" but not "2N2", and 1 takes "4k7" in lower case.
        int notation;
        const char* typed;
        bool accepted;
        // Compared only for accepted rows; the 0 in a rejected row is a filler.
        int16_t code;
    };
    const Case cases[] = {
        {2, "2n2", true, 2022}, {2, "4K7", false, 0},   {0, "4K7", true, 2047},
        {0, "2N2", false, 0},   {1, "4k7", true, 2047},
    };
    // One dialog serves all rows, so a notation remembered from an earlier Execute would make a
    // later row fail.
    TTipo5AddDlg dialog;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.notation) + " " + c.typed);
        // Messages add up over the rows; without this a rejected row's message would be counted
        // against the next one.
        Shown.clear();
        int16_t value = 0, amount = 0;
        std::string notes;
        const bool ok = RunDialog([&] { return dialog.Execute(value, amount, notes, c.notation); },
                                  [&](QWidget* modal) {
                                      TypeInto(Find(modal, "Edit1"), QString::fromLatin1(c.typed));
                                      // No upper-case folding in this kind: the text stays as
                                      // typed.
                                      EXPECT_EQ(Find<QLineEdit>(modal, "Edit1")->text(),
                                                QString::fromLatin1(c.typed));
                                      Click(modal, "OKBtn");
                                      // A refused value leaves the dialog open, and Execute would
                                      // not return until it is cancelled. After an accepted value
                                      // it is closed already.
                                      if (modal->isVisible())
                                          Click(modal, "CancelBtn");
                                  });
        EXPECT_EQ(ok, c.accepted);
        EXPECT_EQ(Shown, c.accepted ? std::vector<TMessage>{}
                                    : std::vector<TMessage>{TMessage::ValueNotAccepted});
        if (c.accepted) {
            EXPECT_EQ(value, c.code);
        }
    }
}

TEST_F(AddItemDlgTest, KeepsTheLastEntryForTheNextUse)
{
    // The same object is executed twice, since the entries are kept in the dialog and not in the
    // caller's variables.
    TTipo1AddDlg dialog;
    std::string type, notes;
    int16_t amount = 0;
    ASSERT_TRUE(RunDialog([&] { return dialog.Execute(type, amount, notes); },
                          [&](QWidget* modal) {
                              EXPECT_EQ(modal->focusWidget(), Find(modal, "Edit1"));
                              TypeInto(Find(modal, "Edit1"), "bc547b");
                              TypeInto(Find(modal, "SpinEdit1"), "3");
                              // Line breaks go in as "\n" and come out of Execute as "\r\n".
                              Find<QPlainTextEdit>(modal, "Memo1")->setPlainText("TO-92\nNPN");
                              Click(modal, "OKBtn");
                          }));
    EXPECT_EQ(type, "BC547B");
    EXPECT_EQ(amount, 3);
    EXPECT_EQ(notes, "TO-92\r\nNPN");

    // Emptied so that the values compared after the second OK can only have come from the dialog.
    type.clear(), notes.clear(), amount = 0;
    ASSERT_TRUE(RunDialog([&] { return dialog.Execute(type, amount, notes); },
                          [&](QWidget* modal) {
                              EXPECT_EQ(Find<QLineEdit>(modal, "Edit1")->text(), "BC547B");
                              EXPECT_EQ(Find<QSpinBox>(modal, "SpinEdit1")->value(), 3);
                              // OK without any typing: the kept entries alone must fill all three
                              // out arguments, the notes included.
                              Click(modal, "OKBtn");
                          }));
    EXPECT_EQ(type, "BC547B");
    EXPECT_EQ(amount, 3);
    EXPECT_EQ(notes, "TO-92\r\nNPN");
}

TEST_F(AddItemDlgTest, ZenerPowerFlagsAndVoltage)
{
    TTipo6AddDlg dialog;
    std::string type;
    int16_t amount = 0, voltage = 0;
    uint8_t flags = 0;
    ASSERT_TRUE(RunDialog([&] { return dialog.Execute(type, amount, voltage, flags); },
                          [&](QWidget* modal) {
                              // The voltage field of this kind starts at 1, where that of
                              // TTipo4AddDlg starts at 0.
                              EXPECT_EQ(Find<QSpinBox>(modal, "SpinEdit2")->value(), 1);
                              Click(modal, "CheckBox2");
                              Click(modal, "CheckBox8");
                              TypeInto(Find(modal, "SpinEdit2"), "-3");
                              Click(modal, "OKBtn");
                          }));
    // CheckBox2 gives bit 1 and CheckBox8 gives bit 7: 2 + 128 = 130.
    EXPECT_EQ(flags, 130);
    EXPECT_EQ(voltage, -3);
    // OK accepts an empty type, and the untouched amount comes back as its starting value 1.
    EXPECT_EQ(type, "");
    EXPECT_EQ(amount, 1);
}

TEST_F(AddItemDlgTest, NumberFieldsTakeWholeNumbersWithinSixteenBits)
{
    // Rows depend on their order, because one dialog runs them all: the empty row wants -7 and
    // -32768 only because the row before left them there.
    struct Case
    {
        const char* amount;
        const char* voltage;
        // What the amount field makes of the text: "-" and "abc" hold no number and keep the
        // former value, and "1234" loses its fourth character and gives 123.
        int16_t wantAmount;
        // Out-of-range voltages end at the nearest 16-bit limit: 40000 gives 32767 and -40000
        // gives -32768.
        int16_t wantVoltage;
    };
    // Starting values: amount 1, voltage 0 (first use), then what the last OK left.
    const Case cases[] = {
        {"-", "-30000", 1, -30000}, {"abc", "40000", 1, 32767}, {"-7", "-40000", -7, -32768},
        {"", "", -7, -32768},       {"1234", "12", 123, 12},
    };
    TTipo4AddDlg dialog;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.amount) + " / " + c.voltage);
        int16_t value = 0, amount = 0, voltage = 0;
        ASSERT_TRUE(RunDialog([&] { return dialog.Execute(value, amount, voltage); },
                              [&](QWidget* modal) {
                                  EXPECT_FALSE(
                                      Find<QToolButton>(modal, "SpeedButton1")->isEnabled());
                                  TypeInto(Find(modal, "Edit1"), "100n");
                                  TypeInto(Find(modal, "SpinEdit1"), c.amount);
                                  TypeInto(Find(modal, "SpinEdit2"), c.voltage);
                                  Click(modal, "OKBtn");
                              }));
        // 5001 stands for 1 x 10^5 pF, which is the 100n typed.
        EXPECT_EQ(value, 5001);
        EXPECT_EQ(amount, c.wantAmount);
        EXPECT_EQ(voltage, c.wantVoltage);
    }
}

TEST_F(AddItemDlgTest, EveryControlHasAnAccessibleNameAndLabelsHaveBuddies)
{
    TTipo1AddDlg k1;
    TTipo2AddDlg k2;
    TTipo3AddDlg k3;
    TTipo4AddDlg k4;
    TTipo5AddDlg k5;
    TTipo6AddDlg k6;
    // The element type is spelled out because the six pointers have different types, from which a
    // bare braced list could not be deduced.
    for (QDialog* dialog : std::initializer_list<QDialog*>{&k1, &k2, &k3, &k4, &k5, &k6}) {
        SCOPED_TRACE(dialog->objectName().toStdString());
        EXPECT_EQ(dialog->windowTitle(), "Add Item");
        // Searches all levels below the dialog, so controls inside group boxes or panels are
        // checked too, and so are the inner parts of spin boxes.
        for (QWidget* w : dialog->findChildren<QWidget*>()) {
            const bool control = qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) ||
                                 qobject_cast<QAbstractSpinBox*>(w) ||
                                 qobject_cast<QPlainTextEdit*>(w);
            // A spin box's own line edit is named through the spin box.
            if (control && !qobject_cast<QAbstractSpinBox*>(w->parentWidget())) {
                EXPECT_FALSE(w->accessibleName().isEmpty()) << w->objectName().toStdString();
            }
        }
        for (QLabel* label : dialog->findChildren<QLabel*>()) {
            // An ampersand marks a shortcut letter, and in a QLabel that shortcut has an effect
            // only when a buddy is set to receive the focus.
            if (label->text().contains(QLatin1Char('&'))) {
                EXPECT_NE(label->buddy(), nullptr) << label->text().toStdString();
            }
        }
    }
}
