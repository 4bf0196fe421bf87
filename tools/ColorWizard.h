#pragma once
// The colour-band wizard: resistor colour bands to a value in letter notation.

#include <QDialog>

class TColorWizard : public QDialog
{
    Q_OBJECT
public:
    explicit TColorWizard(QWidget* parent = nullptr);
};

extern TColorWizard* ColorWizard;
