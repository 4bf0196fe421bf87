#pragma once
// Start-up and shutdown of the program, in their fixed order.

int RunVexal(int& argc, char** argv);
