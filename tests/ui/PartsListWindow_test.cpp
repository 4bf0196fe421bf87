// SPDX-License-Identifier: GPL-3.0-or-later

// The Parts List window through the real frame: opened as the File menu opens
// it on a board's parts list, its states, colours and summary, the boards changed by
// keyboard, a choice made with Enter and remembered for the file, a record
// opened, shortages to the shopping list, parts taken from stock and put back,
// the pick list's preview and the export.

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QInputDialog>
#include <QLabel>
#include <QMdiArea>
#include <QMessageBox>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "ModalHelper.h"
#include "TempWorkDir.h"
#include "dialogs/PartsColumnsDlg.h"
#include "shell/MainForm.h"
#include "store/Categories.h"
#include "store/Messages.h"
#include "store/PartFacts.h"
#include "store/RecordList.h"
#include "store/ShoppingList.h"
#include "store/ValueCodec.h"
#include "tests/CategoryIndexes.h"
#include "windows/PartsListModel.h"
#include "windows/PartsListWindow.h"
#include "windows/RecordWindow.h"
#include "windows/ShoppingListModel.h"

namespace {

void Save(uint8_t category, const std::vector<std::pair<const char*, int16_t>>& records)
{
    auto list = CreateRecordList(Categories[category].Kind);
    list->CategoryIndex = category;
    for (const auto& [key, amount] : records) {
        if (list->Info().KeyIsValue())
            list->EditValue = StrToValueCode(key, CategoryNotation(category));
        else
            list->EditType = key;
        list->EditAmount = amount;
        list->AddFromEditBuffer();
    }
    list->SaveDataFile();
}

// The amount of the record of `code` (value kinds) or `type` in the data file.
int AmountInFile(uint8_t category, int16_t code, const char* type = "")
{
    auto list = CreateRecordList(Categories[category].Kind);
    list->CategoryIndex = category;
    list->LoadDataFile();
    const bool found = list->Info().KeyIsValue() ? list->FindKey(code) : list->FindKey(type);
    return found ? list->Items(list->CurrentIndex).Number(Field::Amount) : -1;
}

class PartsListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        oldPresenter = InstallMessagePresenter([this](TMessage code) { shown.push_back(code); });
        CategoryWindowOpen.fill(false);
        Save(FixedResistors, {{"4K7", 20}, {"10K", 3}});
        Save(VariableResistors, {{"10K", 2}});
        Save(AdjustableResistors, {{"10K", 1}});
        Save(AnalogICs, {{"NE555", 4}});
        TPartFacts facts;
        facts.SetFacts(PartKeyOfCode(FixedResistors, 2047), {"Drawer 2", 0, ""});
        WriteList("board.csv", "Reference,Value,Qty\nR1-R3,4.7k,\nR4-R7,10k,\nRV1,10k,1\n"
                               "U1,NE555,1\nJ1,Conn_01x02,1\nD1,DNP,1\n");
        frame = std::make_unique<TMainForm>();
        frame->show();
        frame->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    }

    void TearDown() override
    {
        frame->close();
        frame.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        InstallMessagePresenter(std::move(oldPresenter));
    }

    // What File > Check a Parts List... does with the file chosen.
    TPartsListWindow* OpenList()
    {
        TPartsListWindow* window = frame->OpenPartsList(work.FilePath(QStringLiteral("board.csv")));
        EXPECT_NE(window, nullptr);
        EXPECT_EQ(frame->MdiArea()->activeSubWindow(), window);
        return window;
    }

    // The state column of the line whose designators are `designators`.
    // Opens `file`; `asked` says whether a question came up meanwhile (it is closed).
    TPartsListWindow* OpenUnasked(const QString& file, bool& asked)
    {
        QTimer guard; // gone with the call, so it closes no later dialog
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [&asked] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                asked = true;
                modal->close();
            }
        });
        guard.start(500);
        return frame->OpenPartsList(file);
    }

    // Writes a parts list `name` into the work folder; its path.
    QString WriteList(const char* name, const QByteArray& bytes)
    {
        QString path = work.FilePath(QString::fromLatin1(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    // Columns... by its letter (Alt+L) from the window's table.
    void PressColumns(TPartsListWindow* window)
    {
        frame->MdiArea()->setActiveSubWindow(window);
        window->findChild<QTableView*>(QStringLiteral("PartsTable"))->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_L, Qt::AltModifier);
    }

    static QString State(TPartsListWindow* window, const QString& designators)
    {
        const TPartsListModel& model = window->Model();
        for (int row = 0; row < model.rowCount(); ++row)
            if (model.index(row, 1).data().toString() == designators)
                return model.index(row, 6).data().toString();
        return {};
    }

    // The view row of the line `designators`, made current.
    static int Select(TPartsListWindow* window, const QString& designators)
    {
        auto* table = window->findChild<QTableView*>(QStringLiteral("PartsTable"));
        for (int row = 0; row < table->model()->rowCount(); ++row)
            if (table->model()->index(row, 1).data().toString() == designators) {
                table->setCurrentIndex(table->model()->index(row, 0));
                table->setFocus();
                return row;
            }
        return -1;
    }

    static QString Summary(TPartsListWindow* window)
    {
        return window->findChild<QLabel*>(QStringLiteral("SummaryLabel"))->text();
    }

    TempWorkDir work;
    std::unique_ptr<TMainForm> frame;
    std::vector<TMessage> shown;
    MessagePresenter oldPresenter;
};

TEST_F(PartsListTest, ChecksTheFileAndFollowsTheBoards)
{
    TPartsListWindow* window = OpenList();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), "Parts List: board.csv");
    // Wider than the frame's default area, it opens within it.
    const QSize area = frame->MdiArea()->viewport()->size();
    EXPECT_LE(window->width(), area.width());
    EXPECT_LE(window->height(), area.height());
    EXPECT_EQ(Summary(window), "5 lines: 2 enough, 1 short, 1 missing, 1 to choose; 1 not placed");
    EXPECT_EQ(State(window, "R4-R7"), "short by 1");
    EXPECT_EQ(State(window, "D1"), "not placed");

    const TPartsListModel& model = window->Model();
    const QModelIndex first = model.index(0, 0); // R1-R3: 4K70 in Drawer 2
    EXPECT_EQ(model.index(0, 5).data().toString(), "Drawer 2");
    EXPECT_EQ(first.data(Qt::AccessibleDescriptionRole).toString(), "enough");
    EXPECT_NE(first.data(Qt::BackgroundRole), model.index(1, 0).data(Qt::BackgroundRole));

    // Seven boards, typed into the boards field: the states follow at once.
    auto* boards = window->findChild<QSpinBox*>(QStringLiteral("BoardsSpin"));
    boards->setFocus();
    boards->selectAll();
    QTest::keyClicks(boards, QStringLiteral("7"));
    EXPECT_EQ(window->Check().Boards(), 7);
    EXPECT_EQ(State(window, "R1-R3"), "short by 1");
    EXPECT_EQ(State(window, "U1"), "short by 3");
    EXPECT_EQ(Summary(window), "5 lines: 0 enough, 3 short, 1 missing, 1 to choose; 1 not placed");
    EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("SummaryLabel"))->accessibleName(),
              "Summary: " + Summary(window));
    EXPECT_TRUE(shown.empty());
}

TEST_F(PartsListTest, AFileThatCannotBeCheckedSaysWhereAndWhyAndOpensNothing)
{
    QFile bad(work.FilePath(QStringLiteral("bad.csv")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("Reference,Value\nR1,\"4k7\nR2,1k\n");
    bad.close();
    const int windows = int(frame->MdiArea()->subWindowList().size());
    ClickOnModal ok(QStringLiteral("OK"));
    EXPECT_EQ(frame->OpenPartsList(bad.fileName()), nullptr);
    const MessageSeen seen = ok.Seen();
    ASSERT_TRUE(seen.shown);
    EXPECT_NE(seen.text.indexOf(bad.fileName() + ", line 2: "), -1) << seen.text.toStdString();
    EXPECT_EQ(int(frame->MdiArea()->subWindowList().size()), windows);
}

// A file whose headers name no known column: the "Columns" dialog comes up in
// place of the refusal; cancelled, nothing opens; mapped, the list is checked
// with those columns, they are remembered for the file, and the window's
// Columns... changes them again.
TEST_F(PartsListTest, ColumnsTheUserMapsAreCheckedAndRemembered)
{
    const QString file = WriteList(
        "mapped.csv", "Where,How many,What,Remark\nR1-R3,,4.7k,\nR4-R7,,10k,\nU1,1,NE555,\n"
                      "D1,1,1N4148,DNP\n");
    const auto set = [](TPartsColumnsDlg* dialog, TPartsColumn column, const char* name) {
        QComboBox* combo = dialog->Combo(column);
        combo->setCurrentIndex(combo->findText(QString::fromLatin1(name)));
    };

    {
        ModalAnswer cancel([](QWidget* modal) { ClickButton(modal, QStringLiteral("Cancel")); });
        EXPECT_EQ(frame->OpenPartsList(file), nullptr);
        EXPECT_TRUE(cancel.Answered());
    }
    {
        ModalAnswer map([&](QWidget* modal) {
            auto* dialog = qobject_cast<TPartsColumnsDlg*>(modal);
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->windowTitle(), "Columns");
            auto* reason = dialog->findChild<QLabel*>(QStringLiteral("ReasonLabel"));
            ASSERT_NE(reason, nullptr);
            EXPECT_NE(reason->text().indexOf(file), -1) << reason->text().toStdString();
            QComboBox* designators = dialog->Combo(TPartsColumn::Designators);
            EXPECT_EQ(designators->accessibleName(), "Designators");
            EXPECT_EQ(designators->currentText(), "(none)");
            QStringList items;
            for (int i = 0; i < designators->count(); ++i)
                items << designators->itemText(i);
            EXPECT_EQ(items.join(QLatin1Char('|')), "(none)|Where|How many|What|Remark");
            // Alt+D goes to the designators, the arrow key picks the first column.
            dialog->activateWindow();
            QTest::keyClick(dialog, Qt::Key_D, Qt::AltModifier);
            EXPECT_EQ(QApplication::focusWidget(), designators);
            QTest::keyClick(designators, Qt::Key_Down);
            set(dialog, TPartsColumn::Quantity, "How many");
            set(dialog, TPartsColumn::Value, "What");
            set(dialog, TPartsColumn::Notes, "Remark");
            ClickButton(modal, QStringLiteral("OK"));
        });
        TPartsListWindow* window = frame->OpenPartsList(file);
        ASSERT_TRUE(map.Answered());
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(Summary(window),
                  "3 lines: 2 enough, 1 short, 0 missing, 0 to choose; 1 not placed");
        EXPECT_EQ(State(window, "R4-R7"), "short by 1");
        EXPECT_EQ(State(window, "D1"), "not placed");
        window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Opened again: the remembered columns, no question.
    bool asked = false;
    TPartsListWindow* window = OpenUnasked(file, asked);
    EXPECT_FALSE(asked);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(Summary(window), "3 lines: 2 enough, 1 short, 0 missing, 0 to choose; 1 not placed");

    // Columns... (Alt+L) without the notes: D1 is counted and missing.
    ModalAnswer change([&](QWidget* modal) {
        auto* dialog = qobject_cast<TPartsColumnsDlg*>(modal);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->Combo(TPartsColumn::Designators)->currentText(), "Where");
        EXPECT_EQ(dialog->Combo(TPartsColumn::Notes)->currentText(), "Remark");
        set(dialog, TPartsColumn::Notes, "(none)");
        ClickButton(modal, QStringLiteral("OK"));
    });
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    PressColumns(window);
    EXPECT_SOON(change.Answered());
    EXPECT_EQ(State(window, "D1"), "not in stock");
    EXPECT_EQ(Summary(window), "4 lines: 2 enough, 1 short, 1 missing, 0 to choose");
    EXPECT_TRUE(shown.empty());
}

// A title above a header the program knows: Columns... maps it all the same,
// and the file opens again with those columns.
TEST_F(PartsListTest, ColumnsAreChosenForAFileWithATitleAboveItsHeader)
{
    const QString file = WriteList(
        "titled.csv",
        "Board 7, rev A\n\nReference,Value,Qty,Bemerkung\nR1-R3,4.7k,,\nD1,1N4148,1,DNP\n");
    TPartsListWindow* window = frame->OpenPartsList(file);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(State(window, "D1"), "not in stock");
    // Text cut off in its cell is whole in its tooltip.
    const QModelIndex designators = window->Model().index(0, 1);
    EXPECT_EQ(designators.data(Qt::ToolTipRole).toString(), "R1-R3");
    EXPECT_FALSE(window->Model().index(0, 0).data(Qt::ToolTipRole).isValid());
    ModalAnswer change([&](QWidget* modal) {
        auto* dialog = qobject_cast<TPartsColumnsDlg*>(modal);
        ASSERT_NE(dialog, nullptr);
        QComboBox* notes = dialog->Combo(TPartsColumn::Notes);
        notes->setCurrentIndex(notes->findText(QStringLiteral("Bemerkung")));
        ClickButton(modal, QStringLiteral("OK"));
    });
    PressColumns(window);
    EXPECT_SOON(change.Answered());
    EXPECT_EQ(State(window, "D1"), "not placed");
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    window = frame->OpenPartsList(file);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(State(window, "D1"), "not placed");
    EXPECT_TRUE(shown.empty());
}

// A title above a header the program does not know: the dialog offers the
// file's first lines; the header line chosen (Alt+L, Down) fills the column
// boxes with its names, and the file opens again with that header.
TEST_F(PartsListTest, AHeaderBelowATitleIsChosenInTheColumnsDialog)
{
    const QString file =
        WriteList("german.csv", "Platine 7;Stand B\n\nWo;Wert;Anzahl\nR1-R3;4.7k;\nU1;NE555;1\n");
    const auto answer = [&](QWidget* modal) {
        auto* dialog = qobject_cast<TPartsColumnsDlg*>(modal);
        ASSERT_NE(dialog, nullptr);
        QComboBox* header = dialog->HeaderCombo();
        EXPECT_EQ(header->accessibleName(), "Header line");
        ASSERT_EQ(header->count(), 4);
        EXPECT_EQ(header->currentText(), "Line 1: Platine 7, Stand B");
        dialog->activateWindow();
        QTest::keyClick(dialog, Qt::Key_L, Qt::AltModifier);
        EXPECT_EQ(QApplication::focusWidget(), header);
        QTest::keyClick(header, Qt::Key_Down);
        EXPECT_EQ(header->currentText(), "Line 3: Wo, Wert, Anzahl");
        QComboBox* designators = dialog->Combo(TPartsColumn::Designators);
        EXPECT_EQ(designators->count(), 4); // (none), Wo, Wert, Anzahl
        designators->setCurrentIndex(designators->findText(QStringLiteral("Wo")));
        QComboBox* value = dialog->Combo(TPartsColumn::Value);
        value->setCurrentIndex(value->findText(QStringLiteral("Wert")));
        QComboBox* quantity = dialog->Combo(TPartsColumn::Quantity);
        quantity->setCurrentIndex(quantity->findText(QStringLiteral("Anzahl")));
        ClickButton(modal, QStringLiteral("OK"));
    };
    {
        ModalAnswer map(answer);
        TPartsListWindow* window = frame->OpenPartsList(file);
        ASSERT_TRUE(map.Answered());
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(Summary(window), "2 lines: 2 enough, 0 short, 0 missing, 0 to choose");
        window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Opened again: the remembered header below the title, no question.
    bool asked = false;
    TPartsListWindow* window = OpenUnasked(file, asked);
    EXPECT_FALSE(asked);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(Summary(window), "2 lines: 2 enough, 0 short, 0 missing, 0 to choose");
    EXPECT_TRUE(shown.empty());
}

TEST_F(PartsListTest, EnterChoosesACandidateAndOpensARecord)
{
    TPartsListWindow* window = OpenList();
    ASSERT_NE(window, nullptr);
    // RV1 is in Variable and in Adjustable Resistors: Enter asks which.
    Select(window, QStringLiteral("RV1"));
    {
        ModalAnswer pick([](QWidget* modal) {
            auto* dialog = qobject_cast<QInputDialog*>(modal);
            ASSERT_NE(dialog, nullptr);
            ASSERT_EQ(dialog->comboBoxItems().size(), 2);
            dialog->setTextValue(dialog->comboBoxItems()[1]);
            dialog->accept();
        });
        QTest::keyClick(window->findChild<QTableView*>(QStringLiteral("PartsTable")),
                        Qt::Key_Return);
        EXPECT_TRUE(pick.Answered());
    }
    EXPECT_EQ(State(window, "RV1"), "enough");
    EXPECT_EQ(window->Check().Lines()[2].Record()->Category, AdjustableResistors);

    // The choice is kept for the file: a second window has it at once.
    window->close();
    window = OpenList();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(State(window, "RV1"), "enough");
    EXPECT_EQ(window->Check().Lines()[2].Record()->Category, AdjustableResistors);

    // Enter on a matched line opens its record in its category window.
    Select(window, QStringLiteral("R4-R7"));
    QTest::keyClick(window->findChild<QTableView*>(QStringLiteral("PartsTable")), Qt::Key_Return);
    auto* record = qobject_cast<TRecordWindow*>(frame->MdiArea()->activeSubWindow());
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->Category(), FixedResistors);
    EXPECT_EQ(record->List().Items(record->List().CurrentIndex).KeyValue(), 4001); // 10K
}

TEST_F(PartsListTest, ShortagesGoToTheShoppingListRaisedNotDoubled)
{
    TPartsListWindow* window = OpenList();
    ASSERT_NE(window, nullptr);
    window->AddShortages();
    window->SetBoards(2);
    window->AddShortages();
    TShoppingListModel& shopping = *frame->ShoppingList();
    std::vector<std::string> rows;
    for (int row = 0; row < shopping.rowCount(); ++row) {
        const TShoppingRow& r = shopping.Row(row);
        rows.push_back(std::string(Categories[r.Category].Name) + " " + r.Part + " x" +
                       std::to_string(r.Quantity) + " (" + r.Notes + ")");
    }
    // One board: 10K short by 1, J1 missing; two boards raise both rows.
    EXPECT_EQ(rows, (std::vector<std::string>{
                        "Fixed Resistors 10K x5 (for board.csv: R4-R7)",
                        "Others CONN_01X02 x2 (for board.csv: J1)",
                    }));
}

TEST_F(PartsListTest, TakeFromStockAsksThenPutBackUndoes)
{
    TPartsListWindow* window = OpenList();
    ASSERT_NE(window, nullptr);
    {
        ClickOnModal yes(QStringLiteral("Yes"));
        window->findChild<QPushButton*>(QStringLiteral("TakeButton"))->click();
        const MessageSeen seen = yes.Seen();
        ASSERT_TRUE(seen.shown);
        EXPECT_NE(seen.text.indexOf("Fixed Resistors 4K70: 20 -> 17"), -1)
            << seen.text.toStdString();
        EXPECT_NE(seen.text.indexOf("Fixed Resistors 10K: 3 -> 0"), -1);
        EXPECT_NE(seen.text.indexOf("Analog IC's NE555: 4 -> 3"), -1);
    }
    EXPECT_EQ(AmountInFile(FixedResistors, 2047), 17);
    EXPECT_EQ(AmountInFile(FixedResistors, 4001), 0);
    EXPECT_EQ(AmountInFile(AnalogICs, 0, "NE555"), 3);
    EXPECT_TRUE(window->CanPutBack());
    EXPECT_EQ(State(window, "R4-R7"), "not in stock (amount 0)");

    window->findChild<QPushButton*>(QStringLiteral("PutBackButton"))->click();
    EXPECT_EQ(AmountInFile(FixedResistors, 2047), 20);
    EXPECT_EQ(AmountInFile(FixedResistors, 4001), 3);
    EXPECT_EQ(AmountInFile(AnalogICs, 0, "NE555"), 4);
    EXPECT_FALSE(window->CanPutBack());
    EXPECT_EQ(State(window, "R4-R7"), "short by 1");
}

TEST_F(PartsListTest, PickListPreviewAndExport)
{
    TPartsListWindow* window = OpenList();
    ASSERT_NE(window, nullptr);
    {
        ModalAnswer close([](QWidget* modal) {
            EXPECT_NE(qobject_cast<QPrintPreviewDialog*>(modal), nullptr);
            modal->close();
        });
        window->findChild<QPushButton*>(QStringLiteral("PickListButton"))->click();
        EXPECT_TRUE(close.Answered());
    }
    const QString file = work.FilePath(QStringLiteral("checked.csv"));
    ASSERT_TRUE(window->ExportTo(file));
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll().toStdString(),
              "Line,Designators,Value or type,Needed,In stock,Location,State,Category\r\n"
              "2,R1-R3,4.7k,3,20,Drawer 2,enough,Fixed Resistors\r\n"
              "3,R4-R7,10k,4,3,,short by 1,Fixed Resistors\r\n"
              "4,RV1,10k,1,,,to choose (found in 2 categories),Variable Resistors or "
              "Adjustable Resistors\r\n"
              "5,U1,NE555,1,4,,enough,Analog IC's\r\n"
              "6,J1,Conn_01x02,1,,,not in stock,any\r\n"
              "7,D1,DNP,0,,,not placed,Rectifier Diodes or Zener Diodes or Optic Devices\r\n");
}

} // namespace
