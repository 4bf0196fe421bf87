// SPDX-License-Identifier: GPL-3.0-or-later

// The colour-band wizard: codes assembled from the bands, the missing-band
// message, Clear, what OK hands back, and its picture.

#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QSvgRenderer>

#include "BrowseFixture.h"
#include "tools/ColorWizard.h"
#include "widgets/Icons.h"

namespace {
// Sets the five band boxes of TColorWizard, presses its buttons and checks the code, the value
// text, the tolerance text and what Execute hands back. Pick fills the boxes in order through
// Band; nothing is worked out until Button1 is clicked, and Button2 clears the bands and the
// value. Button1 needs bands 2 to 4 and asks for them in a message box, so a ModalAnswer has to be
// waiting before such a click. The wizard keeps its bands, value and tolerance between uses, which
// several tests rely on.
QComboBox* Band(QWidget* wizard, int n)
{
    return wizard->findChild<QComboBox*>(QStringLiteral("Band%1").arg(n));
}

// Picks items by their texts; nullptr leaves a band as it is, "" clears it.
void Pick(QWidget* wizard, std::initializer_list<const char*> colours)
{
    int n = 1;
    for (const char* colour : colours) {
        // n moves on before nullptr is looked at, so a skipped colour still counts as its band.
        QComboBox* band = Band(wizard, n++);
        if (!colour)
            continue;
        const int index = *colour ? band->findText(QString::fromLatin1(colour)) : -1;
        // findText gives -1 for an unknown text, and that would silently clear the band. The check
        // tells a misspelt colour from a "" meant to clear.
        ASSERT_TRUE(!*colour || index >= 0) << colour;
        band->setCurrentIndex(index);
    }
}
} // namespace

struct BandCase
{
    // "(none)" is an item of the list that counts as digit 0, whereas "" leaves the box with
    // nothing chosen.
    const char* b1;
    const char* b2;
    const char* b3;
    const char* multiplier;
    const char* tolerance;
    // The last three digits are those of bands 1 to 3 and the thousands are the power of ten:
    // Yellow, Violet after "(none)" with Red give 047 x 10^2, so 2047. A negative code has a
    // negative power: -2470 is 470 x 10^-2, or 4.7.
    int16_t code;
    const char* shown;
    const char* toleranceText;
};

class ColorWizardBands : public BrowseTest, public ::testing::WithParamInterface<BandCase>
{
};

TEST_P(ColorWizardBands, DoAssemblesTheCode)
{
    const BandCase& c = GetParam();
    TColorWizard wizard;
    wizard.show();
    Pick(&wizard, {c.b1, c.b2, c.b3, c.multiplier, c.tolerance});
    Click(&wizard, "Button1");
    EXPECT_EQ(wizard.LastCode(), c.code);
    EXPECT_EQ(Find<QLineEdit>(&wizard, "Edit1")->text(), QString::fromLatin1(c.shown));
    EXPECT_EQ(Find<QLabel>(&wizard, "Label8")->text(), QString::fromLatin1(c.toleranceText));
}

INSTANTIATE_TEST_SUITE_P(
    Examples, ColorWizardBands,
    ::testing::Values(
        BandCase{"(none)", "Yellow", "Violet", "Red", "Gold", 2047, "4K70", "+/-5%"},
        BandCase{"Brown", "Black", "Black", "Red", "Brown", 2100, "10K", "+/-1%"},
        BandCase{"Yellow", "Violet", "Black", "Silver", "Red", -2470, "4R7", "+/-2%"},
        BandCase{"Yellow", "Violet", "Black", "Gold", "Green", -1470, "47R", "+/-0,5%"},
        BandCase{"Brown", "Black", "Black", "Black", "Blue", 100, "100R", "+/-0,25%"},
        BandCase{"(none)", "Brown", "Black", "Black", "Violet", 10, "10R", "+/-0,1%"},
        BandCase{"White", "White", "White", "White", "Silver", 9999, "999G", "+/-10%"},
        BandCase{"(none)", "Black", "Black", "Silver", "Silver", -2000, "0R", "+/-10%"},
        // Bands 1 and 5 may stay empty: no first digit, the last tolerance chosen.
        BandCase{"", "Yellow", "Violet", "Red", "", 2047, "4K70", "+/-10%"}));

TEST_F(BrowseTest, ColorWizardClearThenDoAsksForTheMissingBands)
{
    TColorWizard wizard;
    wizard.show();
    Pick(&wizard, {"(none)", "Yellow", "Violet", "Red", "Gold"});
    Click(&wizard, "Button1");
    Click(&wizard, "Button2");
    for (int n = 1; n <= 5; ++n)
        EXPECT_EQ(Band(&wizard, n)->currentIndex(), -1);
    EXPECT_EQ(Find<QLineEdit>(&wizard, "Edit1")->text(), "");
    // Clear empties the bands and the value but leaves the tolerance text standing.
    EXPECT_EQ(Find<QLabel>(&wizard, "Label8")->text(), "+/-5%");

    for (const char* missing : {"Band2", "Band3", "Band4"}) {
        SCOPED_TRACE(missing);
        // Refills bands 2 to 4 each time, so exactly one of them is missing when Button1 is
        // clicked. Bands 1 and 5 stay empty after Clear, which is allowed.
        Pick(&wizard, {nullptr, "Yellow", "Violet", "Red", nullptr});
        Find<QComboBox>(&wizard, missing)->setCurrentIndex(-1);
        QString title, text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QStringList buttons;
        // Notes the box's properties before closing it; they are compared outside, since the box
        // belongs to the wizard's click and is gone afterwards.
        ModalAnswer answer([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            ASSERT_NE(box, nullptr);
            title = box->windowTitle();
            text = box->text();
            icon = box->icon();
            for (QAbstractButton* b : box->buttons())
                buttons << b->text();
            box->buttons().front()->click();
        });
        Click(&wizard, "Button1");
        ASSERT_TRUE(answer.Answered());
        EXPECT_EQ(title, "Error");
        EXPECT_EQ(text, "You forgot to fill one field");
        EXPECT_EQ(icon, QMessageBox::Critical);
        EXPECT_EQ(buttons, QStringList{"&OK"});
        EXPECT_EQ(Find<QLineEdit>(&wizard, "Edit1")->text(), "");
    }
    Pick(&wizard, {nullptr, "Yellow", "Violet", "Red", nullptr});
    Click(&wizard, "Button1");
    EXPECT_EQ(Find<QLineEdit>(&wizard, "Edit1")->text(), "4K70");
    // The band state kept the last tolerance through Clear.
    EXPECT_EQ(Find<QLabel>(&wizard, "Label8")->text(), "+/-5%");
}

TEST_F(BrowseTest, ColorWizardOkHandsBackTheValueShownCancelNothing)
{
    TColorWizard wizard;
    // Starts as "x" so that the empty text expected after OK must have been written by Execute.
    QString text = "x";
    ModalAnswer first([](QWidget* modal) { Click(modal, "OKBtn"); });
    EXPECT_TRUE(wizard.Execute(text, 5));
    EXPECT_EQ(text, "") << "OK without Do at the first use";

    ModalAnswer second([](QWidget* modal) {
        // Three Orange bands give 333 and Black multiplies by 1, so the wizard shows "333R".
        Pick(modal, {"Orange", "Orange", "Orange", "Black", "Gold"});
        Click(modal, "Button1");
        Click(modal, "OKBtn");
    });
    // The second argument limits the length of the text handed back; the wizard's own field keeps
    // the full "333R", as the third use shows.
    EXPECT_TRUE(wizard.Execute(text, 3));
    EXPECT_EQ(text, "333") << "333R cut to three characters";

    ModalAnswer third([](QWidget* modal) {
        // The bands and value of the last use are still there.
        EXPECT_EQ(Find<QLineEdit>(modal, "Edit1")->text(), "333R");
        Click(modal, "CancelBtn");
    });
    EXPECT_FALSE(wizard.Execute(text, 5));
    // Cancel empties the caller's text, which still held "333" from the use before.
    EXPECT_EQ(text, "");
}

TEST_F(BrowseTest, ColorWizardPictureIsTheDrawing)
{
    // The picture comes through the image reader's SVG plug-in: a missing
    // plug-in would leave it blank without a word.
    TColorWizard wizard;
    wizard.show();
    const QPixmap shown = Find<QLabel>(&wizard, "Image1")->pixmap();
    ASSERT_EQ(shown.size(), QSize(393, 89));
    QImage drawn(shown.size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined contents, so without the fill the transparent parts would compare
    // at random.
    drawn.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is compared.
        QPainter painter(&drawn);
        QSvgRenderer(ArtworkPath(QStringLiteral("resistorbands"))).render(&painter);
    }
    // Images in different formats compare as unequal even when they look alike, so the pixmap is
    // brought to the format of the drawing first.
    EXPECT_EQ(shown.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied), drawn);
}
