// The two screens that convert nothing: the help box and the character chart.
#ifndef MIRZEL_CMDLINE_HELP_H
#define MIRZEL_CMDLINE_HELP_H

// Prints the help box; exit code 0.
[[noreturn]] void showHelpScreen();

// Draws all 256 codes with their decimal values, a page at a time; exit
// code 0.
[[noreturn]] void showCharacterChart();

#endif
