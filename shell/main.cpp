// SPDX-License-Identifier: GPL-3.0-or-later

#include "shell/CommandLine.h"
#include "shell/Startup.h"

int main(int argc, char** argv)
{
    // A command such as check-parts runs without a display: decided before
    // any application object exists.
    if (IsCommandLine(argc, argv))
        return RunCommandLine(argc, argv);
    return RunVexal(argc, argv);
}
