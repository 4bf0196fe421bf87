// SPDX-License-Identifier: GPL-3.0-or-later

#include "tools/ColorWizard.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <array>
#include <utility>

#include "help/Help.h"
#include "store/ValueCodec.h"
#include "widgets/DialogButtons.h"
#include "widgets/HelpRequest.h"
#include "widgets/Icons.h"
#include "widgets/WindowPlacement.h"

// Turns the colours picked for a resistor into a value in text. Each pick in a list updates a
// stored number; "Do" joins the digits and the exponent into a value code, and shows its text and
// the tolerance. Execute then hands the shown text to the caller, so the value comes from the last
// "Do" and not from the lists as they stand at OK. The lists and the stored numbers are separate
// state: clearing the lists leaves the numbers, which is why "Do" looks at the lists as well.
TColorWizard* ColorWizard = nullptr;

namespace {
// The order matters: the index of a colour is its digit, from Black = 0 to White = 9.
const QStringList DigitColours = {
    QStringLiteral("Black"),  QStringLiteral("Brown"),  QStringLiteral("Red"),
    QStringLiteral("Orange"), QStringLiteral("Yellow"), QStringLiteral("Green"),
    QStringLiteral("Blue"),   QStringLiteral("Violet"), QStringLiteral("Gray"),
    QStringLiteral("White"),
};

QStringList BandItems(int band)
{
    switch (band) {
    // "(none)" takes the place of Black, so the index is still the digit: none is 0, Brown is 1.
    case 0: {
        QStringList items = DigitColours.mid(1);
        items.prepend(QStringLiteral("(none)"));
        return items;
    }
    case 1:
    case 2:
        return DigitColours;
    // Two items come before Black, so the exponent is the index less 2: Silver gives -2, Gold -1,
    // Black 0 and White 9.
    case 3: {
        QStringList items = DigitColours;
        items.prepend(QStringLiteral("Gold"));
        items.prepend(QStringLiteral("Silver"));
        return items;
    }
    // The order must match ToleranceTexts, which is read with the same index: Gold is item 1 and
    // gives "+/-5%", Red is item 3 and gives "+/-2%".
    default:
        return {QStringLiteral("Silver"), QStringLiteral("Gold"),  QStringLiteral("Brown"),
                QStringLiteral("Red"),    QStringLiteral("Green"), QStringLiteral("Blue"),
                QStringLiteral("Violet")};
    }
}

constexpr std::array<const char*, 5> BandLabels = {"1st Band", "2nd Band", "3rd Band", "Multiplier",
                                                   "Tolerance: "};

constexpr std::array<const char*, 7> ToleranceTexts = {
    "+/-10%", "+/-5%", "+/-1%", "+/-2%", "+/-0,5%", "+/-0,25%", "+/-0,1%",
};

constexpr QSize PictureSize(393, 89);

// Rendered by Qt's image reader, whose SVG plug-in is loaded when the wizard is
// first shown: the program itself then starts without the SVG library.
QPixmap BandsPicture(qreal ratio)
{
    QImageReader reader(ArtworkPath(QStringLiteral("resistorbands")));
    // Read at the size in device pixels, so the picture stays sharp on a scaled screen: at a ratio
    // of 2 it is 786 by 178 pixels, and setDevicePixelRatio below makes it take up 393 by 89
    // again.
    reader.setScaledSize(PictureSize * ratio);
    QImage image = reader.read();
    // An unreadable picture becomes a transparent one of the same size, so the wizard still opens.
    if (image.isNull()) {
        image = QImage(PictureSize * ratio, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
    }
    QPixmap pixmap = QPixmap::fromImage(std::move(image));
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}
} // namespace

TColorWizard::TColorWizard(QWidget* parent) : TLazyDialog(parent)
{
    setObjectName(QStringLiteral("ColorWizard"));
    SetHelpTopic(this, QStringLiteral("idResWiz"));
    setWindowTitle(QStringLiteral("Color Bands Wizard"));
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
}

void TColorWizard::BuildContents()
{
    auto* outer = new QVBoxLayout(this);
    // Keeps the dialog at the size its contents ask for, so the user cannot resize it.
    outer->setSizeConstraint(QLayout::SetFixedSize);
    outer->setContentsMargins(10, 10, 10, 10);
    outer->setSpacing(8);

    // The picture's lines lead down to the five lists below it.
    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("Image1"));
    picture->setFixedSize(PictureSize);
    picture->setPixmap(BandsPicture(devicePixelRatioF()));
    picture->setAccessibleName(
        QStringLiteral("A four-band E24 resistor above a five-band E96 resistor"));
    outer->addWidget(picture, 0, Qt::AlignHCenter);

    auto* bands = new QGridLayout;
    bands->setHorizontalSpacing(4);
    bands->setVerticalSpacing(2);
    for (int i = 0; i < 5; ++i) {
        auto* list = new QComboBox(this);
        list->setObjectName(QStringLiteral("Band%1").arg(i + 1));
        list->addItems(BandItems(i));
        // addItems selects the first item of an empty list; -1 undoes that, so that "Do" can tell
        // a list nobody has used. The handlers are connected later and do not see this change.
        list->setCurrentIndex(-1);
        list->setMinimumWidth(74);
        list->setMaxVisibleItems(12);
        auto* label = new QLabel(QString::fromLatin1(BandLabels[i]), this);
        label->setBuddy(list);
        list->setAccessibleName(QString::fromLatin1(BandLabels[i]).trimmed());
        bands->addWidget(label, 0, i);
        bands->addWidget(list, 1, i);
        Band[i] = list;
    }
    outer->addLayout(bands);

    // Band1Change .. Band5Change: each keeps the index of the chosen item.
    connect(Band[0], &QComboBox::currentIndexChanged, this,
            [this](int index) { firstDigit = index < 0 ? 0 : index; });
    connect(Band[1], &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            secondDigit = index;
    });
    connect(Band[2], &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            thirdDigit = index;
    });
    connect(Band[3], &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            exponent = index - 2;
    });
    connect(Band[4], &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            tolerance = index;
    });

    auto* result = new QHBoxLayout;
    result->setSpacing(6);
    Button1 = new QPushButton(QStringLiteral("&Do"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("&Clear"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button1->setAccessibleName(QStringLiteral("Do"));
    Button2->setAccessibleName(QStringLiteral("Clear"));
    // Push buttons in a dialog are auto-default unless told otherwise; without this, Enter could
    // press "Do" or "Clear".
    Button1->setAutoDefault(false);
    Button2->setAutoDefault(false);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setReadOnly(true);
    Edit1->setFixedWidth(80);
    auto* valueLabel = new QLabel(QStringLiteral("Value:"), this);
    valueLabel->setBuddy(Edit1);
    Edit1->setAccessibleName(QStringLiteral("Value"));
    Label8 = new QLabel(this);
    Label8->setObjectName(QStringLiteral("Label8"));
    Label8->setMinimumWidth(70);
    auto* toleranceLabel = new QLabel(QStringLiteral("Tolerance: "), this);
    Label8->setAccessibleName(QStringLiteral("Tolerance"));
    result->addWidget(Button1);
    result->addWidget(Button2);
    result->addSpacing(12);
    result->addWidget(valueLabel);
    result->addWidget(Edit1);
    result->addSpacing(12);
    result->addWidget(toleranceLabel);
    result->addWidget(Label8);
    result->addStretch(1);
    outer->addLayout(result);

    const TDialogButtons buttons = MakeDialogButtons(this);
    OKBtn = buttons.OKBtn;
    CancelBtn = buttons.CancelBtn;
    HelpBtn = buttons.HelpBtn;
    outer->addLayout(buttons.Row);

    QWidget* order[] = {Band[0], Band[1], Band[2], Band[3],   Band[4], Button1,
                        Button2, Edit1,   OKBtn,   CancelBtn, HelpBtn};
    // Each call links just two widgets, so the loop chains every neighbouring pair, starting from
    // the second entry.
    for (std::size_t i = 1; i < std::size(order); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);

    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(HelpBtn, &QPushButton::clicked, this, [this] { HelpBtnClick(); });
}

void TColorWizard::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    CentreOnScreen(this);
}

bool TColorWizard::Execute(QString& text, int maxLength)
{
    if (exec() == QDialog::Accepted) {
        // OK does not compute anything: without a "Do" since the last "Clear", the text is empty
        // and the result is still true.
        text = Edit1->text().left(maxLength);
        return true;
    }
    text.clear();
    return false;
}

void TColorWizard::Button1Click()
{
    // The first band and the tolerance may be left open. On an error the earlier value, tolerance
    // text and code stay as they are.
    if (Band[1]->currentIndex() < 0 || Band[2]->currentIndex() < 0 || Band[3]->currentIndex() < 0) {
        QMessageBox box(QMessageBox::Critical, QStringLiteral("Error"),
                        QStringLiteral("You forgot to fill one field"), QMessageBox::NoButton,
                        this);
        box.setObjectName(QStringLiteral("ColorWizardError"));
        box.addButton(QStringLiteral("&OK"), QMessageBox::AcceptRole);
        box.exec();
        return;
    }
    // After "Clear" firstDigit still holds the old digit, because the signals were blocked, so the
    // list itself decides whether there is one.
    const int first = Band[0]->currentIndex() < 0 ? 0 : firstDigit;
    // The exponent's decimal text followed by the three digits is the value code.
    const QString codeText = QString::number(exponent) + QString::number(first) +
                             QString::number(secondDigit) + QString::number(thirdDigit);
    // Yellow, Violet and a Red multiplier, with no first band, give "2" + "047" = 2047, for 47
    // times 10 to the power 2. A Gold multiplier gives "-1047", so the sign belongs to the
    // exponent alone. With exponents from -2 to 9 the code lies between -2999 and 9999, which fits
    // 16 bits.
    lastCode = static_cast<int16_t>(codeText.toInt());
    Edit1->setText(QString::fromStdString(ValueCodeToStr(lastCode, 0)));
    Label8->setText(QString::fromLatin1(ToleranceTexts.at(tolerance)));
}

void TColorWizard::Button2Click()
{
    // Only the lists and the value are cleared; the band state and the tolerance
    // text stay as they were.
    for (QComboBox* list : Band) {
        // Without the blocker, -1 would reach the first band's handler and set its digit to 0.
        const QSignalBlocker quiet(list);
        list->setCurrentIndex(-1);
    }
    Edit1->clear();
}

void TColorWizard::HelpBtnClick()
{
    ShowHelpTopic(QStringLiteral("idResWiz"));
}
