// Batch files: the saved task list, three lines per task (source path, destination path,
// status number), CR LF written, LF alone accepted, 8-bit text byte for byte.
#pragma once

#include <string>

class TGridCollection;
class TJobGrid;

// Writes every task, first task first, after making the file's folder with all missing
// parents. The text goes to a temporary file beside the batch file, which replaces the batch
// file only once it is complete, so a failed write leaves the old file as it was.
// Raises EInOutError naming the file on any failure.
void WriteBatchFile(const TGridCollection& items, const std::string& fileName);

// Replaces the grid's tasks with the file's: every task is paused and the list emptied, then
// each group goes through AddTask and, when it was taken, sets the task's status (started is
// read as waiting); the grid's rows and repaint follow once, at the end. Raises EInOutError
// naming the file when it cannot be read, with nothing changed, or, with the tasks of the
// groups before it kept, on a number that is not an integer or on a source or destination line
// that reaches the end of the file without its line break (the file was cut); the caller then
// treats the batch as unnamed so that a save cannot cut the file. A missing whole line reads as
// an empty path, a missing number as 0, and a number line needs no break of its own.
void ReadBatchFile(TJobGrid& grid, const std::string& fileName);

// The status a batch file's number gives: its low 8 bits, 1 (started) as 0 (waiting).
unsigned BatchStatusFromNumber(int number);
