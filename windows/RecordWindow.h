#pragma once
// The record browser windows: one MDI child per open category, owning that
// category's record list from opening to closing. One shared implementation
// (TRecordWindow) with a table of per-kind differences; TTipo1Window ..
// TTipo7Window name the kinds.

#include <QMdiSubWindow>
#include <cstdint>
#include <memory>

#include "store/RecordList.h"

class TRecordWindow : public QMdiSubWindow
{
    Q_OBJECT
public:
    ~TRecordWindow() override;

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

protected:
    TRecordWindow(uint8_t kind, QWidget* parent);

    uint8_t category;
    uint8_t kind;
    std::unique_ptr<TRecordList> list;
    bool newSchematicMode = false;
};

class TTipo1Window : public TRecordWindow { Q_OBJECT public: explicit TTipo1Window(QWidget* parent = nullptr); };
class TTipo2Window : public TRecordWindow { Q_OBJECT public: explicit TTipo2Window(QWidget* parent = nullptr); };
class TTipo3Window : public TRecordWindow { Q_OBJECT public: explicit TTipo3Window(QWidget* parent = nullptr); };
class TTipo4Window : public TRecordWindow { Q_OBJECT public: explicit TTipo4Window(QWidget* parent = nullptr); };
class TTipo5Window : public TRecordWindow { Q_OBJECT public: explicit TTipo5Window(QWidget* parent = nullptr); };
class TTipo6Window : public TRecordWindow { Q_OBJECT public: explicit TTipo6Window(QWidget* parent = nullptr); };
class TTipo7Window : public TRecordWindow { Q_OBJECT public: explicit TTipo7Window(QWidget* parent = nullptr); };

// Creates the window class of record kind 1..7 for CurrentCategory (read first of all).
TRecordWindow* CreateRecordWindow(uint8_t kind, QWidget* parent);
