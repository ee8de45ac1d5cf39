// The tool's answers to the host's polls and its reactions to user actions.
// Every callback receives the tool record as its instance; the host's tool
// event records are never read.
#pragma once

#include "swardsmith/host_services.h"

// LWT_TEST_REJECT while a build runs, else the record's testCode (0 for a null instance).
int toolTest(void *instance);
// Drop, reset and activate change the tool state; other codes change nothing.
void toolEvent(void *instance, int code);
// LWT_DIRTY_WIREFRAME | LWT_DIRTY_HELPTEXT while a redraw is pending; the flag stays.
int toolDirty(void *instance);
int toolStart(void *instance, LWToolEvent *event);
// The tool has no handles.
int toolCount(void *instance, LWToolEvent *event);
// Serves both the handle and the adjust slot; changes nothing.
int toolHandle(void *instance, LWToolEvent *event, int handleIndex, LWDVector position);
const char *toolHelp(void *instance, LWToolEvent *event);
void toolEnd(void *instance, int keep);
// Releases what activation and the builds made; the tool record, the service
// tables and the module flags stay for the next activation.
void toolDone(void *instance);
