#pragma once
// The About box: the product picture, the version and the notice lines.

#include <QDialog>

class TAboutBox : public QDialog
{
    Q_OBJECT
public:
    explicit TAboutBox(QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;
};

// The single instance, created hidden at start-up.
extern TAboutBox* AboutBox;
