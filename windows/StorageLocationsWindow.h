// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The Storage Locations window: one MDI child listing every location in use
// with its number of parts (natural order, "(no location)" last) and, beside
// it, the parts of the chosen location with their category, amount and minimum.
// Enter or a double click on a part opens it in its category's window. Its
// commands rename a location (every part in it follows), move the chosen parts
// to another location, and print a location's contents.

#include <QMdiSubWindow>
#include <QString>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "store/PartFacts.h"
#include "windows/CategoryWindows.h"

class QLabel;
class QPrinter;
class QToolButton;
class QTreeWidget;
struct TLabel;

// The help context of the window and of its menu command.
inline constexpr int LocationsHelpContext = 80;
// What the location list shows for the parts without one.
inline constexpr const char* NoLocationText = "(no location)";

class TStorageLocationsWindow : public QMdiSubWindow
{
    Q_OBJECT
public:
    explicit TStorageLocationsWindow(TOpenCategory openCategory, QWidget* parent = nullptr);
    ~TStorageLocationsWindow() override;

    // Reads the facts and the stock again and shows them, the chosen location kept.
    void Refresh();
    // Chooses `location` ("" for the parts without one); false when no part is there.
    bool ShowLocation(const std::string& location);
    // The chosen location; nullopt when none is chosen. "" is "(no location)".
    std::optional<std::string> ChosenLocation() const;
    // The parts shown on the right, in their order; and those selected.
    std::vector<TPartKey> ShownParts() const;
    std::vector<TPartKey> SelectedParts() const;

    // The commands, also for the tests.
    void RenameClick();
    void MoveClick();
    void PrintClick();
    // Renames the chosen location to `to` after the question; false when it did not.
    bool RenameTo(const std::string& to);
    // Moves the selected parts to `to` ("" takes their location away).
    bool MoveTo(const std::string& to);
    // Prints the chosen location's contents; false (and a message) when the printer failed.
    bool PrintLocation(QPrinter& printer, const QFont& font);

    // Labels of the chosen location: one for the location, or one per part.
    std::vector<TLabel> LocationLabels(bool perPart) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void ShowLocations();
    void LocationChosen();
    void UpdateButtons();
    void OpenCurrentPart();
    void Say(const QString& text);

    TOpenCategory openCategory;
    TStock stock;
    std::vector<TPartKey> shownParts;
    QTreeWidget* LocationList = nullptr;
    QTreeWidget* PartList = nullptr;
    QLabel* StatusLabel = nullptr;
    QToolButton* RenameBtn = nullptr;
    QToolButton* MoveBtn = nullptr;
    QToolButton* PrintBtn = nullptr;
    std::unique_ptr<QPrinter> ownPrinter;
};
