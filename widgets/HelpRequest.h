#pragma once
// How a widget below the help system asks for a help topic: the help system
// installs its answer once (the application object does at start-up), so that
// these widgets need not link the help window.

using THelpContextHandler = void (*)(int context);

// Installs the function that shows help context `context`; nullptr removes it.
void InstallHelpContextHandler(THelpContextHandler handler);

// Shows the topic of help context `context` through the installed handler;
// does nothing when none is installed.
void RequestHelpContext(int context);
