// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A dialog that builds its controls the first time it is shown or asked for
// them: the program creates its dialogs at start-up, and this keeps that cheap.

#include <QDialog>

class TLazyDialog : public QDialog
{
public:
    using QDialog::QDialog;

    // Builds the controls unless they are built already.
    void EnsureBuilt();
    bool IsBuilt() const { return built; }

    void setVisible(bool visible) override;

protected:
    // Creates the dialog's controls; called once.
    virtual void BuildContents() = 0;

private:
    bool built = false;
};
