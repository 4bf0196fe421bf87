#include "tools/ColorWizard.h"

TColorWizard* ColorWizard = nullptr;

TColorWizard::TColorWizard(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ColorWizard"));
    setWindowTitle(QStringLiteral("Color Bands Wizard"));
    setModal(true);
}
