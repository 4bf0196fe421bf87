// SPDX-License-Identifier: GPL-3.0-or-later

// libFuzzer's start-up hook of the targets that work in a folder of their own:
// the corpus folders on the command line are made absolute first, so that
// relative ones still name the right folders after the change of folder.

#include "FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    MakePathArgumentsAbsolute(argc, argv);
    return 0;
}
