// SPDX-License-Identifier: GPL-3.0-or-later

#include "widgets/LazyLineEdit.h"

#include <QAccessible>
#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

namespace {
// Whether an assistive program reads the widgets: then every field holds its
// text at once, as Qt's fields do, and tells it of each change.
class TScreenReader : public QAccessible::ActivationObserver
{
public:
    TScreenReader() : listening(QAccessible::isActive())
    {
        QAccessible::installActivationObserver(this);
    }
    void accessibilityActiveChanged(bool active) override
    {
        listening = active;
        if (!active)
            return;
        for (QWidget* widget : QApplication::allWidgets())
            if (auto* edit = qobject_cast<TLazyLineEdit*>(widget))
                edit->Reveal();
    }
    bool listening;
};

TScreenReader& ScreenReader()
{
    static TScreenReader reader;
    return reader;
}

// The line edit's own margins around its text (QLineEdit keeps them private).
constexpr int HorizontalMargin = 2;
constexpr int VerticalMargin = 1;
} // namespace

TLazyLineEdit::TLazyLineEdit(QWidget* parent) : QLineEdit(parent)
{
    // A text put in from elsewhere wins over the one painted.
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (!putting && painted) {
            painted.reset();
            layout.reset();
            update();
        }
    });
}

TLazyLineEdit::~TLazyLineEdit() = default;

void TLazyLineEdit::SetPut(std::function<void(const QString&)> how)
{
    put = std::move(how);
}

bool TLazyLineEdit::TakesTextsAtOnce() const
{
    // Inside a combo box or spin box, hasFocus() asks the owner (its focus proxy).
    return hasFocus() || ScreenReader().listening;
}

void TLazyLineEdit::ShowText(const QString& text)
{
    if (TakesTextsAtOnce()) {
        Reveal();
        if (text != this->text())
            Put(text);
        return;
    }
    if (text == ShownText())
        return;
    painted = text;
    layout.reset();
    // Only the text is new: the frame around it stays as it is. Texts shown
    // one after another before the field is painted again need one update.
    if (!textUpdatePending) {
        textUpdatePending = true;
        update(TextArea());
    }
}

QRect TLazyLineEdit::TextArea() const
{
    if (textArea.isEmpty()) {
        QStyleOptionFrame panel;
        initStyleOption(&panel);
        textArea = style()
                       ->subElementRect(QStyle::SE_LineEditContents, &panel, this)
                       .marginsRemoved(textMargins());
    }
    return textArea;
}

QString TLazyLineEdit::ShownText() const
{
    return painted ? *painted : text();
}

void TLazyLineEdit::Reveal()
{
    if (!painted)
        return;
    const QString text = *painted;
    painted.reset();
    layout.reset();
    Put(text);
    update();
}

void TLazyLineEdit::Put(const QString& text)
{
    putting = true;
    if (put) {
        put(text);
    } else {
        setText(text);
        setCursorPosition(0); // a long text shows its start
    }
    putting = false;
}

bool TLazyLineEdit::event(QEvent* event)
{
    // Whatever edits the text works on the text the user sees. A combo box
    // and a spin box hand their editor the focus events directly.
    switch (event->type()) {
    case QEvent::FocusIn:
    case QEvent::DragEnter:
    case QEvent::KeyPress:
    case QEvent::InputMethod:
    case QEvent::MouseButtonPress:
    case QEvent::ContextMenu:
        Reveal();
        break;
    case QEvent::FontChange:
        layout.reset();
        [[fallthrough]];
    case QEvent::Resize:
    case QEvent::StyleChange:
    case QEvent::ContentsRectChange:
        textArea = QRect();
        break;
    default:
        break;
    }
    return QLineEdit::event(event);
}

void TLazyLineEdit::paintEvent(QPaintEvent* event)
{
    // Whatever this paint leaves out of the text area is still to be painted
    // from an earlier update, or not in sight: a new text asks again anyway.
    textUpdatePending = false;
    if (painted)
        PaintShownText(event->region());
    else
        QLineEdit::paintEvent(event);
}

// Paints the kept text where and as QLineEdit paints its own with the cursor
// at the start: the same panel, margins, alignment, scroll and layout.
void TLazyLineEdit::PaintShownText(const QRegion& region)
{
    QPainter painter(this);
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    const QRect r = TextArea();
    if (r.contains(region.boundingRect())) {
        // Only the text is new: the panel under it is the one painted last,
        // unless the field's state, size, palette or style changed since.
        const TPanelLook look{panel.state,     panel.rect.size(),   panel.palette.cacheKey(),
                              style(),         devicePixelRatioF(), panel.direction,
                              panel.lineWidth, panel.features};
        if (panelImage.isNull() || !(look == panelLook)) {
            panelImage = QPixmap(panel.rect.size() * look.ratio);
            panelImage.setDevicePixelRatio(look.ratio);
            panelImage.fill(Qt::transparent);
            QPainter onImage(&panelImage);
            style()->drawPrimitive(QStyle::PE_PanelLineEdit, &panel, &onImage, this);
            panelLook = look;
        }
        painter.drawPixmap(panel.rect.topLeft(), panelImage);
    } else {
        style()->drawPrimitive(QStyle::PE_PanelLineEdit, &panel, &painter, this);
    }
    painter.setClipRect(r);

    if (!layout) {
        // The line edit draws control characters as blanks.
        QString shown = *painted;
        for (QChar& c : shown)
            if ((c.unicode() < 0x20 && c.unicode() != 0x09) || c == QChar::LineSeparator ||
                c == QChar::ParagraphSeparator || c == QChar::ObjectReplacementCharacter)
                c = QLatin1Char(' ');
        layout = std::make_unique<QTextLayout>(shown, font());
        QTextOption option;
        option.setTextDirection(Qt::LayoutDirectionAuto);
        option.setFlags(QTextOption::IncludeTrailingSpaces);
        layout->setTextOption(option);
        layout->setCacheEnabled(true);
        layout->beginLayout();
        layout->createLine();
        layout->endLayout();
    }
    const QTextLine line = layout->lineAt(0);

    const QFontMetrics metrics = fontMetrics();
    const int lineHeight = metrics.height();
    const Qt::LayoutDirection direction =
        painted->isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
    const Qt::Alignment aligned = QStyle::visualAlignment(direction, alignment());
    int top = r.y() + (r.height() - lineHeight + 1) / 2;
    if (aligned & Qt::AlignTop)
        top = r.y() + VerticalMargin;
    else if (aligned & Qt::AlignBottom)
        top = r.y() + r.height() - lineHeight - VerticalMargin;
    const QRect lineRect(r.x() + HorizontalMargin, top, r.width() - 2 * HorizontalMargin,
                         lineHeight);

    // Scrolled as a line edit that has just been given the text.
    const int cursorX = qRound(line.cursorToX(0));
    const int widthUsed = qRound(line.naturalTextWidth()) + 1;
    int scroll = 0;
    if (widthUsed <= lineRect.width()) {
        if (aligned & Qt::AlignRight)
            scroll = widthUsed - lineRect.width() + 1;
        else if (aligned & Qt::AlignHCenter)
            scroll = (widthUsed - lineRect.width()) / 2;
    } else if (cursorX >= lineRect.width()) {
        scroll = cursorX - lineRect.width() + 1;
    }
    const QPoint topLeft =
        lineRect.topLeft() - QPoint(scroll, qRound(line.ascent()) - metrics.ascent());
    painter.setPen(palette().text().color());
    layout->draw(&painter, topLeft, {}, r);
}
