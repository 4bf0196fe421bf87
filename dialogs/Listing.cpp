// SPDX-License-Identifier: GPL-3.0-or-later

#include "dialogs/Listing.h"

#include <QAbstractTableModel>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QShowEvent>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include "dialogs/PlainTextPrinter.h"
#include "widgets/HelpRequest.h"
#include "widgets/PrintFont.h"

// Shows a flat list of texts as a grid in a modal window and prints the same texts as plain text.
// ListingCells feeds both: FillGrid copies it into the model behind the grid, while PrintListing
// reads it directly. Both cut it into rows by ColCount(), so the column count has to be set to
// match the texts before either is called. The column widths live in columnWidths, apart from the
// grid, so they can be set before the controls exist; widths the user drags are written back
// there.
TListing* Listing = nullptr;

namespace {
constexpr int DefaultColWidth = 64;
constexpr int RowHeight = 16;
constexpr int PanelWidth = 97;
constexpr QPoint OuterPosition(200, 99);
constexpr QSize OuterSize(439, 278);

QFont PixelFont(const QString& family, int pixels)
{
    // Sizes are in pixels, like the row height and button sizes the text has to fit.
    QFont font(family);
    font.setPixelSize(pixels);
    return font;
}

// One line per cell on screen: a stored line break would only be cut off by the
// row height, so it shows as a blank; the tooltip has the text as stored.
QString OneLine(QString text)
{
    for (QChar& c : text)
        if (c.unicode() < 32)
            c = QLatin1Char(' ');
    return text;
}

// Draws a cell with a line along its right edge: lines between the columns,
// none between the rows.
class TColumnLineDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        // The base class paints first; its cell background would otherwise cover the line. The pen
        // is restored because the view goes on using the same painter for other cells.
        QStyledItemDelegate::paint(painter, option, index);
        painter->save();
        painter->setPen(option.palette.color(QPalette::Mid));
        painter->drawLine(option.rect.topRight(), option.rect.bottomRight());
        painter->restore();
    }
};
} // namespace

// The grid's view of ListingCells: the first ColCount() texts are the header row.
class TListingModel : public QAbstractTableModel
{
public:
    // The model holds its own list, so later changes to ListingCells reach the grid only through
    // another Reset. The begin and end calls make attached views drop their old indexes and read
    // the new row and column counts.
    void Reset(const QStringList& texts, int columns)
    {
        beginResetModel();
        cells = texts;
        columnCount_ = columns;
        endResetModel();
    }

    int rowCount(const QModelIndex& parent = {}) const override
    {
        if (parent.isValid() || columnCount_ <= 0)
            return 0;
        // Only whole rows count, less the header: with 3 columns, 12 texts give 4 - 1 = 3 rows,
        // and 11 give 3 - 1 = 2. An empty list would give -1, hence the lower bound of 0.
        return std::max<int>(0, int(cells.size() / columnCount_) - 1);
    }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : columnCount_;
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid())
            return {};
        // The added 1 skips the header row: with 3 columns, row 0, column 1 is text 4. No bounds
        // check is needed for an index made by this model, because rowCount leaves out an
        // incomplete last row.
        if (role == Qt::DisplayRole)
            return cells[(index.row() + 1) * columnCount_ + index.column()];
        return {};
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        // The column count does not depend on the texts, so there can be columns while the list is
        // empty; the size check covers that case.
        if (orientation != Qt::Horizontal || section >= cells.size())
            return {};
        if (role == Qt::DisplayRole)
            return cells[section];
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        return {};
    }

private:
    QStringList cells;
    int columnCount_ = 0;
};

namespace {
class TOneLineDelegate : public TColumnLineDelegate
{
public:
    using TColumnLineDelegate::TColumnLineDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        // The base class fills option->text from the model, so the change has to come after it.
        // Only this copy for drawing is altered; the model and the printout keep the stored text.
        TColumnLineDelegate::initStyleOption(option, index);
        option->text = OneLine(option->text);
    }
};
} // namespace

TListing::TListing(QWidget* parent) : TLazyDialog(parent), model(std::make_unique<TListingModel>())
{
    setObjectName(QStringLiteral("Listing"));
    setWindowTitle(QStringLiteral("Listing"));
    setModal(true);
    SetHelpTopic(this, QStringLiteral("idListing"));
    columnWidths = {140, DefaultColWidth, 600};
}

void TListing::BuildContents()
{
    setSizeGripEnabled(true);
    setFont(SystemFont());

    auto* panel2 = new QFrame(this);
    panel2->setObjectName(QStringLiteral("Panel2"));
    grid = new QTableView(panel2);
    grid->setObjectName(QStringLiteral("StringGrid1"));
    grid->setAccessibleName(QStringLiteral("Records"));
    grid->setFont(PixelFont(QStringLiteral("MS Sans Serif"), 13));
    grid->setModel(model.get());
    grid->setItemDelegate(new TOneLineDelegate(grid));
    grid->setShowGrid(false);
    grid->setWordWrap(false);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionMode(QAbstractItemView::ContiguousSelection);
    grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    grid->verticalHeader()->hide();
    // The style's own minimum section size may be larger than RowHeight and would then win over
    // it.
    grid->verticalHeader()->setMinimumSectionSize(1);
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid->verticalHeader()->setDefaultSectionSize(RowHeight);
    QHeaderView* header = grid->horizontalHeader();
    header->setMinimumSectionSize(1);
    header->setDefaultSectionSize(DefaultColWidth);
    header->setHighlightSections(false);
    header->setSectionsClickable(false);
    header->setFixedHeight(RowHeight + 2);
    // The header row has a line along its lower edge and none between its cells.
    header->setStyleSheet(QStringLiteral(
        "QHeaderView::section { border: none; border-bottom: 1px solid palette(dark);"
        " padding: 0px 2px; background: palette(button); }"));
    auto* gridLayout = new QVBoxLayout(panel2);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    gridLayout->addWidget(grid);
    // Keeps a width the user drags, so that the next listing opens with it. Changes made by
    // ApplyColumnWidths are ignored through applyingWidths, as they come from columnWidths in the
    // first place.
    connect(header, &QHeaderView::sectionResized, this, [this](int column, int, int width) {
        if (!applyingWidths && column < ColCount())
            columnWidths[size_t(column)] = width;
    });

    auto* panel1 = new QFrame(this);
    panel1->setObjectName(QStringLiteral("Panel1"));
    panel1->setFixedWidth(PanelWidth);
    panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    const QFont buttonFont = PixelFont(QStringLiteral("Arial"), 13);
    printButton = new QPushButton(QStringLiteral("   &Print"), panel1);
    printButton->setObjectName(QStringLiteral("BitBtn1"));
    printButton->setAccessibleName(QStringLiteral("Print"));
    closeButton = new QPushButton(QStringLiteral("&Close"), panel1);
    closeButton->setObjectName(QStringLiteral("BitBtn2"));
    closeButton->setAccessibleName(QStringLiteral("Close"));
    for (QPushButton* button : {printButton, closeButton}) {
        button->setFont(buttonFont);
        button->setFixedSize(81, 25);
        // Push buttons in a dialog are auto-default unless told otherwise, and Enter in the grid
        // could then press Print.
        button->setAutoDefault(false);
    }
    auto* buttons = new QVBoxLayout(panel1);
    buttons->setContentsMargins(7, 8, 7, 8);
    buttons->setSpacing(8);
    buttons->addWidget(printButton);
    buttons->addWidget(closeButton);
    buttons->addStretch();
    connect(printButton, &QPushButton::clicked, this, &TListing::BitBtn1Click);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(panel2, 1);
    layout->addWidget(panel1);

    ApplyColumnWidths();
    // The designed geometry is the outer one, frame included: the frame's size
    // is taken off the client once the window system has given it one.
    move(OuterPosition);
    resize(OuterSize);
}

// Defined here because deleting the model through its unique_ptr needs the complete TListingModel,
// which the header only declares.
TListing::~TListing() = default;

// The base class handles the event first. A resize made by KeepOuterSize comes back here as
// another Resize event, which then finds nothing left to adjust.
bool TListing::event(QEvent* event)
{
    const bool handled = QDialog::event(event);
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Move:
    case QEvent::Resize:
        KeepOuterSize();
        break;
    default:
        break;
    }
    return handled;
}

// A window manager puts its frame around the window after it is mapped, and a
// frame may change with the decoration. Each time the frame's size differs from
// what the client's size allows for, the client gives up (or takes back) the
// difference, so that the outer size stays what it was, the user's own included.
void TListing::KeepOuterSize()
{
    if (!isVisible() ||
        (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)))
        return;
    const QSize frame = frameGeometry().size() - size();
    if (frame == frameAllowance)
        return;
    // Only the change in the frame is taken off. When a frame of 8 x 30 first appears around a
    // client of 439 x 278, the client becomes 431 x 248; if the frame then shrinks to 8 x 24, the
    // client grows to 431 x 254. The outer size is 439 x 278 both times.
    const QSize client = size() - (frame - frameAllowance);
    // Must be stored before resize(), whose Resize event can call this method again at once; with
    // the old value the same difference would be taken off twice.
    frameAllowance = frame;
    resize(client);
}

void TListing::SetColCount(int count)
{
    // Columns that stay keep their widths and added ones get the default, so going from 3 columns
    // to 2 and back loses the third one's width. A grid already filled keeps its columns until the
    // next FillGrid.
    columnWidths.resize(size_t(std::max(0, count)), DefaultColWidth);
}

int TListing::ColWidth(int column) const
{
    return column >= 0 && column < ColCount() ? columnWidths[size_t(column)] : 0;
}

void TListing::SetColWidth(int column, int width)
{
    if (column >= 0 && column < ColCount()) {
        columnWidths[size_t(column)] = width;
        ApplyColumnWidths();
    }
}

void TListing::ApplyColumnWidths()
{
    if (!grid)
        return; // the grid takes the widths when it is built
    applyingWidths = true;
    QHeaderView* header = grid->horizontalHeader();
    // The header has one section per model column, so nothing is resized before the first
    // FillGrid. ColCount() may also differ from the model's count after SetColCount, hence the
    // smaller of the two.
    for (int column = 0; column < std::min(ColCount(), header->count()); ++column)
        header->resizeSection(column, columnWidths[size_t(column)]);
    applyingWidths = false;
}

void TListing::FillGrid()
{
    EnsureBuilt();
    // The header learns of new columns from this reset, so the widths can be applied only after
    // it.
    model->Reset(ListingCells, ColCount());
    ApplyColumnWidths();
    // Every listing starts at its first row and column, the keyboard's cell too.
    grid->clearSelection();
    // NoUpdate makes the first cell current without selecting it. An empty listing has no such
    // cell.
    if (model->rowCount() > 0 && model->columnCount() > 0)
        grid->selectionModel()->setCurrentIndex(model->index(0, 0), QItemSelectionModel::NoUpdate);
    grid->scrollToTop();
    grid->horizontalScrollBar()->setValue(grid->horizontalScrollBar()->minimum());
}

QPrinter& TListing::Printer()
{
    if (!printer)
        printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *printer;
}

void TListing::BitBtn1Click()
{
    if (ChoosePrinter(Printer(), this))
        PrintListing(Printer(), CurrentPrintFont());
}

bool TListing::PrintListing(QPrinter& target, const QFont& font)
{
    const auto write = [this](TPlainTextPrinter& channel) {
        channel.WriteLine(windowTitle());
        channel.WriteLine();
        const int columns = ColCount();
        // Unlike the model's rowCount, this includes the header as row 0, so records start at 1.
        // With 3 columns and 12 texts there are 4 rows, and the first record's second line joins
        // texts 1 and 4. Texts of an incomplete last row are left out, as in the grid.
        const int rows = columns > 0 ? int(ListingCells.size() / columns) : 0;
        // Ok() is checked between records, so a failing printer ends the loop after the current
        // record's block.
        for (int row = 1; row < rows && channel.Ok(); ++row) {
            for (int column = 0; column < columns; ++column)
                channel.WriteLine(ListingCells[column] + QStringLiteral(":  ") +
                                  ListingCells[row * columns + column]);
            channel.WriteLine();
        }
    };
    return PrintPlainText(target, QStringLiteral("Vexal Components List"), font, write, this,
                          QStringLiteral("The listing"));
}
