#pragma once
// The printer of the program: chosen in Print Setup, used by every print
// command. Printing to a PDF file needs no printer installed.
class QPrinter;

namespace pv {

QPrinter& programPrinter();
// A real printer is installed (else automatic printing writes a PDF file).
bool printerInstalled();

}  // namespace pv
