#include "dialogs/AddItemDlg.h"

TTipo1AddDlg* Tipo1AddDlg = nullptr;
TTipo2AddDlg* Tipo2AddDlg = nullptr;
TTipo3AddDlg* Tipo3AddDlg = nullptr;
TTipo4AddDlg* Tipo4AddDlg = nullptr;
TTipo5AddDlg* Tipo5AddDlg = nullptr;
TTipo6AddDlg* Tipo6AddDlg = nullptr;

TAddItemDlg::TAddItemDlg(uint8_t k, QWidget* parent) : QDialog(parent), kind(k)
{
    setWindowTitle(QStringLiteral("Add Item"));
    setModal(true);
}

TTipo1AddDlg::TTipo1AddDlg(QWidget* parent) : TAddItemDlg(1, parent) { setObjectName(QStringLiteral("Tipo1AddDlg")); }
TTipo2AddDlg::TTipo2AddDlg(QWidget* parent) : TAddItemDlg(2, parent) { setObjectName(QStringLiteral("Tipo2AddDlg")); }
TTipo3AddDlg::TTipo3AddDlg(QWidget* parent) : TAddItemDlg(3, parent) { setObjectName(QStringLiteral("Tipo3AddDlg")); }
TTipo4AddDlg::TTipo4AddDlg(QWidget* parent) : TAddItemDlg(4, parent) { setObjectName(QStringLiteral("Tipo4AddDlg")); }
TTipo5AddDlg::TTipo5AddDlg(QWidget* parent) : TAddItemDlg(5, parent) { setObjectName(QStringLiteral("Tipo5AddDlg")); }
TTipo6AddDlg::TTipo6AddDlg(QWidget* parent) : TAddItemDlg(6, parent) { setObjectName(QStringLiteral("Tipo6AddDlg")); }
