// How many threads the file writers encode on, by the rule the module uses
// for its blades (SWARDSMITH_THREADS, see swardsmith/module_environment.h).
// 1 keeps each writer on its plain single-threaded path; more give the same
// bytes.
#pragma once

unsigned writerThreads();
