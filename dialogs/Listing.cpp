#include "dialogs/Listing.h"

TListing* Listing = nullptr;

TListing::TListing(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Listing"));
    setWindowTitle(QStringLiteral("Listing"));
    setModal(true);
}
