// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The splash window shown while the program starts. Creating it reads the
// settings file, before any other window exists.

#include <QWidget>

class TSplashForm : public QWidget
{
    Q_OBJECT
public:
    explicit TSplashForm(QWidget* parent = nullptr);

    // Shows the window and paints it at once.
    void ShowNow();
};
