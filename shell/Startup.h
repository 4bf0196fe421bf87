#pragma once
// Start-up and shutdown of the program, in their fixed order.

class QWidget;

// Runs Vexal: splash (which reads the settings), the frame, the nine dialogs,
// the message loop; then destroys the dialogs and the frame (which writes the
// settings). Returns the exit code.
int RunVexal(int& argc, char** argv);

// Creates the nine single-instance dialogs hidden, in their fixed order, as
// children of `frame`, and sets their global pointers. Destroying it destroys
// them in the reverse order and clears the pointers.
class TStartupDialogs
{
public:
    explicit TStartupDialogs(QWidget* frame);
    ~TStartupDialogs();
    TStartupDialogs(const TStartupDialogs&) = delete;
    TStartupDialogs& operator=(const TStartupDialogs&) = delete;
};
