// Label sheets from the command line: the templates (built in, and the configuration file's
// SHEET_NAME lines) and their drawing handed to the host's sheet targets, --sheets, the
// first free position of --start, the preview on sheets and the alignment page.
#pragma once

#include "app/batch.h"
#include "cli/options.h"
#include "pc/dos.h"

namespace cli {

// Gives the host's sheet targets the templates and the drawing; once, before any port.
void InstallSheets();

// 0 when every port that is a label sheet can work; else the message on stderr and the
// exit code (a template not known or refused, an offset that is none: the configuration's).
int CheckSheetPorts();

// stikr --sheets: every template with its geometry on stdout; the exit code.
int ListSheets();

// --start for --print on `printer`: 0, or the message and the exit code.
int ApplySheetStart(const Options& options, pc::PrinterDevice& printer);

// --preview on sheets: --sheet TEMPLATE, or --port N of a sheet port.
bool IsSheetPreview(const Options& options);
int DrawSheetPreview(const app::BatchJob& job, const Options& options);

// stikr --sheet-test TEMPLATE: the alignment page; the exit code.
int RunSheetTest(const Options& options);

}  // namespace cli
