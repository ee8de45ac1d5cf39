// How many threads the file writers encode on, by the rule the module uses
// for its blades: SWARDSMITH_THREADS when it holds a whole number from 1 up
// (a larger one than the most asks for the most), else every core the
// machine has; never more than 64. 1 keeps each writer on its plain
// single-threaded path; more give the same bytes.
#pragma once

inline constexpr unsigned kMostWriterThreads = 64;

unsigned writerThreads();
