#include "widgets/HelpRequest.h"

namespace {
THelpContextHandler Handler = nullptr;
}

void InstallHelpContextHandler(THelpContextHandler handler)
{
    Handler = handler;
}

void RequestHelpContext(int context)
{
    if (Handler)
        Handler(context);
}
