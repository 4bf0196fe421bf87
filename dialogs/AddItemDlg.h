#pragma once
// The add-item dialogs of record kinds 1..6: one shared implementation, one
// named class per kind. Each has a single instance, created hidden at start-up.

#include <QDialog>
#include <cstdint>

class TAddItemDlg : public QDialog
{
    Q_OBJECT
public:
    uint8_t Kind() const { return kind; }

protected:
    TAddItemDlg(uint8_t kind, QWidget* parent);

private:
    uint8_t kind;
};

class TTipo1AddDlg : public TAddItemDlg { Q_OBJECT public: explicit TTipo1AddDlg(QWidget* parent = nullptr); };
class TTipo2AddDlg : public TAddItemDlg { Q_OBJECT public: explicit TTipo2AddDlg(QWidget* parent = nullptr); };
class TTipo3AddDlg : public TAddItemDlg { Q_OBJECT public: explicit TTipo3AddDlg(QWidget* parent = nullptr); };
class TTipo4AddDlg : public TAddItemDlg { Q_OBJECT public: explicit TTipo4AddDlg(QWidget* parent = nullptr); };
class TTipo5AddDlg : public TAddItemDlg { Q_OBJECT public: explicit TTipo5AddDlg(QWidget* parent = nullptr); };
class TTipo6AddDlg : public TAddItemDlg { Q_OBJECT public: explicit TTipo6AddDlg(QWidget* parent = nullptr); };

// The single instances, created by the start-up in the order the shell gives.
extern TTipo1AddDlg* Tipo1AddDlg;
extern TTipo2AddDlg* Tipo2AddDlg;
extern TTipo3AddDlg* Tipo3AddDlg;
extern TTipo4AddDlg* Tipo4AddDlg;
extern TTipo5AddDlg* Tipo5AddDlg;
extern TTipo6AddDlg* Tipo6AddDlg;
