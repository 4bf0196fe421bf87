// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A line edit, on its own or as the editor of a combo box or spin box, that
// takes the texts a window shows in it one after another without laying each
// of them out: while the keyboard is elsewhere and no screen reader listens, a
// text shown is kept and painted as the line edit paints its own text, and it
// becomes the editor's text when the field gets the keyboard (Tab, its label's
// letter, a click: the caret lands where the click was) or a drag enters it.
// A screen reader listening sees every text in the editor at once, as Qt's
// own fields tell it.

#include <QLineEdit>
#include <QPixmap>
#include <QStyleOptionFrame>
#include <QTextLayout>
#include <functional>
#include <memory>
#include <optional>

class TLazyLineEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit TLazyLineEdit(QWidget* parent = nullptr);
    ~TLazyLineEdit() override;

    // How a text becomes the editor's: setText by default; a combo box's
    // setEditText or a spin box's setValue for their editors.
    void SetPut(std::function<void(const QString&)> put);

    // Shows `text` in the field.
    void ShowText(const QString& text);
    // The text the field shows, whether painted or in the editor.
    QString ShownText() const;
    // True while the field paints a text that is not yet the editor's.
    bool Painting() const { return painted.has_value(); }
    // Makes the painted text the editor's.
    void Reveal();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool TakesTextsAtOnce() const;
    void Put(const QString& text);
    void PaintShownText(const QRegion& region);
    // Where the text is painted: inside the frame, less the text margins.
    QRect TextArea() const;

    // What the field's panel looked like when it was last drawn into panelImage.
    struct TPanelLook
    {
        QStyle::State state;
        QSize size;
        qint64 palette = 0;
        const QStyle* style = nullptr;
        qreal ratio = 1;
        Qt::LayoutDirection direction = Qt::LeftToRight;
        int lineWidth = 0;
        QStyleOptionFrame::FrameFeatures features;
        bool operator==(const TPanelLook&) const = default;
    };

    std::function<void(const QString&)> put;
    std::optional<QString> painted;
    std::unique_ptr<QTextLayout> layout; // of the painted text, made at its first paint
    mutable QRect textArea;              // empty until asked, again after a resize
    bool textUpdatePending = false;      // the text area is to be painted again
    QPixmap panelImage;                  // the panel, for repaints of the text alone
    TPanelLook panelLook;
    bool putting = false;
};
