// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The About box: the product picture, the version and the notice lines, built
// the first time it is shown.

#include "widgets/LazyDialog.h"

class TAboutBox : public TLazyDialog
{
    Q_OBJECT
public:
    explicit TAboutBox(QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;
    void BuildContents() override;
};

// The single instance, created hidden at start-up.
extern TAboutBox* AboutBox;
