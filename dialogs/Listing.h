#pragma once
// The one listing window: a grid of all records of a category, printable as plain text.

#include <QDialog>

class TListing : public QDialog
{
    Q_OBJECT
public:
    explicit TListing(QWidget* parent = nullptr);
};

extern TListing* Listing;
