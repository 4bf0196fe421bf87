// SPDX-License-Identifier: GPL-3.0-or-later

#include "shell/Startup.h"

int main(int argc, char** argv)
{
    return RunVexal(argc, argv);
}
