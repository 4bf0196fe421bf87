// SPDX-License-Identifier: GPL-3.0-or-later

// Adding a key a record already has, through the add dialogs and the schematic
// window: the question before a merge overwrites what the record holds, keys of
// older files stored in Windows-1252, and deleted records that Ctrl+Z brings back.

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <memory>
#include <optional>

#include "BrowseFixture.h"
#include "dialogs/AddItemDlg.h"
#include "tests/CategoryIndexes.h"

namespace {

// The text goes in as key events rather than through setText, so whatever the field does to typed
// input also happens here. The old content has to be selected first, because Delete then clears
// all of it. Without a selection, as in a widget that is neither spin box nor line edit, Delete
// takes one character at most.
void TypeInto(QWidget* field, const QString& text)
{
    field->setFocus();
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(field))
        spin->selectAll();
    else if (auto* line = qobject_cast<QLineEdit*>(field))
        line->selectAll();
    // Needed even though typing replaces a selection: with an empty `text` no other key follows,
    // and the old content would stay.
    QTest::keyClick(field, Qt::Key_Delete);
    // QTest types ASCII only; other letters go in as the key events a keyboard gives.
    for (const QChar c : text) {
        if (c.unicode() < 0x80) {
            QTest::keyClick(field, c.toLatin1());
            continue;
        }
        // An é is U+00E9, above 0x80, so it comes this way. The event's text carries the letter,
        // since the key code names none.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(field, &press);
        QApplication::sendEvent(field, &release);
    }
}

// What the question box showed.
struct TAsked
{
    int times = 0;
    QString title;
    QString text;
    QStringList buttons;
    QString defaultButton;
};

// Answers every question box with the button `answer` while it lives, and
// records what the boxes showed.
class TAnswerQuestions
{
public:
    // The timer's lambda holds `this`, so the object must stay where it was built; the timer is a
    // member and stops with it. Create it before the click that brings up the question, because
    // the timeouts have to run while that box is open.
    explicit TAnswerQuestions(QString answer, QWidget* ignore = nullptr)
        : answer(std::move(answer)), ignored(ignore)
    {
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // A box can still be up at the next timeout, 10 ms later; `handled` keeps it from
            // being counted and clicked twice.
            if (!box || box == handled || box == ignored || !box->isVisible())
                return;
            // Set before the click, so that a timeout arriving while the click is being processed
            // already finds the box handled.
            handled = box;
            // `times` adds up over all boxes, while the title, text and buttons are those of the
            // latest one.
            ++asked.times;
            asked.title = box->windowTitle();
            asked.text = box->text();
            asked.buttons.clear();
            for (QAbstractButton* button : box->buttons())
                asked.buttons << button->text();
            if (box->defaultButton())
                asked.defaultButton = box->defaultButton()->text();
            EXPECT_TRUE(ClickButton(box, this->answer)) << this->answer.toStdString();
        });
        timer.start();
    }
    TAsked asked;

private:
    QString answer;
    QTimer timer;
    // A QPointer turns null when its box is destroyed, so a later box at the same address still
    // counts as a new one.
    QPointer<QWidget> handled;
    QPointer<QWidget> ignored;
};
} // namespace

class MergeQuestionTest : public BrowseTest
{
protected:
    void SetUp() override
    {
        // The globals only borrow the dialogs; the fixture owns them. Each dialog lasts for the
        // whole test, so what one Add leaves in its fields is still there at the next.
        BrowseTest::SetUp();
        kind1 = std::make_unique<TTipo1AddDlg>();
        kind2 = std::make_unique<TTipo2AddDlg>();
        Tipo1AddDlg = kind1.get();
        Tipo2AddDlg = kind2.get();
    }
    void TearDown() override
    {
        // Cleared first, because the dialogs themselves are destroyed only with the fixture, after
        // TearDown.
        Tipo1AddDlg = nullptr;
        Tipo2AddDlg = nullptr;
        BrowseTest::TearDown();
    }

    // Presses Add, lets `fill` work on the dialog, presses OK and answers a
    // question with `answer`.
    TAsked Add(TRecordWindow* w, const std::function<void(QWidget*)>& fill,
               const QString& answer = QStringLiteral("Cancel"))
    {
        // Stays empty if the add dialog doesn't come up; Add then returns a TAsked with `times` 0,
        // and the Answered check reports the failure.
        std::optional<TAnswerQuestions> questions;
        ModalAnswer dialog([&](QWidget* modal) {
            fill(modal);
            // Must come before the OK click, which is what raises the question.
            questions.emplace(answer, modal);
            Click(modal, "OKBtn");
        });
        Click(w, "SpeedButton3");
        EXPECT_TRUE(dialog.Answered());
        return questions ? questions->asked : TAsked{};
    }

    // The kind-1 dialog with `type`, `amount` and, unless nullptr, `notes`.
    static std::function<void(QWidget*)> Part(const char* type, const char* amount,
                                              const char* notes = nullptr)
    {
        // Copies the pointers, not the characters, so the strings must outlive the returned
        // function; literals do. A null `notes` leaves Memo1 as the last entry left it, while ""
        // empties it.
        return [=](QWidget* modal) {
            TypeInto(Find(modal, "Edit1"), QString::fromUtf8(type));
            TypeInto(Find(modal, "SpinEdit1"), QString::fromLatin1(amount));
            if (notes)
                Find<QPlainTextEdit>(modal, "Memo1")->setPlainText(QString::fromUtf8(notes));
        };
    }

    // The records of `category`'s file as "KEY amount notes" lines.
    static std::vector<std::string> Saved(uint8_t category)
    {
        // Reads the file afresh, so the window must have been closed, and thereby saved, before.
        // Keys come back as raw bytes, and empty notes leave a blank at the end of the line.
        auto list = ReadRecords(category);
        std::vector<std::string> lines;
        for (int i = 0; i < list->Count(); ++i) {
            list->CurrentIndex = static_cast<int16_t>(i);
            list->LoadCurrentRecord();
            lines.push_back(list->EditType + " " + std::to_string(list->EditAmount) + " " +
                            list->EditNotes);
        }
        return lines;
    }

    std::unique_ptr<TTipo1AddDlg> kind1;
    std::unique_ptr<TTipo2AddDlg> kind2;
};

// The dialog keeps its last entry: a restock of BC547 that leaves the notes alone
// would give it BC557's notes.
TEST_F(MergeQuestionTest, RestockWithStaleNotesAsksAndEachAnswerDoesWhatItSays)
{
    struct Case
    {
        uint8_t category; // one kind-1 category per case; they share the dialog
        const char* answer;
        const char* position;
        std::vector<std::string> saved;
    };
    // Yes and No both add the amount, 10 + 5 = 15, and move to BC547 at 1:2; they differ only in
    // whose notes remain. Cancel keeps 10 and stays on BC557, added just before, at 2:2.
    const Case cases[] = {
        {0, "&Yes", "1:2", {"BC547 15 PNP complement", "BC557 3 PNP complement"}},
        {1, "&No", "1:2", {"BC547 15 NPN general purpose", "BC557 3 PNP complement"}},
        {2, "Cancel", "2:2", {"BC547 10 NPN general purpose", "BC557 3 PNP complement"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        TRecordWindow* w = Open(c.category);
        EXPECT_EQ(Add(w, Part("bc547", "10", "NPN general purpose")).times, 0);
        EXPECT_EQ(Add(w, Part("bc557", "3", "PNP complement")).times, 0);
        const TAsked asked = Add(w, Part("bc547", "5"), QString::fromLatin1(c.answer));
        EXPECT_EQ(asked.times, 1);
        EXPECT_EQ(asked.title, "Warning");
        QStringList buttons = asked.buttons;
        // Makes the check independent of the order in which the box lists its buttons; "&" sorts
        // before "C".
        buttons.sort();
        EXPECT_EQ(buttons, QStringList({"&No", "&Yes", "Cancel"}));
        EXPECT_EQ(asked.defaultButton, "&No") << "Enter keeps what the record holds";
        for (const char* shown : {"BC547", "Notes", "NPN general purpose", "PNP complement"})
            EXPECT_TRUE(asked.text.contains(QLatin1String(shown))) << asked.text.toStdString();
        EXPECT_EQ(Position(w), c.position);
        EXPECT_EQ(w->List().Count(), 2);
        ASSERT_TRUE(w->close());
        EXPECT_EQ(Saved(c.category), c.saved);
    }
    EXPECT_TRUE(Shown.empty());
}

TEST_F(MergeQuestionTest, NoQuestionWhenNothingWouldBeLostAndTheAmountStillSaturates)
{
    WriteRecords(DigitalICs, 2, [](TRecordList& l, int i) {
        l.EditType = i == 0 ? "BC547" : "EMPTY";
        l.EditAmount = 32760;
        l.EditNotes = i == 0 ? "TO-92" : "";
    });
    TRecordWindow* w = Open(DigitalICs);
    EXPECT_EQ(Add(w, Part("BC547", "10", "TO-92")).times, 0) << "the same notes";
    EXPECT_EQ(Add(w, Part("EMPTY", "1", "now noted")).times, 0) << "nothing to overwrite";
    const TAsked asked = Add(w, Part("bc547", "1", ""), QStringLiteral("&No"));
    EXPECT_EQ(asked.times, 1) << "emptying notes loses them too";
    EXPECT_TRUE(asked.text.contains(QLatin1String("(empty)"))) << asked.text.toStdString();
    EXPECT_EQ(Position(w), "1:2");
    ASSERT_TRUE(w->close());
    // 32760 + 10 would be 32770 and stops at 32767, where the later 1 changes nothing. EMPTY has
    // room: 32760 + 1 = 32761.
    EXPECT_EQ(Saved(DigitalICs),
              (std::vector<std::string>{"BC547 32767 TO-92", "EMPTY 32761 now noted"}));
}

TEST_F(MergeQuestionTest, ResistorWattageFlagsAreAskedAboutByTheirCaptions)
{
    TRecordWindow* w = Open(FixedResistors);
    // `ticked` refers to a temporary array that lives until the end of the calling expression, so
    // pass the result straight to Add and don't keep it in a variable.
    auto resistor = [](const char* value, std::initializer_list<int> ticked) {
        return [=](QWidget* modal) {
            TypeInto(Find(modal, "Edit1"), QString::fromLatin1(value));
            TypeInto(Find(modal, "SpinEdit1"), QStringLiteral("10"));
            // Sets all eight boxes, as ticks from the previous entry would otherwise remain.
            for (int i = 1; i <= 8; ++i) {
                const std::string name = "CheckBox" + std::to_string(i);
                Find<QCheckBox>(modal, name.c_str())
                    ->setChecked(std::find(ticked.begin(), ticked.end(), i) != ticked.end());
            }
        };
    };
    EXPECT_EQ(Add(w, resistor("4K7", {2})).times, 0);
    EXPECT_EQ(Add(w, resistor("4k7", {2})).times, 0);
    const TAsked asked = Add(w, resistor("4K7", {3, 8}), QStringLiteral("&No"));
    EXPECT_EQ(asked.times, 1);
    for (const char* shown : {"4K70", "Wattage", "1/4 W", "1/2 W, >20 W"})
        EXPECT_TRUE(asked.text.contains(QLatin1String(shown))) << asked.text.toStdString();
    EXPECT_EQ(w->List().EditWattage, 2);
    // 10 + 10 + 10: No refuses the new flags but still adds the amount.
    EXPECT_EQ(w->List().EditAmount, 30);
    EXPECT_TRUE(Find<QCheckBox>(w, "CheckBox2")->isChecked());
    EXPECT_FALSE(Find<QCheckBox>(w, "CheckBox8")->isChecked());
}

TEST_F(MergeQuestionTest, AddMergesIntoAKeyStoredInWindows1252AndStoresNewKeysInUtf8)
{
    WriteRecords(DigitalICs, 1, [](TRecordList& l, int) {
        l.EditType = "R\xC9SIST"; // RÉSIST, from an older program
        l.EditAmount = 2;
    });
    TRecordWindow* w = Open(DigitalICs);
    EXPECT_EQ(Add(w, Part("résist", "3", "")).times, 0);
    EXPECT_EQ(Find<QLineEdit>(w, "Edit1")->text(), QStringLiteral("RÉSIST"));
    EXPECT_EQ(Add(w, Part("étage", "1", "")).times, 0);
    ASSERT_TRUE(w->close());
    // The merged key keeps its single byte C9 and gets 2 + 3 = 5, whereas the new key's É is
    // written as the two bytes C3 89.
    EXPECT_EQ(Saved(DigitalICs), (std::vector<std::string>{"R\xC9SIST 5 ", "\xC3\x89TAGE 1 "}));
}

TEST_F(MergeQuestionTest, SchematicTypedInPlaceAsksOncePerEntry)
{
    struct Case
    {
        const char* answer;
        const char* description; // of AMP in the file afterwards
    };
    const Case cases[] = {{"&Yes", "new"}, {"&No", "old"}, {"Cancel", "old"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        // Rewritten for each case, since Yes leaves "new" in the file.
        WriteRecords(Schematics, 2, [](TRecordList& l, int i) {
            l.EditName = i == 0 ? "AMP" : "TUNER";
            l.EditDescription = i == 0 ? "old" : "";
        });
        TRecordWindow* w = Open(Schematics);
        Click(w, "SpeedButton5");
        Click(w, "SpeedButton3");
        TypeInto(Find(w, "Edit1"), QStringLiteral("amp"));
        Find<QPlainTextEdit>(w, "Memo1")->setPlainText(QStringLiteral("new"));
        TAnswerQuestions questions{QString::fromLatin1(c.answer)};
        Click(w, "SpeedButton1"); // stores (adds) the entry, then finishes it: two adds
        EXPECT_EQ(questions.asked.times, 1);
        EXPECT_TRUE(questions.asked.text.contains(QLatin1String("Description")));
        EXPECT_FALSE(w->NewSchematicMode());
        EXPECT_EQ(Position(w), "1:2");
        // After No and Cancel the typed "new" has to give way to the stored "old".
        EXPECT_EQ(Find<QPlainTextEdit>(w, "Memo1")->toPlainText(),
                  QString::fromLatin1(c.description));
        ASSERT_TRUE(w->close());
        auto list = ReadRecords(Schematics);
        ASSERT_EQ(list->Count(), 2);
        list->RunCursorCommand(cmFirst);
        EXPECT_EQ(list->EditDescription, c.description);
    }
}
