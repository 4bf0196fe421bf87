// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The record browser windows: one MDI child per open category, owning that
// category's record list from opening to closing. One shared implementation
// (TRecordWindow) with a table of per-kind differences; TTipo1Window ..
// TTipo7Window name the kinds.
//
// Every command of a window stores the screen into the current record first
// (StoreRecord), acts on the list, and shows the record at the cursor again
// (ShowRecord). The window depends on the store, the shell's status line, icons
// and help, the add dialogs, find, listing and the document link.

#include <QMdiSubWindow>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dialogs/MergeQuestion.h"
#include "store/PartFacts.h"
#include "store/RecordList.h"

class QComboBox;
class QFrame;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;
class TSpinField;
class TWattageBoxes;
class TDocumentComboBox;
class TLazyLineEdit;
class TLocationComboBox;
struct TWindowKind;

// The help context of the facts row (location, minimum, datasheet).
inline constexpr int PartFactsHelpContext = 82;

class TRecordWindow : public QMdiSubWindow
{
    Q_OBJECT
public:
    ~TRecordWindow() override;

    // The buttons of the bar, left to right: SpeedButton1 .. SpeedButton8.
    enum BarButton : uint8_t {
        BarFirst,
        BarPrevious,
        BarAdd,
        BarDelete,
        BarNext,
        BarLast,
        BarFind,
        BarList,
        BarButtonCount
    };

    uint8_t Category() const { return category; }
    uint8_t Kind() const { return kind; }
    // The value notation of this window's category (NoNotation for kinds 1, 3, 6, 7).
    int Notation() const;
    TRecordList& List() { return *list; }

    // Kind 7 only: true while a new schematic is being typed in.
    bool NewSchematicMode() const { return newSchematicMode; }

    // Screen -> edit buffer -> current record; and the record at the cursor -> screen
    // with the buttons' enabled states.
    void StoreRecord();
    void ShowRecord();

    // True when opening could not load the data file (the error has been passed on).
    bool LoadFailed() const { return loadFailed; }

protected:
    TRecordWindow(uint8_t kind, QWidget* parent);

    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

    uint8_t category;
    uint8_t kind;
    std::unique_ptr<TRecordList> list;
    bool newSchematicMode = false;

private:
    friend TRecordWindow* CreateRecordWindow(uint8_t kind, QWidget* parent);

    void AddCloseKey();
    void FormCreate();
    void BuildControls();
    // The steps of BuildControls. Each Add step puts its rows into `fields` from
    // `row` on, and its controls into `tabOrder`.
    QFrame* BuildFieldArea(QList<QWidget*>& tabOrder);
    void AddKeyField(QGridLayout* fields, int& row, QList<QWidget*>& tabOrder);
    void AddNumberFields(QGridLayout* fields, int& row, QList<QWidget*>& tabOrder);
    void AddTextFields(QGridLayout* fields, int& row, QList<QWidget*>& tabOrder);
    void AddDocumentField(QGridLayout* fields, int& row, QList<QWidget*>& tabOrder);
    // The part's facts below the fields: location, minimum, datasheet.
    QFrame* BuildFactsRow(QList<QWidget*>& tabOrder);
    QFrame* BuildButtonBar(QList<QWidget*>& tabOrder);
    QFrame* BuildPositionLine();
    void ConnectControls();
    void AddUndoDelete();
    void FixSize();
    void LoadRecords();
    void FormShow();
    // Saves the data file (a failure throws EErro), tells where a backup went,
    // and lets go of the list.
    bool FormClose();
    void TellBackup();
    void ReleaseList();
    // The close: FormClose, and where its save fails, the user's way out (again,
    // a copy elsewhere, no save, or the window kept open). False while the
    // window stays open.
    bool CloseWithSave();
    bool SaveCopyElsewhere();
    // The category's changes and records that a close without a save loses.
    QString WhatCloseWouldLose() const;

    void RunCursorCommand(uint8_t command);
    void SpeedButton3Click();
    void AddNewSchematic();
    void FinishNewSchematic();
    bool ConfirmSchematicEntry();
    void DeleteCurrentRecord();
    void BringBackDeleted();
    void NoteAddLimit();
    void ShowPendingMessages();
    void ShowKey();
    void ShowFields();
    void EnableButtons(const std::array<bool, BarButtonCount>& enabled);
    // The facts of the record at the cursor into the facts row (none: the row
    // is cleared and disabled), and what was changed there back into the facts.
    void ShowFacts(bool hasRecord);
    void StoreFacts();
    void ShowFactsShown();
    // The facts as the row holds them now (typed or as shown).
    TFacts TypedFacts() const;
    // Coming back to the window: the facts as Parts.csv holds them now, when
    // another program or window changed them and nothing has been typed over
    // them in the row.
    void ShowFileFacts();
    // The amount in the warning colour, and said so, while it is below the minimum.
    void ShowStockLevel(bool toStatus);
    // Shows the first of `wordings` (the fullest first, the last one short
    // enough for any key) that fits the status panel whole; its tooltip and
    // what a screen reader reads keep the first.
    void ShowStatus(const QStringList& wordings);
    void ClearStatus();
    // Parts.csv loses the rows of records still deleted when the window saves.
    void ForgetDeletedFacts();

    const TWindowKind& Layout() const;
    const TKindInfo& Info() const;

    // A text control as last shown: the stored bytes and the text the control gave
    // back for them, so that an unchanged text goes back to the record as it was read.
    struct ShownText
    {
        std::string bytes;
        QString text;
    };

    QWidget* client = nullptr;
    QFrame* Bevel1 = nullptr;
    QFrame* Panel1 = nullptr;
    QFrame* Panel2 = nullptr;
    QLabel* Panel3 = nullptr;
    QLabel* Panel4 = nullptr;
    QToolButton* SpeedButton[BarButtonCount] = {};
    QLineEdit* Edit1 = nullptr;
    TSpinField* SpinEdit1 = nullptr;
    TSpinField* SpinEdit2 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QPlainTextEdit* Memo2 = nullptr;
    TDocumentComboBox* ComboBox1 = nullptr;
    QToolButton* SpeedButton11 = nullptr;
    TWattageBoxes* Wattage = nullptr;
    QFrame* FactsPanel = nullptr;
    TLocationComboBox* LocationBox = nullptr;
    TSpinField* MinimumEdit = nullptr;
    TLazyLineEdit* DatasheetEdit = nullptr;
    QToolButton* DatasheetButton = nullptr;

    // The part whose facts the row shows, and those facts as shown.
    std::optional<TPartKey> factsPart;
    TFacts shownFacts;
    QString shownLocation, shownDatasheet; // the texts the row was given for them
    QString belowMinimumText;              // what the status panel says of the stock level
    int warnedMinimum = 0;                 // the minimum the amount field warns of, 0 for none
    bool showingRecord = false;            // while a record and its facts are put into the fields

    ShownText shownName, shownMemo1, shownMemo2, shownFilename;

    bool loadFailed = false;
    std::exception_ptr loadError;
    bool shownOnce = false;
    bool closing = false;
    bool closed = false;
    bool backupReported = false;
    bool addLimitPassed = false;

    // Deleted records, last deleted last, that Ctrl+Z brings back while the
    // window is open: every field of the edit buffer as the record held it.
    struct DeletedRecord
    {
        std::string type, name, filename, notes, description;
        int16_t value = 0, amount = 0, voltage = 0;
        uint8_t wattage = 0;
    };
    std::vector<DeletedRecord> deletedRecords;
    // Kind 7: the answer given for the schematic being entered (its fields as
    // asked about), so that the adds of one entry ask once.
    std::optional<std::pair<std::string, TMergeAnswer>> entryAnswer;
};

class TTipo1Window : public TRecordWindow
{
    Q_OBJECT
public:
    explicit TTipo1Window(QWidget* parent = nullptr);
};

class TTipo2Window : public TRecordWindow
{
    Q_OBJECT
public:
    explicit TTipo2Window(QWidget* parent = nullptr);
};

class TTipo3Window : public TRecordWindow
{
    Q_OBJECT
public:
    explicit TTipo3Window(QWidget* parent = nullptr);
};

class TTipo4Window : public TRecordWindow
{
    Q_OBJECT
public:
    explicit TTipo4Window(QWidget* parent = nullptr);
};

class TTipo5Window : public TRecordWindow
{
    Q_OBJECT
public:
    explicit TTipo5Window(QWidget* parent = nullptr);
};

class TTipo6Window : public TRecordWindow
{
    Q_OBJECT
public:
    explicit TTipo6Window(QWidget* parent = nullptr);
};

class TTipo7Window : public TRecordWindow
{
    Q_OBJECT
public:
    explicit TTipo7Window(QWidget* parent = nullptr);
};

// Creates the window class of record kind 1..7 for CurrentCategory (read first of
// all), captions it with the category's name, adds it to `parent` when that is the
// frame's QMdiArea, and shows it. When the data file could not be loaded the
// window still opens, empty, and the load error is passed on (see below) while it
// is first shown.
TRecordWindow* CreateRecordWindow(uint8_t kind, QWidget* parent);

// Where a window sends an error it cannot deal with itself (a data file that did
// not load or save). By default the error is rethrown there, so that it reaches
// the application's default exception handler; tests install a recorder.
using ErrorPassOn = std::function<void(std::exception_ptr)>;
ErrorPassOn InstallErrorPassOn(ErrorPassOn passOn);
