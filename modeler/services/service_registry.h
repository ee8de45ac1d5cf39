// The services the host offers the tool, found by name. The service tables
// are plain C functions without a context argument (as the look-up function
// itself), so they reach their state through the one current set; a session
// makes its set current while it drives the tool.
#pragma once

#include "swardsmith/host_services.h"
#include "services/image_service.h"
#include "services/message_service.h"
#include "services/monitor_service.h"
#include "services/object_service.h"
#include "services/panel_service.h"
#include "services/preset_shelf.h"

struct HostServices {
  MonitorService monitor;
  MessageService messages;
  ObjectService objects;
  PanelService panels;
  PresetShelf shelf;
  ImageService images;
};

// Null makes no set current; every table then answers as an empty service.
void makeServicesCurrent(HostServices *services);
HostServices *currentServices();

// Finds the tables of the current set by their names: "LWM: Dynamic
// Monitor", "Info Messages 2", "Scene Objects 3", "LWXPanel",
// "LWShelfFuncs", "Image Utility". Null for any other name.
GlobalFunc *serviceLookup();
