/* What the grass module reads from its process environment, shared by the
   module and any host that sets it. Plain C. */
#ifndef SWARDSMITH_MODULE_ENVIRONMENT_H
#define SWARDSMITH_MODULE_ENVIRONMENT_H

/* Threads that shape blades in a make pass: a whole number from 1 (one
   thread, blade by blade) up to SWARDSMITH_MOST_THREADS; unset or anything
   else: every core. The grass is the same for every count. */
#define SWARDSMITH_THREADS_VARIABLE "SWARDSMITH_THREADS"
#define SWARDSMITH_MOST_THREADS 64

#endif
