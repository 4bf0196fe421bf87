#include "shell/Startup.h"

#include <memory>

#include "dialogs/AddItemDlg.h"
#include "dialogs/Listing.h"
#include "shell/AboutBox.h"
#include "shell/MainForm.h"
#include "shell/SplashForm.h"
#include "shell/TerminationSignal.h"
#include "shell/VexalApplication.h"
#include "tools/ColorWizard.h"

namespace {
template <typename Dialog>
void Create(Dialog*& instance, QWidget* frame)
{
    instance = new Dialog(frame);
    instance->hide();
}

template <typename Dialog>
void Destroy(Dialog*& instance)
{
    delete instance;
    instance = nullptr;
}
} // namespace

TStartupDialogs::TStartupDialogs(QWidget* frame)
{
    Create(Tipo1AddDlg, frame);
    Create(Tipo3AddDlg, frame);
    Create(Listing, frame);
    Create(Tipo2AddDlg, frame);
    Create(ColorWizard, frame);
    Create(AboutBox, frame);
    Create(Tipo5AddDlg, frame);
    Create(Tipo6AddDlg, frame);
    Create(Tipo4AddDlg, frame);
}

TStartupDialogs::~TStartupDialogs()
{
    Destroy(Tipo4AddDlg);
    Destroy(Tipo6AddDlg);
    Destroy(Tipo5AddDlg);
    Destroy(AboutBox);
    Destroy(ColorWizard);
    Destroy(Tipo2AddDlg);
    Destroy(Listing);
    Destroy(Tipo3AddDlg);
    Destroy(Tipo1AddDlg);
}

int RunVexal(int& argc, char** argv)
{
    TVexalApplication app(argc, argv);
    TTerminationSignal termination;

    auto splash = std::make_unique<TSplashForm>();
    splash->ShowNow();
    auto frame = std::make_unique<TMainForm>();
    auto dialogs = std::make_unique<TStartupDialogs>(frame.get());
    splash.reset();

    frame->show();
    termination.CloseIfRequested();
    const int result = app.exec();

    dialogs.reset();
    frame.reset();
    return result;
}
