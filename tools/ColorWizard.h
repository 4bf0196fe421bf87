// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The colour-band wizard: resistor colour bands to a value in letter notation.
// One instance for the run; it keeps its bands and value between uses. Its
// controls are built when it is first shown.

#include <cstdint>

#include "widgets/LazyDialog.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TColorWizard : public TLazyDialog
{
    Q_OBJECT
public:
    explicit TColorWizard(QWidget* parent = nullptr);

    // Shows the wizard modally. On OK: true, with `text` the value shown, cut to
    // `maxLength` characters; otherwise false and an empty `text`.
    bool Execute(QString& text, int maxLength);

    // The value code of the bands chosen at the last "Do" (or 0).
    int16_t LastCode() const { return lastCode; }

protected:
    void showEvent(QShowEvent* event) override;
    void BuildContents() override;

private:
    void Button1Click();
    void Button2Click();
    void HelpBtnClick();

    // The band state the lists' change handlers keep.
    int firstDigit = 0;
    int secondDigit = 0;
    int thirdDigit = 0;
    int exponent = 0;
    int tolerance = 0;
    int16_t lastCode = 0;

    QComboBox* Band[5] = {};
    QLineEdit* Edit1 = nullptr;
    QLabel* Label8 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    QPushButton* HelpBtn = nullptr;
};

extern TColorWizard* ColorWizard;
