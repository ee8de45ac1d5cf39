// How many threads the file writers encode on: SWARDSMITH_THREADS when it
// holds a whole number from 1 up, else every core the machine has. 1 keeps
// each writer on its plain single-threaded path; more give the same bytes.
#pragma once

unsigned writerThreads();
