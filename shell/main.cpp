#include "shell/Startup.h"

int main(int argc, char** argv)
{
    return RunVexal(argc, argv);
}
